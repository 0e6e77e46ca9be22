// Typing as people type, on the real ROM: every key once and in order at any
// timing of presses and releases, while BASIC prints or scrolls; and natural
// typing, where a host character types that character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/uI8080.h"
#include "input/uKeyboardReads.h"
#include "core/uRunCycles.h"
#include "input/uCharSet.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "vok_test_support.h"

using namespace voktest;

namespace {

constexpr uint8_t Shift = 0x10;

// A host key event before the frame `frame` runs; ch the character it carries
// (0 none).
struct HostKey {
  int frame;
  uint8_t key;
  bool down;
  uint8_t ch = 0;
};

// The booted ROM at its prompt, the queue empty, natural typing as asked.
void StartTyping(bool natural) {
  SetDefaultKeyTables();
  BootMachine();
  ClearKeyQueue();
  ReleaseAllKeys();
  ClearKeyboardReads();
  NaturalTyping = natural;
}

// Runs the machine through the events as the window's frame tick does, until
// the queue is empty and the ROM has had a second more; returns what it printed.
std::string Typed(const std::vector<HostKey>& events, bool natural, int atLeastFrames = 0) {
  StartTyping(natural);
  StartRecordingOutput();
  size_t next = 0;
  int idle = 0;
  for (int frame = 0; idle < 50 || frame < atLeastFrames; ++frame) {
    for (; next < events.size() && events[next].frame <= frame; ++next) {
      const HostKey& e = events[next];
      if (e.down)
        TypeKeyDown(e.key, e.ch);
      else
        TypeKeyUp(e.key);
    }
    RunCycles(68500);
    ++FrameCounter;
    PumpKeyQueue();
    idle = next == events.size() && KeyQueueLength() == 0 ? idle + 1 : 0;
    if (frame > 20000) break;  // never: every key must get through
  }
  StopRecordingOutput();
  NaturalTyping = true;
  return RecordedOutput();
}

// The host key of a character on a US keyboard, and whether Shift is held for it.
struct UsKey {
  uint8_t key;
  bool shift;
};
UsKey UsKeyOf(char c) {
  if (c >= 'A' && c <= 'Z') return {static_cast<uint8_t>(c), false};
  if (c >= '0' && c <= '9') return {static_cast<uint8_t>(c), false};
  switch (c) {
    case ' ': return {0x20, false};
    case '\r': return {0x0D, false};
    case '"': return {0xDE, true};
    case ';': return {0xBA, false};
    case '+': return {0xBB, true};
    case '=': return {0xBB, false};
    case ':': return {0xBA, true};
    case ',': return {0xBC, false};
    case '.': return {0xBE, false};
    case '-': return {0xBD, false};
    default: return {0, false};
  }
}

// Each character typed as a person does on a US keyboard: press at `every`
// frames, held `hold` frames (a hold longer than `every` rolls over into the
// next key), Shift around the keys that need it.
std::vector<HostKey> Person(const std::string& text, int every, int hold, int start = 0) {
  std::vector<HostKey> events;
  int t = start;
  for (char c : text) {
    const UsKey k = UsKeyOf(c);
    const uint8_t ch = c == '\r' ? 0 : static_cast<uint8_t>(c);
    if (k.shift) events.push_back({t, Shift, true});
    events.push_back({t, k.key, true, ch});
    events.push_back({t + hold, k.key, false});
    if (k.shift) events.push_back({t + hold, Shift, false});
    t += every;
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const HostKey& a, const HostKey& b) { return a.frame < b.frame; });
  return events;
}

