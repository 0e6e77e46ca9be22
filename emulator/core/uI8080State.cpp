// Machine state, port decoding, the key matrix, reset and the exported accessors.
#include <cstring>

#include "uBIOS.h"
#include "uHostBoundary.h"
#include "vokemu.h"
#include "uI8080.h"
#include "uRunCycles.h"
#include "uPortDevices.h"

// Holds the emulated 8080's registers, flags, memories and port latches as globals, and the code
// that changes them outside the instruction set. Port writes land in latches and then notify the
// attached devices, while port reads are answered by devices or by a fixed value. A reset must run
// before execution, since it sets the flag masks from which the flag table is built. The exported
// accessors at the end let the host read and change the same globals, each only after
// HostCallAllowed agrees.
int32_t RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP;
uint16_t RgPC;
uint8_t FlagMaskS, FlagMaskZ, FlagMask5, FlagMaskAc, FlagMask3, FlagMaskP, FlagMask1, FlagMaskC;
// Flag byte for each 8-bit result, holding S, Z, P and the constant bit; carry and auxiliary carry
// are not in it.
uint16_t FlagTable[256];
int32_t InstrCycles;
uint8_t OpCode, OpByte2, OpByte3;
uint64_t InstrCounter;
uint32_t MachineReplacedCount;
MainMemoryBlock MainMemoryStore;
uint8_t VideoMemory[VideoMemorySize];
// Indexed by full port number, though WritePort stores only in the cells C0..C3 and D0..D3.
uint8_t Ports[256];
uint8_t KeyboardLines[12];
uint16_t BasicLoadSP, BasicLoadPC, BasicStartVar, BasicEndVar;
uint64_t StatusInPort, StatusOutPort;
PortCDevice PortC;
SpeakerPortDevice SpeakerPort;
KeyboardPortDevice KeyboardPort;

namespace {
inline void SpeakerMoved() {
  if (SpeakerPort.Written) SpeakerPort.Written(SpeakerPort.User);
}
}  // namespace

// Only address bits 4, 1 and 0 are decoded, so ports repeat: C6 masks to cell 02 and lands in
// Ports[0xC2]. Latches are stored before the callbacks run, so a device that looks at Ports sees
// the new state.
void WritePort(uint8_t p, uint8_t v) {
  uint8_t cell = p & 0x13;
  if (cell == 0x03) {
    // The 8255's control word. A mode word (bit 7 set) is kept and, as on
    // the chip, clears every output latch; a bit set/reset word (bit 7 clear)
    // changes the one bit of port C that bits 3..1 name, with the effects of
    // a write to port C, and leaves the mode as it was.
    if (v & 0x80) {
      Ports[0xC3] = v;
      Ports[0xC0] = Ports[0xC1] = Ports[0xC2] = 0;
      SpeakerMoved();
      if (PortC.Written) PortC.Written(PortC.WrittenUser, Ports[0xC2]);
      return;
    }
    // For example, v = 05 names bit 2 with value 1, so the mask is 04 and it is ORed into the port
    // C latch.
    const uint8_t mask = static_cast<uint8_t>(1u << ((v >> 1) & 7));
    v = static_cast<uint8_t>((v & 1) ? (Ports[0xC2] | mask) : (Ports[0xC2] & ~mask));
    // From here the word is handled as an ordinary write of the whole new port C value, so the
    // same callbacks fire.
    cell = 0x02;
  }
  Ports[0xC0 + cell] = v;
  if (cell == 0x01 || cell == 0x02) SpeakerMoved();  // C1 gates, C2 bit 0 drives
  if (PortC.Written && cell == 0x02) PortC.Written(PortC.WrittenUser, v);
}

// Uses the same partial decoding as WritePort. Without a port C device the latch itself reads
// back; a keyboard port without a device reads FF, which means no key pressed, as does every port
// not listed.
uint8_t ReadPortAt(uint8_t p, uint16_t pc) {
  switch (p & 0x13) {
    case 0x02:
      return PortC.Read ? PortC.Read(PortC.ReadUser, Ports[0xC2], pc) : Ports[0xC2];
    case 0x11:
      return KeyboardPort.Read ? KeyboardPort.Read(KeyboardPort.User, 0, RgPC) : 0xFF;
    case 0x12:
      return KeyboardPort.Read ? KeyboardPort.Read(KeyboardPort.User, 1, RgPC) : 0xFF;
    default:
      return 0xFF;
  }
}

