// The emulated PK-01 Lvov: KR580 register set, 64 KB address space with the
// ROM copy, video memory, port latches and the key matrix, and the rules by
// which the processor reaches them. One machine per process, fixed arrays.
#pragma once

#include <cstdint>

// ---- Register set (8-bit registers live in wide cells, 0..255 between instructions)
extern int32_t RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP;
extern uint16_t RgPC;

// ---- Flag masks, stored in the order S, Z, 5, Ac, 3, P, 1, C; zero until reset.
extern uint8_t FlagMaskS, FlagMaskZ, FlagMask5, FlagMaskAc, FlagMask3, FlagMaskP, FlagMask1,
    FlagMaskC;

// Sign, zero, parity and bit 1 of every 8-bit result.
extern uint16_t FlagTable[256];

// ---- Interpreter scratch
extern int32_t InstrCycles;      // cycles of the instruction executed last
extern uint8_t OpCode, OpByte2, OpByte3;  // prefetched bytes at RgPC, +1, +2
extern uint64_t InstrCounter;    // executed instructions, never reset
// Counts every ResetMachine and every file put into the machine, so views that
// show the machine can tell it was replaced without being told.
extern uint32_t MachineReplacedCount;

// ---- Memories and ports
constexpr int MainMemorySize = 65536;
constexpr int VideoMemorySize = 16384;
constexpr int RomSize = 16384;
constexpr uint16_t RomBase = 0xC000;

#ifdef VOKEMU_KOS_PROGRAM
extern uint8_t MainMemory[MainMemorySize];  // at the state block's fixed address
#else
// Main memory and, after it, a copy of its first bytes that the fast loop keeps
// (uI8080Fast.h), so that it fetches even an instruction that wraps past FFFF
// with one load.
struct MainMemoryBlock {
  uint8_t Cells[MainMemorySize];
  uint8_t WrapCopy[4];
};
extern MainMemoryBlock MainMemoryStore;
inline constexpr uint8_t (&MainMemory)[MainMemorySize] = MainMemoryStore.Cells;
#endif
extern uint8_t VideoMemory[VideoMemorySize];
extern uint8_t Ports[256];
extern uint8_t KeyboardLines[12];  // 0..7 main matrix, 8..11 extra lines; 1 = pressed

// The parallel interface cells that IN and OUT reach: Ports[0xC0 + (port & 0x13)].
inline uint8_t& PpiRegister(uint8_t port) { return Ports[0xC0 + (port & 0x13)]; }

// ---- Loader constants, set by ResetMachine
extern uint16_t BasicLoadSP, BasicLoadPC, BasicStartVar, BasicEndVar;

// ---- Status words (nothing updates them)
extern uint64_t StatusInPort, StatusOutPort;

// ---- Memory map: bit 1 of Ports[0xC2] clear maps the video memory at 0x4000.
inline bool VideoMapped() { return (Ports[0xC2] & 0x02) == 0; }

inline uint8_t ReadMemory(uint16_t a) {
  if (!VideoMapped() || a >= 0x8000) return MainMemory[a];
  if (a < 0x4000) return 0;
  return VideoMemory[a - 0x4000];
}

inline void WriteMemory(uint16_t a, uint8_t v) {
  if (a >= RomBase) return;  // the ROM is write-protected in both maps
  if (!VideoMapped() || a >= 0x8000) {
    MainMemory[a] = v;
  } else if (a >= 0x4000) {
    VideoMemory[a - 0x4000] = v;
  }
}

inline uint8_t ReadMemoryPair(uint8_t low, uint8_t high) {
  return ReadMemory(static_cast<uint16_t>(low | (high << 8)));
}
inline void WriteMemoryPair(uint8_t low, uint8_t high, uint8_t v) {
  WriteMemory(static_cast<uint16_t>(low | (high << 8)), v);
}

void WritePort(uint8_t p, uint8_t v);
// A port read by the instruction at `pc` (ReadPort: at RgPC, the single step's).
uint8_t ReadPortAt(uint8_t p, uint16_t pc);
uint8_t ReadPort(uint8_t p);

// MatrixCode: bits 15..12 main line, 11..8 main bit, 7..4 extra line, 3..0 extra bit.
// A half whose line or bit is out of range names no key.
void SetMatrixKey(uint16_t code, uint8_t pressed);

void ClearMachine();
void BuildFlagTable();
void CopyRom(int n);
void ResetMachine();

// ---- Interpreter
void PrefetchInstruction();
void ExecuteInstruction();

// ---- Accessors under their export names
extern "C" {
uint8_t GetRgA();
uint8_t GetRgB();
uint8_t GetRgC();
uint8_t GetRgD();
uint8_t GetRgE();
uint8_t GetRgH();
uint8_t GetRgL();
uint8_t GetRgF();
uint16_t GetRgSP();
uint16_t GetRgPC();
uint16_t GetRgBC();
uint16_t GetRgDE();
uint16_t GetRgHL();
uint16_t GetRgPSW();
void SetRgA(uint8_t v);
void SetRgB(uint8_t v);
void SetRgC(uint8_t v);
void SetRgD(uint8_t v);
void SetRgE(uint8_t v);
void SetRgH(uint8_t v);
void SetRgL(uint8_t v);
void SetRgF(uint8_t v);
void SetRgPC(uint16_t v);
void SetRgSP(uint16_t v);
void SetRgBC(uint32_t v);
void SetRgDE(uint32_t v);
void SetRgHL(uint32_t v);
void SetRgPSW(uint16_t v);
uint8_t FlagS();
uint8_t FlagZ();
uint8_t Flag5();
uint8_t FlagAc();
uint8_t Flag3();
uint8_t FlagP();
uint8_t FlagC();
void SetFlagS(uint8_t on);
void SetFlagZ(uint8_t on);
void SetFlag5(uint8_t on);
void SetFlagAc(uint8_t on);
void SetFlag3(uint8_t on);
void SetFlagP(uint8_t on);
void SetFlagC(uint8_t on);
uint8_t GetPorts(uint8_t index);
void SetPorts(uint8_t index, uint8_t value);
uint64_t GetStatusINport();
uint64_t GetStatusOUTport();
}
