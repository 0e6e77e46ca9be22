// A small two-pass 8080 assembler for the TASM dialect that the tape listers
// write, so that a listing can be assembled and compared byte for byte
// without TASM itself: labels in the first column (colon optional),
// .equ .org .db .dw .end, expressions of numbers, labels and "$" joined by
// + and -, comments after ';', mnemonics and register names in any case
// (labels are case-sensitive, as TASM keeps them), and the names the listers
// give to the undefined opcodes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TasmResult {
  uint32_t Origin = 0;              // lowest address written
  std::vector<uint8_t> Bytes;       // Origin through the highest address written, as TASM -b
  std::vector<std::string> Errors;  // "line N: ..." for every fault found
  bool Ok() const { return Errors.empty(); }
};

TasmResult TasmAssemble(std::string_view source);