// Execute advances PC only after the IN has read its port, so RgPC is still the address of that
// instruction.
uint8_t ReadPort(uint8_t p) { return ReadPortAt(p, RgPC); }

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

// Needs the flag masks already set. Parity starts as even and flips for every set bit: 00 gives
// 46, 03 gives 06 and 80 gives 82.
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

// A missing image leaves memory as it was; otherwise the image must supply RomSize bytes.
void CopyRom(int n) {
  const uint8_t* image = RomImage(n);
  if (image) std::memcpy(MainMemory + RomBase, image, RomSize);
}

void ResetMachine() {
  RgB = RgC = RgD = RgE = RgH = RgL = RgA = RgF = 0;
  RgPC = 0;
  RgSP = 0;
  // The cycles run so far move into the base before the accumulator is zeroed, so their sum is
  // unchanged by a reset.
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
  // Has to follow the masks, which its table build uses, and precede CopyRom, because it wipes all
  // of main memory.
  ClearMachine();
  // Replaces the zeros just written: select lines are active low, so FF selects no keyboard line.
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
  // The final AND matters because ~mask is a negative int; it keeps F within 0..FF.
  RgF = on ? (RgF | mask) : (RgF & ~mask & 0xFF);
}
}  // namespace

extern "C" {
// A refused call returns 0 here and in the other getters, which the caller cannot tell from a real
// zero.
uint8_t GetRgA() {
  if (!HostCallAllowed("GetRgA", false)) return 0;
  return static_cast<uint8_t>(RgA);
}
uint8_t GetRgB() {
  if (!HostCallAllowed("GetRgB", false)) return 0;
  return static_cast<uint8_t>(RgB);
}
uint8_t GetRgC() {
  if (!HostCallAllowed("GetRgC", false)) return 0;
  return static_cast<uint8_t>(RgC);
}
uint8_t GetRgD() {
  if (!HostCallAllowed("GetRgD", false)) return 0;
  return static_cast<uint8_t>(RgD);
}
uint8_t GetRgE() {
  if (!HostCallAllowed("GetRgE", false)) return 0;
  return static_cast<uint8_t>(RgE);
}
uint8_t GetRgH() {
  if (!HostCallAllowed("GetRgH", false)) return 0;
  return static_cast<uint8_t>(RgH);
}
uint8_t GetRgL() {
  if (!HostCallAllowed("GetRgL", false)) return 0;
  return static_cast<uint8_t>(RgL);
}
uint8_t GetRgF() {
  if (!HostCallAllowed("GetRgF", false)) return 0;
  return static_cast<uint8_t>(RgF);
}
uint16_t GetRgSP() {
  if (!HostCallAllowed("GetRgSP", false)) return 0;
  return static_cast<uint16_t>(RgSP);
}
uint16_t GetRgPC() {
  if (!HostCallAllowed("GetRgPC", false)) return 0;
  return RgPC;
}
uint16_t GetRgBC() {
  if (!HostCallAllowed("GetRgBC", false)) return 0;
  return static_cast<uint16_t>(RgB * 256 + RgC);
}
uint16_t GetRgDE() {
  if (!HostCallAllowed("GetRgDE", false)) return 0;
  return static_cast<uint16_t>(RgD * 256 + RgE);
}
uint16_t GetRgHL() {
  if (!HostCallAllowed("GetRgHL", false)) return 0;
  return static_cast<uint16_t>(RgH * 256 + RgL);
}
uint16_t GetRgPSW() {
  if (!HostCallAllowed("GetRgPSW", false)) return 0;
  return static_cast<uint16_t>(RgA * 256 + RgF);
}
void SetRgA(uint8_t v) {
  if (!HostCallAllowed("SetRgA", false)) return;
  RgA = v;
}
void SetRgB(uint8_t v) {
  if (!HostCallAllowed("SetRgB", false)) return;
  RgB = v;
}
void SetRgC(uint8_t v) {
  if (!HostCallAllowed("SetRgC", false)) return;
  RgC = v;
}
void SetRgD(uint8_t v) {
  if (!HostCallAllowed("SetRgD", false)) return;
  RgD = v;
}
void SetRgE(uint8_t v) {
  if (!HostCallAllowed("SetRgE", false)) return;
  RgE = v;
}
void SetRgH(uint8_t v) {
  if (!HostCallAllowed("SetRgH", false)) return;
  RgH = v;
}
void SetRgL(uint8_t v) {
  if (!HostCallAllowed("SetRgL", false)) return;
  RgL = v;
}
void SetRgF(uint8_t v) {
  if (!HostCallAllowed("SetRgF", false)) return;
  RgF = v;
}
void SetRgPC(uint16_t v) {
  if (!HostCallAllowed("SetRgPC", false)) return;
  RgPC = v;
}
void SetRgSP(uint16_t v) {
  if (!HostCallAllowed("SetRgSP", false)) return;
  RgSP = v;
}
// Bits above 15 are dropped: 12345 hex gives B = 23 and C = 45.
void SetRgBC(uint32_t v) {
  if (!HostCallAllowed("SetRgBC", false)) return;
  RgB = (v >> 8) & 0xFF; RgC = v & 0xFF;
}
void SetRgDE(uint32_t v) {
  if (!HostCallAllowed("SetRgDE", false)) return;
  RgD = (v >> 8) & 0xFF; RgE = v & 0xFF;
}
void SetRgHL(uint32_t v) {
  if (!HostCallAllowed("SetRgHL", false)) return;
  RgH = (v >> 8) & 0xFF; RgL = v & 0xFF;
}
// F is stored as given, including the bits that are not condition flags.
void SetRgPSW(uint16_t v) {
  if (!HostCallAllowed("SetRgPSW", false)) return;
  RgA = (v >> 8) & 0xFF; RgF = v & 0xFF;
}
// The flag accessors use literal bits instead of the FlagMask globals, so they do not depend on a
// reset having set those.
uint8_t FlagS() {
  if (!HostCallAllowed("FlagS", false)) return 0;
  return FlagBit(0x80);
}
uint8_t FlagZ() {
  if (!HostCallAllowed("FlagZ", false)) return 0;
  return FlagBit(0x40);
}
uint8_t Flag5() {
  if (!HostCallAllowed("Flag5", false)) return 0;
  return FlagBit(0x20);
}
uint8_t FlagAc() {
  if (!HostCallAllowed("FlagAc", false)) return 0;
  return FlagBit(0x10);
}
uint8_t Flag3() {
  if (!HostCallAllowed("Flag3", false)) return 0;
  return FlagBit(0x08);
}
uint8_t FlagP() {
  if (!HostCallAllowed("FlagP", false)) return 0;
  return FlagBit(0x04);
}
uint8_t FlagC() {
  if (!HostCallAllowed("FlagC", false)) return 0;
  return FlagBit(0x01);
}
void SetFlagS(uint8_t on) {
  if (!HostCallAllowed("SetFlagS", false)) return;
  SetFlagBit(0x80, on);
}
void SetFlagZ(uint8_t on) {
  if (!HostCallAllowed("SetFlagZ", false)) return;
  SetFlagBit(0x40, on);
}
void SetFlag5(uint8_t on) {
  if (!HostCallAllowed("SetFlag5", false)) return;
  SetFlagBit(0x20, on);
}
void SetFlagAc(uint8_t on) {
  if (!HostCallAllowed("SetFlagAc", false)) return;
  SetFlagBit(0x10, on);
}
void SetFlag3(uint8_t on) {
  if (!HostCallAllowed("SetFlag3", false)) return;
  SetFlagBit(0x08, on);
}
void SetFlagP(uint8_t on) {
  if (!HostCallAllowed("SetFlagP", false)) return;
  SetFlagBit(0x04, on);
}
void SetFlagC(uint8_t on) {
  if (!HostCallAllowed("SetFlagC", false)) return;
  SetFlagBit(0x01, on);
}
// Returns the stored cell, not what an IN would read, and applies no port decoding.
uint8_t GetPorts(uint8_t index) {
  if (!HostCallAllowed("GetPorts", false)) return 0;
  return Ports[index];
}
// Changes the cell alone: no device callback runs and a control word has no effect on the other
// latches.
void SetPorts(uint8_t index, uint8_t value) {
  if (!HostCallAllowed("SetPorts", false)) return;
  Ports[index] = value;
}
uint64_t GetStatusINport() {
  if (!HostCallAllowed("GetStatusINport", false)) return 0;
  return StatusInPort;
}
uint64_t GetStatusOUTport() {
  if (!HostCallAllowed("GetStatusOUTport", false)) return 0;
  return StatusOutPort;
}
}
