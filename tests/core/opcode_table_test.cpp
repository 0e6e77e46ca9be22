// All 256 opcodes: cycles of both paths and instruction length, from the
// published timing table of this machine (not from the interpreter's table).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/uI8080.h"

namespace {

// Row = high digit, column = low digit; "5/11" = condition fails / holds.
const char* const TimingRows[16] = {
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 7 5 5 5 7 4 4 10 7 5 5 5 7 4",
    "4 10 16 5 5 5 7 4 4 10 16 5 5 5 7 4",
    "4 10 16 5 10 10 10 4 4 10 16 5 5 5 7 4",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "5 5 5 5 5 5 7 5 5 5 5 5 5 5 7 5",
    "7 7 7 7 7 7 4 7 5 5 5 5 5 5 7 5",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "4 4 4 4 4 4 7 4 4 4 4 4 4 4 7 4",
    "5/11 10 10 10 11/17 11 7 11 5/11 11 10 10 11/17 17 7 11",
    "5/11 10 10 10 11/17 11 7 11 5/11 11 10 10 11/17 17 7 11",
    "5/11 10 10 18 11/17 11 7 11 5/11 5 10 4 11/17 17 7 11",
    "5/11 10 10 4 11/17 11 7 11 5/11 5 10 4 11/17 17 7 11",
};

struct Timing {
  int fails, holds;
};

std::vector<Timing> ParseTimings() {
  std::vector<Timing> t;
  for (const char* row : TimingRows) {
    std::istringstream in(row);
    std::string cell;
    while (in >> cell) {
      const size_t slash = cell.find('/');
      if (slash == std::string::npos)
        t.push_back({std::stoi(cell), std::stoi(cell)});
      else
        t.push_back({std::stoi(cell.substr(0, slash)), std::stoi(cell.substr(slash + 1))});
    }
  }
  return t;
}

// Intel 8080 encoding: bytes of each instruction that does not load RgPC.
int Length(int op) {
  switch (op) {
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x36: case 0x3E:
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
    case 0xD3: case 0xDB:
      return 2;
    case 0x01: case 0x11: case 0x21: case 0x31: case 0x22: case 0x2A: case 0x32: case 0x3A:
      return 3;
    default:
      return 1;
  }
}

enum class Kind { Plain, Jump, CondJump, Call, CondCall, Return, CondReturn, Restart, Pchl };

Kind KindOf(int op) {
  if (op == 0xC3 || op == 0xCB) return Kind::Jump;
  if ((op & 0xC7) == 0xC2) return Kind::CondJump;
  if (op == 0xCD || op == 0xDD || op == 0xED || op == 0xFD) return Kind::Call;
  if ((op & 0xC7) == 0xC4) return Kind::CondCall;
  if (op == 0xC9 || op == 0xD9) return Kind::Return;
  if ((op & 0xC7) == 0xC0) return Kind::CondReturn;
  if ((op & 0xC7) == 0xC7) return Kind::Restart;
  if (op == 0xE9) return Kind::Pchl;
  return Kind::Plain;
}

// Runs op at 0x1000 with operand word 0x2345, HL = 0x5678 and a return address
// 0x3456 on the stack; returns the cycles and leaves RgPC.
int RunOpcode(int op, uint8_t flags) {
  ResetMachine();
  Ports[0xC2] = 0xFF;
  MainMemory[0x1000] = static_cast<uint8_t>(op);
  MainMemory[0x1001] = 0x45;
  MainMemory[0x1002] = 0x23;
  RgSP = 0x8000;
  MainMemory[0x8000] = 0x56;
  MainMemory[0x8001] = 0x34;
  RgH = 0x56;
  RgL = 0x78;
  RgF = flags;
  RgPC = 0x1000;
  PrefetchInstruction();
  ExecuteInstruction();
  return InstrCycles;
}

TEST(OpcodeTable, CyclesAndLengthsOfAllOpcodes) {
  const std::vector<Timing> timing = ParseTimings();
  ASSERT_EQ(timing.size(), 256u);
  for (int op = 0; op < 256; ++op) {
    const Kind kind = KindOf(op);
    for (uint8_t flags : {uint8_t{0x00}, uint8_t{0xFF}}) {
      const int cycles = RunOpcode(op, flags);
      // With all flags clear NZ, NC, PO and P hold; with all set Z, C, PE and M.
      const bool holds = ((op >> 3) & 1) == (flags ? 1 : 0);
      uint16_t expectPc = static_cast<uint16_t>(0x1000 + Length(op));
      int expectCycles = timing[op].fails;
      switch (kind) {
        case Kind::Plain: break;
        case Kind::Jump: expectPc = 0x2345; break;
        case Kind::CondJump: expectPc = holds ? 0x2345 : 0x1003; break;
        case Kind::Call: expectPc = 0x2345; break;
        case Kind::CondCall:
          expectPc = holds ? 0x2345 : 0x1003;
          expectCycles = holds ? timing[op].holds : timing[op].fails;
          break;
        case Kind::Return: expectPc = 0x3456; break;
        case Kind::CondReturn:
          expectPc = holds ? 0x3456 : 0x1001;
          expectCycles = holds ? timing[op].holds : timing[op].fails;
          break;
        case Kind::Restart: expectPc = static_cast<uint16_t>(op & 0x38); break;
        case Kind::Pchl: expectPc = 0x5678; break;
      }
      EXPECT_EQ(cycles, expectCycles) << "opcode " << std::hex << op << " flags " << int(flags);
      EXPECT_EQ(RgPC, expectPc) << "opcode " << std::hex << op << " flags " << int(flags);
    }
  }
}

}  // namespace
