#include "uTypeText.h"

#include "core/uRunCycles.h"
#include "uKeyQueue.h"
#include "uNaturalTyping.h"

namespace {
std::string Text;
size_t Next = 0;

uint8_t At(size_t i) { return static_cast<uint8_t>(Text[i]); }
}  // namespace

void BeginTypeText(const std::string& text) {
  Text = text;
  Next = 0;
}

bool TypeTextStep() {
  if (Next < Text.size() && KeyQueueLength() == 0) {
    uint8_t ch = At(Next++);
    if (ch == '\n') ch = '\r';
    if (ch == '\r' && Next < Text.size() && At(Next) == '\n') ++Next;
    QueueKeyChar(ch);
  }
  return Next < Text.size() || KeyQueueLength() > 0;
}

bool TypeTextThroughFrames(const std::string& text, void (*runFrame)()) {
  BeginTypeText(text);
  size_t lastNext = 0;
  int stalled = 0;
  for (int quiet = 0; quiet < TypeTextQuietFrames;) {
    const bool typing = TypeTextStep();
    const uint64_t printed = RomOutputCount;
    runFrame();
    quiet = !typing && RomOutputCount == printed ? quiet + 1 : 0;
    if (!typing) continue;
    if (Next != lastNext) {
      lastNext = Next;
      stalled = 0;
    } else if (++stalled >= TypeTextStallFrames) {
      BeginTypeText(std::string());
      ClearKeyQueue();
      return false;
    }
  }
  return true;
}

std::string UntypableChars(const std::string& text) {
  std::string bad;
  for (char c : text) {
    PasteKey how;
    const uint8_t ch = static_cast<uint8_t>(c);
    if (ch == '\n' || FindNaturalKey(ch, how) || bad.find(c) != std::string::npos) continue;
    bad += c;
  }
  return bad;
}
