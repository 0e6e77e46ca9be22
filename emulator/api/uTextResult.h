// A text result handed to a host: library-owned, zero-terminated, with its
// length in the 4 bytes before the first character so that binary contents
// keep their zero bytes. Each export keeps its own, valid until its next call.
#pragma once

#include <cstdint>
#include <string>

#include "core/uHooks.h"

class TextResult {
 public:
  // A text the 4-byte prefix cannot count is refused with a message, and the
  // host gets the empty text instead of a wrong length.
  void Deliver(const std::string& text, char** out) {
    if (text.size() > UINT32_MAX) {
      HookShowMessage("The text is too long to be handed over: " + std::to_string(text.size()) +
                      " bytes, at most " + std::to_string(UINT32_MAX));
      Deliver(std::string(), out);
      return;
    }
    const uint32_t n = static_cast<uint32_t>(text.size());
    storage_.assign(4, '\0');
    for (int i = 0; i < 4; ++i) storage_[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    storage_ += text;
    storage_.push_back('\0');
    if (out) *out = storage_.data() + 4;
  }

  // The empty text, from no export's own storage: a call refused on another
  // thread hands this over and touches nothing the owning thread uses.
  static void DeliverEmpty(char** out) {
    static const char empty[5] = {};
    if (out) *out = const_cast<char*>(empty + 4);
  }

 private:
  std::string storage_;
};

// A text argument of a host; a null pointer is the empty text.
inline std::string TextArg(const char* s) { return s ? std::string(s) : std::string(); }
