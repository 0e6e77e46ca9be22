// Machine state, port decoding, the key matrix, reset and the exported accessors.
#include <cstring>

#include "uBIOS.h"
#include "vokemu.h"
#include "uI8080.h"
#include "uKeyboardPorts.h"
#include "uRunCycles.h"
#include "uSpeaker.h"
#include "tape/uTapeDeck.h"

int32_t RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP;
uint16_t RgPC;
uint8_t FlagMaskS, FlagMaskZ, FlagMask5, FlagMaskAc, FlagMask3, FlagMaskP, FlagMask1, FlagMaskC;
uint16_t FlagTable[256];
int32_t InstrCycles;
uint8_t OpCode, OpByte2, OpByte3;
uint64_t InstrCounter;
uint32_t MachineReplacedCount;
uint8_t MainMemory[MainMemorySize];
uint8_t VideoMemory[VideoMemorySize];
uint8_t Ports[256];
uint8_t KeyboardLines[12];
uint16_t BasicLoadSP, BasicLoadPC, BasicStartVar, BasicEndVar;
uint64_t StatusInPort, StatusOutPort;

void WritePort(uint8_t p, uint8_t v) {
  PpiRegister(p) = v;
  const uint8_t cell = p & 0x13;
  if (cell == 0x01 || cell == 0x02) SpeakerPortWritten();  // C1 gates, C2 bit 0 drives
  if (TapeRecording && cell == 0x02) TapeDeckOutput(v);
}

uint8_t ReadPort(uint8_t p) {
  switch (p & 0x13) {
    case 0x02:
      return TapePlaying ? TapeDeckInput(Ports[0xC2]) : Ports[0xC2];
    case 0x11:
      return ReadMainKeyboardPort();
    case 0x12:
      return ReadExtraKeyboardPort();
    default:
      return 0xFF;
  }
}

void SetMatrixKey(uint16_t code, uint8_t pressed) {
  const auto apply = [pressed](int line, int bit) {
    const uint8_t mask = static_cast<uint8_t>(1 << bit);
    if (pressed)
      KeyboardLines[line] |= mask;
    else
      KeyboardLines[line] &= static_cast<uint8_t>(~mask);
  };
  const int mainLine = (code >> 12) & 0x0F, mainBit = (code >> 8) & 0x0F;
  const int extraLine = (code >> 4) & 0x0F, extraBit = code & 0x0F;
  if (mainLine < 8 && mainBit < 8) apply(mainLine, mainBit);
  if (extraLine < 4 && extraBit < 8) apply(8 + extraLine, extraBit);
}

void BuildFlagTable() {
  for (int v = 0; v < 256; ++v) {
    uint16_t entry = FlagMask1 | FlagMaskP;
    for (int bit = 0; bit < 8; ++bit)
      if (v & (1 << bit)) entry ^= FlagMaskP;
    if (v & 0x80) entry |= FlagMaskS;
    if (v == 0) entry |= FlagMaskZ;
    FlagTable[v] = entry;
  }
}

void ClearMachine() {
  std::memset(MainMemory, 0, sizeof MainMemory);
  std::memset(VideoMemory, 0, sizeof VideoMemory);
  std::memset(Ports, 0, sizeof Ports);
  std::memset(KeyboardLines, 0, sizeof KeyboardLines);
  BuildFlagTable();
}

void CopyRom(int n) {
  const uint8_t* image = RomImage(n);
  if (image) std::memcpy(MainMemory + RomBase, image, RomSize);
}

void ResetMachine() {
  RgB = RgC = RgD = RgE = RgH = RgL = RgA = RgF = 0;
  RgPC = 0;
  RgSP = 0;
  CycleBase += static_cast<uint64_t>(CycleAccumulator);  // emulated time never runs back
  CycleAccumulator = 0;
  FlagMaskS = 0x80;
  FlagMaskZ = 0x40;
  FlagMask5 = 0x20;
  FlagMaskAc = 0x10;
  FlagMask3 = 0x08;
  FlagMaskP = 0x04;
  FlagMask1 = 0x02;
  FlagMaskC = 0x01;
  BasicLoadSP = 0xAFC1;
  BasicLoadPC = 0x02FD;
  BasicStartVar = 0x0243;
  BasicEndVar = 0x0245;
  ClearMachine();
  std::memset(Ports, 0xFF, sizeof Ports);
  BuildFlagTable();
  CopyRom(1);
  RgPC = RomBase;
  ++MachineReplacedCount;
}

