// Conditions of breakpoints: a small expression over the registers and memory,
// "A==3", "HL>=9000", "[BE1D]&80", "B!=0 && [HL]==C3". Numbers are hexadecimal
// ("0x" or a trailing "h" allowed; "#12" is decimal); the names A B C D E H L F
// and BC DE HL SP PC are registers, so the hexadecimal number B is written 0B.
// [x] is the byte at x as the processor reads it; a label of the program
// (uDebugSymbols.h) stands for its address ("[Score]==3"). Operators rank as in
// C, loosest first: || && | ^ & (== !=) (< <= > >=) (+ -) and the unary ! ~ -;
// ~ of an 8-bit register or a byte keeps 8 bits. A value other than 0 is true.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct StopCondition {
  std::string text;
  std::vector<int32_t> code;  // postfix: operands and operators
  bool Empty() const { return code.empty(); }
};

// False, with the reason in `error`, when the text is not a condition. An empty
// (or blank) text gives the empty condition, which always holds.
bool ParseStopCondition(const std::string& text, StopCondition& out, std::string& error);

// The value of the condition in the machine as it stands; the empty one is 1.
int32_t EvaluateStopCondition(const StopCondition& condition);
