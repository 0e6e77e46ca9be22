#include "uRamWaits.h"

#include "uOpcodeLengths.h"
#include "uI8080.h"
#include "uI8080Ops.h"

uint8_t RamWaitsOn = 0;

int32_t RamWaitTenthsCarried = 0;

namespace {

int Ram(uint32_t address) { return static_cast<uint16_t>(address) < RomBase ? 1 : 0; }

// Two bytes from `address` up, as a word access (LHLD, POP, RET) makes them.
int RamPair(uint32_t address) { return Ram(address) + Ram(address + 1); }

// The condition of a conditional jump, call or return (bits 5..3 of the
// opcode), tested as the instruction itself tests it.
bool ConditionHolds(uint8_t op) {
  using i8080::Condition;
  const i8080::GlobalState s;
  switch ((op >> 3) & 7) {
    case 0: return Condition<0>(s);
    case 1: return Condition<1>(s);
    case 2: return Condition<2>(s);
    case 3: return Condition<3>(s);
    case 4: return Condition<4>(s);
    case 5: return Condition<5>(s);
    case 6: return Condition<6>(s);
    default: return Condition<7>(s);
  }
}

}  // namespace

int RamAccessesOfInstruction() {
  const uint16_t pc = RgPC;
  const uint8_t op = ReadMemory(pc);
  int n = 0;
  for (int i = 0; i < OpcodeLength[op]; ++i) n += Ram(pc + static_cast<uint32_t>(i));

  const uint32_t hl = static_cast<uint32_t>(RgH << 8 | RgL);
  const uint32_t sp = static_cast<uint16_t>(RgSP);
  const uint32_t operand = static_cast<uint32_t>(ReadMemory(static_cast<uint16_t>(pc + 1)) |
                                                 ReadMemory(static_cast<uint16_t>(pc + 2)) << 8);
  // The register moves, the ALU, INR, DCR and MVI with M, except HLT (76).
  if (op >= 0x40 && op < 0xC0 && op != 0x76 && ((op & 7) == 6 || (op & 0xF8) == 0x70))
    return n + Ram(hl);
  switch (op) {
    case 0x34: case 0x35: return n + 2 * Ram(hl);  // INR M, DCR M: read and write
    case 0x36: return n + Ram(hl);                  // MVI M
    case 0x02: case 0x0A: return n + Ram(static_cast<uint32_t>(RgB << 8 | RgC));  // STAX, LDAX B
    case 0x12: case 0x1A: return n + Ram(static_cast<uint32_t>(RgD << 8 | RgE));  // STAX, LDAX D
    case 0x32: case 0x3A: return n + Ram(operand);      // STA, LDA
    case 0x22: case 0x2A: return n + RamPair(operand);  // SHLD, LHLD
    case 0xE3: return n + 2 * RamPair(sp);              // XTHL: both read and written
    case 0xC9: case 0xD9: return n + RamPair(sp);       // RET
    case 0xCD: case 0xDD: case 0xED: case 0xFD: return n + RamPair(sp - 2);  // CALL
    default: break;
  }
  switch (op & 0xCF) {
    case 0xC1: return n + RamPair(sp);      // POP
    case 0xC5: return n + RamPair(sp - 2);  // PUSH
    default: break;
  }
  switch (op & 0xC7) {
    case 0xC0: return n + (ConditionHolds(op) ? RamPair(sp) : 0);      // Rcc
    case 0xC4: return n + (ConditionHolds(op) ? RamPair(sp - 2) : 0);  // Ccc
    case 0xC7: return n + RamPair(sp - 2);                             // RST
    default: return n;
  }
}

int32_t RamWaitCycles() {
  RamWaitTenthsCarried += RamAccessesOfInstruction() * RamWaitTenthsPerAccess;
  const int32_t cycles = RamWaitTenthsCarried / 10;
  RamWaitTenthsCarried -= cycles * 10;
  return cycles;
}
