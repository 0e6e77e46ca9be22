/*
 * Types a text through the key queue, one character a step and only once the queue is empty; after
 * beginning, the caller repeats the step until it returns false.
 */
#include "uTypeText.h"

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
  return TypeTextPending();
}

bool TypeTextPending() { return Next < Text.size() || KeyQueueLength() > 0; }

size_t TypeTextPosition() { return Next; }

void CancelTypeText() {
  BeginTypeText(std::string());
  // Queued keys count as pending too, so dropping the text alone would not end the typing.
  ClearKeyQueue();
}

std::string UntypableChars(const std::string& text) {
  std::string bad;
  for (char c : text) {
    PasteKey how;
    const uint8_t ch = static_cast<uint8_t>(c);
    // A line feed passes because the step sends it as a carriage return.
    if (ch == '\n' || FindNaturalKey(ch, how) || bad.find(c) != std::string::npos) continue;
    bad += c;
  }
  return bad;
}
