// The single step: PrefetchInstruction and ExecuteInstruction on the machine's
// globals. The opcodes themselves are described once, in uI8080Ops.h.
#include "uI8080.h"
#include "uI8080Ops.h"

namespace {

// The machine's globals seen as an interpreter state.
struct GlobalState {
  int32_t &A = RgA, &B = RgB, &C = RgC, &D = RgD, &E = RgE, &H = RgH, &L = RgL, &F = RgF,
          &SP = RgSP;
  uint16_t& PC = RgPC;
  int32_t& cycles = InstrCycles;
  static uint8_t B2() { return OpByte2; }
  static uint8_t B3() { return OpByte3; }
  static uint16_t Word() { return static_cast<uint16_t>(OpByte2 | (OpByte3 << 8)); }
  static uint8_t Read(uint16_t a) { return ReadMemory(a); }
  static void Write(uint16_t a, uint8_t v) { WriteMemory(a, v); }
  static uint8_t In(uint8_t p) { return ReadPort(p); }
  static void Out(uint8_t p, uint8_t v) { WritePort(p, v); }
  static uint8_t MaskS() { return FlagMaskS; }
  static uint8_t MaskZ() { return FlagMaskZ; }
  static uint8_t MaskAc() { return FlagMaskAc; }
  static uint8_t MaskP() { return FlagMaskP; }
  static uint8_t MaskC() { return FlagMaskC; }
};

}  // namespace

void PrefetchInstruction() {
  OpCode = ReadMemory(RgPC);
  OpByte2 = ReadMemory(static_cast<uint16_t>(RgPC + 1));
  OpByte3 = ReadMemory(static_cast<uint16_t>(RgPC + 2));
}

void ExecuteInstruction() {
  GlobalState s;
  switch (OpCode) {
#define VOK_STEP_CASE(op) \
  case op:                \
    i8080::Execute<op>(s); \
    break;
    VOK_EACH_OPCODE(VOK_STEP_CASE)
#undef VOK_STEP_CASE
  }
  ++InstrCounter;
}
