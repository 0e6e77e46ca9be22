// Finds the program's code by following it from the run address through every
// jump and call target, and marks the addresses that instructions refer to.
#pragma once

#include <array>
#include <cstdint>

#include "uTapeImage.h"

struct AddressMark {
  uint8_t IsLabel;   // a traced instruction refers here, and here is within the program
  uint8_t IsCode;    // an instruction begins here
  uint8_t IsTraced;  // the tracer has decoded the instruction here
};

using AddressMarkArray = std::array<AddressMark, 65536>;

// Clears the marks, marks the run address as code and traces the program.
// Bytes that no traced path reaches stay unmarked: they are data.
void TraceProgram(const TapeHeader& header, const ProgramImageArray& image,
                  AddressMarkArray& marks);

// The operand word of the three-byte instruction at address.
inline uint16_t OperandWord(const ProgramImageArray& image, int address) {
  return static_cast<uint16_t>(image[address + 1] | image[address + 2] << 8);
}
