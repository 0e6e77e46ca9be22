// libFuzzer target for the --keys script: any text is parsed or refused with a
// reason; a parsed script has its frames and holds within the bound, and
// playing it over the frames around each key is well defined.
#include <cstdint>
#include <string>
#include <vector>

#include "input/uKeyScript.h"
#include "input/uKeyboard.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  SetDefaultKeyTables();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ScriptedKey> keys;
  std::string error;
  if (!ParseKeyScript(text, keys, error)) {
    if (error.empty()) __builtin_trap();  // a refusal always says why
    return 0;
  }
  for (const ScriptedKey& k : keys) {
    if (k.frame < 0 || k.frame > KeyScriptMaxFrame || k.hold < 1 || k.hold > KeyScriptMaxFrame)
      __builtin_trap();
    for (long frame : {k.frame - 1, k.frame, k.frame + 1, k.frame + k.hold, k.frame + k.hold + 1})
      ApplyKeyScript(keys, frame);
  }
  return 0;
}