TEST(TypingOnTheRom, EveryTimingTypesEachKeyOnceInOrder) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    std::string name;
    std::vector<HostKey> events;
    std::string echo;
  };
  std::vector<Case> cases;
  // Three keys rolled over: each held 1 to 4 frames, the next one pressed 0 to
  // 3 frames before the last one's release (or taps one after another).
  for (int hold = 1; hold <= 4; ++hold)
    for (int overlap = 0; overlap <= 3 && overlap < hold + 1; ++overlap) {
      const int every = std::max(1, hold - overlap);
      cases.push_back({"XYZ held " + std::to_string(hold) + " overlapping " + std::to_string(overlap),
                       Person("XYZ", every, hold), "XYZ"});
    }
  cases.push_back({"taps of one frame, one a frame", Person("QWERTY", 1, 1), "QWERTY"});
  cases.push_back({"all keys in one frame", Person("ABC", 0, 1), "ABC"});
  cases.push_back({"the same key again at once", Person("LLL00", 1, 1), "LLL00"});
  // A chord: Shift and 2 together, let go together.
  cases.push_back({"Shift+2 chord", {{0, Shift, true}, {0, '2', true, '"'}, {1, '2', false}, {1, Shift, false}}, "\""});
  cases.push_back({"Shift let go before its key",
                   {{0, Shift, true}, {4, '2', true, '"'}, {9, Shift, false}, {10, '2', false}}, "\""});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Typed(c.events, true), c.echo) << "natural";
    EXPECT_EQ(Typed(c.events, false), c.echo) << "by position";
  }
}

TEST(TypingOnTheRom, KeysTypedWhileBasicPrintsOrScrollsAreKept) {
  VOK_SKIP_WITHOUT_ROM();
  // PRINT's output and the next line typed at once, 90 ms held, a key every
  // 170 ms; then lines of 40 characters that wrap and scroll the full screen.
  std::string text = "PRINT 12345\rPRINT 2\r";
  const std::string line = "10 REM ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567\r";
  for (int i = 0; i < 12; ++i) text += line;
  struct Pace {
    int every, hold;
  };
  for (const Pace pace : {Pace{8, 4}, Pace{2, 1}, Pace{1, 3}})
  for (bool natural : {true, false}) {
    SCOPED_TRACE(natural ? "natural" : "by position");
    SCOPED_TRACE(pace.every);
    const std::string out = Typed(Person(text, pace.every, pace.hold), natural);
    EXPECT_NE(out.find("PRINT 12345\r"), std::string::npos) << out;
    EXPECT_NE(out.find("PRINT 2\r"), std::string::npos) << out;
    size_t lines = 0;
    for (size_t at = out.find(line.substr(0, 39)); at != std::string::npos; at = out.find(line.substr(0, 39), at + 1)) ++lines;
    EXPECT_EQ(lines, 12u) << out;
  }
}

}  // namespace

namespace {

// What the ROM printed, in Windows-1251 (its Cyrillic letters as 1251's lower case).
std::string As1251(const std::string& koi) {
  std::string text;
  for (char c : koi) text += static_cast<char>(KoiToAnsi(static_cast<uint8_t>(c)));
  return text;
}

// Each character typed once by a host key that produced it (the key's place
// does not matter in natural typing), a key every 3 frames held 2.
std::string NaturallyTyped(const std::string& chars1251) {
  std::vector<HostKey> events;
  int t = 0;
  for (char c : chars1251) {
    events.push_back({t, 'Q', true, static_cast<uint8_t>(c)});
    events.push_back({t + 2, 'Q', false});
    t += 3;
  }
  return As1251(Typed(events, true));
}

TEST(NaturalTyping, HostCharactersTypeTheLvovsCharacters) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    const char* name;
    std::string typed, echo;  // Windows-1251
  };
  const Case cases[] = {
      {"digits", "0123456789", "0123456789"},
      {"shifted digits on a US keyboard", "!@#$%^&*()", "!@#$%^&*()"},
      // The ROM's apostrophe (code 0x27) reads back as 1251's backquote.
      {"punctuation", " -=[];',./\\", " -=[];`,./\\"},
      {"shifted punctuation", "_+:\"<>?", "_+:\"<>?"},
      {"Latin letters, either case", "AZaz QWERTYuiop", "AZAZ QWERTYUIOP"},
      {"Cyrillic from a Russian or Ukrainian layout",
       "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF",   // АБВГДЕЖЗИЙКЛМНОП
       "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"},  // as the ROM prints them
      {"more Cyrillic, lower case", "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFB\xFC\xFD\xFE\xFF",
       "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFB\xFC\xFD\xFE\xFF"},
      {"alphabets mixed", "A\xC1" "1B\xC2", "A\xE1" "1B\xE2"},
      // The Lvov has no key for these: nothing is typed.
      {"characters without a key", "{|}~\xDA\xB3\xBF\xBA\xA5" "A", "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NaturallyTyped(c.typed), c.echo);
  }
}

}  // namespace
