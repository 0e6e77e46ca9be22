// libFuzzer target for the assembler: any source text, with either operator
// rule, listing on, and #include finding the input itself and a small file,
// assembles or reports its faults without a crash or a hang; what it makes
// stays within the object space and gives a tape image or a reason.
#include <cstdint>
#include <string>

#include "uAsmOutput.h"
#include "uAssembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  AsmOptions options;
  options.TasmPrecedence = size > 0 && (data[0] & 1);
  options.Listing = true;
  options.Defines = {{"N", "3"}};
  options.ReadFile = [&source](const std::string& path, std::string& bytes, std::string& error) {
    if (path == "self.asm") {
      bytes = source;
      return true;
    }
    if (path == "inc.asm") {
      bytes = "Included = 5\n .db Included\n";
      return true;
    }
    error = "no such file";
    return false;
  };
  const AsmResult r = Assemble("fuzz.asm", source, options);
  if (r.Bytes.size() > 0x20000) __builtin_trap();
  if (r.Ok() != (r.ErrorCount == 0)) __builtin_trap();
  for (const AsmMessage& m : r.Messages)
    if (m.Format().empty()) __builtin_trap();
  std::string error;
  const auto image = AsmTapeImage(r, {std::string("fuzz"), "fuzz.asm", std::nullopt}, error);
  if (!image && error.empty()) __builtin_trap();
  return 0;
}
