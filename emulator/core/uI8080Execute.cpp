// The single step: PrefetchInstruction and ExecuteInstruction on the machine's
// globals. The opcodes themselves are described once, in uI8080Ops.h.
#include "uI8080.h"
#include "uI8080Ops.h"

void PrefetchInstruction() {
  OpCode = ReadMemory(RgPC);
  OpByte2 = ReadMemory(static_cast<uint16_t>(RgPC + 1));
  OpByte3 = ReadMemory(static_cast<uint16_t>(RgPC + 2));
}

void ExecuteInstruction() {
  i8080::GlobalState s;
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
