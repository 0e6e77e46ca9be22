// The real machine's RAM wait states, a model of our own. The processor shares
// the one DRAM with the video generator: every access below the ROM waits for
// the processor's slot of the 0.8 us RAM cycle; ROM and port accesses do not.
// Only the Real machine preset counts them (the fast loop folds them into each
// instruction, uRamWaitsFast.h; the single step adds RamWaitCycles); the
// default timing has none.
#pragma once

#include <cstdint>

// Wait states per RAM access, in tenths of a cycle. Inferred, not measured:
// phase arithmetic on the 9- and 16-period clocks gives 1 to 3, about 2.3 on
// average. This is the one place to change it.
constexpr int32_t RamWaitTenthsPerAccess = 23;

// The tenths of a wait cycle carried to the next instruction (0..9).
extern int32_t RamWaitTenthsCarried;

// While non-zero, RunCycles adds the wait states before every instruction.
extern uint8_t RamWaitsOn;

// The bus accesses of the instruction at RgPC that reach RAM (addresses below
// RomBase): its opcode and operand bytes, data reads and writes, stack
// accesses; taken from the registers before it runs.
int RamAccessesOfInstruction();

// The wait cycles of the instruction at RgPC. The tenths left over are carried
// to the next instruction, so that the average is exact.
int32_t RamWaitCycles();
