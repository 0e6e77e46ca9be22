/*
 * Turns a text of timed key presses into a list and plays it frame by frame through KeyDown and
 * KeyUp. ParseKeyScript splits the text at white space and checks each item with KeyByName and
 * WholeNumber. ApplyKeyScript keeps no position in the list and matches exact frame numbers, so it
 * must be called for each frame in turn: a skipped frame loses its presses and releases.
 */
#include "uKeyScript.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "uKeyboard.h"
#include "texts/uTextCatalogue.h"

namespace {
struct KeyName {
  const char* name;
  uint8_t key;
};

constexpr KeyName Names[] = {
    {"space", 0x20},     {"enter", 0x0D},    {"tab", 0x09},        {"backspace", 0x08},
    {"esc", 0x1B},       {"shift", 0x10},    {"ctrl", 0x11},       {"alt", 0x12},
    {"left", 0x25},      {"up", 0x26},       {"right", 0x27},      {"down", 0x28},
    {"home", 0x24},      {"end", 0x23},      {"pageup", 0x21},     {"pagedown", 0x22},
    {"insert", 0x2D},    {"f1", 0x70},       {"f2", 0x71},         {"f3", 0x72},
    {"f4", 0x73},        {"f5", 0x74},       {"f6", 0x75},         {"f7", 0x76},
    {"f8", 0x77},        {"f9", 0x78},       {"f10", 0x79},        {"f11", 0x7A},
    {"f12", 0x7B},       {"semicolon", 0xBA}, {"equal", 0xBB},     {"comma", 0xBC},
    {"minus", 0xBD},     {"period", 0xBE},   {"slash", 0xBF},      {"backquote", 0xC0},
    {"lbracket", 0xDB},  {"backslash", 0xDC}, {"rbracket", 0xDD},  {"quote", 0xDE},
};

}  // namespace

bool KeyByName(const std::string& name, uint8_t& key) {
  if (name.size() == 1) {
    const char c = name[0];
    // Host codes of letters are their upper-case ASCII codes, so "a" and "A" both give 0x41.
    if (c >= 'a' && c <= 'z') { key = static_cast<uint8_t>(c - 'a' + 'A'); return true; }
    if (c >= 'A' && c <= 'Z') { key = static_cast<uint8_t>(c); return true; }
    if (c >= '0' && c <= '9') { key = static_cast<uint8_t>(c); return true; }
  }
  for (const KeyName& n : Names) {
    if (strcasecmp(n.name, name.c_str()) == 0) {
      key = n.key;
      return true;
    }
  }
  return false;
}

namespace {

// A number of at most KeyScriptMaxFrame, so that a frame and its hold add up
// without overflow.
bool WholeNumber(const std::string& text, long& value) {
  // strtol itself would take leading spaces and a sign; asking for a digit first keeps those out,
  // and negative values with them.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0' && value <= KeyScriptMaxFrame;
}
}  // namespace

bool ParseKeyScript(const std::string& text, std::vector<ScriptedKey>& keys, std::string& error) {
  // After a bad item the list still holds the good ones before it.
  keys.clear();
  std::istringstream items(text);
  std::string item;
  while (items >> item) {
    const size_t at = item.find('@');
    if (at == std::string::npos) {
      error = Text(TextId::KeysNeedFrame, {item});
      return false;
    }
    const size_t plus = item.find('+', at);
    ScriptedKey k{};
    k.hold = 2;
    if (!KeyByName(item.substr(0, at), k.key)) {
      error = Text(TextId::KeysNoSuchKey, {item.substr(0, at)});
      return false;
    }
    // In "left@200+50" at is 4 and plus is 8, so three characters, "200", are taken.
    const std::string frame = item.substr(at + 1, plus == std::string::npos ? std::string::npos
                                                                            : plus - at - 1);
    if (!WholeNumber(frame, k.frame)) {
      error = Text(TextId::KeysFrameNumber, {item, std::to_string(KeyScriptMaxFrame)});
      return false;
    }
    // A hold of 0 would put the release ahead of the press in the same frame and leave the key
    // down.
    if (plus != std::string::npos && (!WholeNumber(item.substr(plus + 1), k.hold) || k.hold < 1)) {
      error = Text(TextId::KeysHoldFrames, {item, std::to_string(KeyScriptMaxFrame)});
      return false;
    }
    keys.push_back(k);
  }
  return true;
}

void ApplyKeyScript(const std::vector<ScriptedKey>& keys, long frame) {
  // Releases go first so that "a@10+5 a@15" ends frame 15 with the key down.
  for (const ScriptedKey& k : keys)
    if (k.frame + k.hold == frame) KeyUp(k.key);
  for (const ScriptedKey& k : keys)
    if (k.frame == frame) KeyDown(k.key);
}