// ---- Exported accessors
namespace {
uint8_t FlagBit(uint8_t mask) { return (RgF & mask) ? 1 : 0; }
void SetFlagBit(uint8_t mask, uint8_t on) {
  RgF = on ? (RgF | mask) : (RgF & ~mask & 0xFF);
}
}  // namespace

extern "C" {
uint8_t GetRgA() { return static_cast<uint8_t>(RgA); }
uint8_t GetRgB() { return static_cast<uint8_t>(RgB); }
uint8_t GetRgC() { return static_cast<uint8_t>(RgC); }
uint8_t GetRgD() { return static_cast<uint8_t>(RgD); }
uint8_t GetRgE() { return static_cast<uint8_t>(RgE); }
uint8_t GetRgH() { return static_cast<uint8_t>(RgH); }
uint8_t GetRgL() { return static_cast<uint8_t>(RgL); }
uint8_t GetRgF() { return static_cast<uint8_t>(RgF); }
uint16_t GetRgSP() { return static_cast<uint16_t>(RgSP); }
uint16_t GetRgPC() { return RgPC; }
uint16_t GetRgBC() { return static_cast<uint16_t>(RgB * 256 + RgC); }
uint16_t GetRgDE() { return static_cast<uint16_t>(RgD * 256 + RgE); }
uint16_t GetRgHL() { return static_cast<uint16_t>(RgH * 256 + RgL); }
uint16_t GetRgPSW() { return static_cast<uint16_t>(RgA * 256 + RgF); }
void SetRgA(uint8_t v) { RgA = v; }
void SetRgB(uint8_t v) { RgB = v; }
void SetRgC(uint8_t v) { RgC = v; }
void SetRgD(uint8_t v) { RgD = v; }
void SetRgE(uint8_t v) { RgE = v; }
void SetRgH(uint8_t v) { RgH = v; }
void SetRgL(uint8_t v) { RgL = v; }
void SetRgF(uint8_t v) { RgF = v; }
void SetRgPC(uint16_t v) { RgPC = v; }
void SetRgSP(uint16_t v) { RgSP = v; }
void SetRgBC(uint32_t v) { RgB = (v >> 8) & 0xFF; RgC = v & 0xFF; }
void SetRgDE(uint32_t v) { RgD = (v >> 8) & 0xFF; RgE = v & 0xFF; }
void SetRgHL(uint32_t v) { RgH = (v >> 8) & 0xFF; RgL = v & 0xFF; }
void SetRgPSW(uint16_t v) { RgA = (v >> 8) & 0xFF; RgF = v & 0xFF; }
uint8_t FlagS() { return FlagBit(0x80); }
uint8_t FlagZ() { return FlagBit(0x40); }
uint8_t Flag5() { return FlagBit(0x20); }
uint8_t FlagAc() { return FlagBit(0x10); }
uint8_t Flag3() { return FlagBit(0x08); }
uint8_t FlagP() { return FlagBit(0x04); }
uint8_t FlagC() { return FlagBit(0x01); }
void SetFlagS(uint8_t on) { SetFlagBit(0x80, on); }
void SetFlagZ(uint8_t on) { SetFlagBit(0x40, on); }
void SetFlag5(uint8_t on) { SetFlagBit(0x20, on); }
void SetFlagAc(uint8_t on) { SetFlagBit(0x10, on); }
void SetFlag3(uint8_t on) { SetFlagBit(0x08, on); }
void SetFlagP(uint8_t on) { SetFlagBit(0x04, on); }
void SetFlagC(uint8_t on) { SetFlagBit(0x01, on); }
uint8_t GetPorts(uint8_t index) { return Ports[index]; }
void SetPorts(uint8_t index, uint8_t value) { Ports[index] = value; }
uint64_t GetStatusINport() { return StatusInPort; }
uint64_t GetStatusOUTport() { return StatusOutPort; }
}
