// libFuzzer target for the paste: any text file (Windows-1251 or UTF-8, any
// line ends) is converted and typed key by key; every key reaches the real
// matrix within its lines, and the paste ends.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "core/uHooks.h"
#include "input/uCodePage1251.h"
#include "core/uI8080.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"

namespace {
void NoRun(int32_t) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetDefaultKeyTables();
  PasteOps = {SetMatrixKey, NoRun};  // the keys reach the real matrix
  CoreHooks = CoreHookTable{};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = TextFileTo1251(std::string(reinterpret_cast<const char*>(data), size));
  PasteText(text, 1);
  return 0;
}
