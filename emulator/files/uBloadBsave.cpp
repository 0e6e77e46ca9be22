// BSAVE and BLOAD through the folder "BloadBsave": the ROM's tape routines are
// trapped at their entries, the program travels as a tape image file, and the
// ROM is resumed where it shows the result (or its error) as after a tape.
#include "uBloadBsave.h"

#include "core/IoError.h"
#include "core/uHooks.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "io/uFileIo.h"
#include "uLog.h"

namespace {

// The ROM's tape work area.
constexpr uint16_t NameCell = 0xBE8C;
constexpr uint16_t FoundNameCell = 0xBE92;
constexpr uint16_t StartCell = 0xBEA4;
constexpr uint16_t EndCell = 0xBEA6;
constexpr uint16_t RunCell = 0xBEA9;
constexpr uint16_t OffsetCell = 0xBEAB;

// Where the ROM goes on after a tape transfer, and after a failed load.
constexpr uint16_t ResumeFrom = 0xDD61;
constexpr uint16_t ResumeUntil = 0xDD85;
constexpr uint16_t FailFrom = 0xE4CA;
constexpr uint16_t FailUntil = 0xE4CD;
constexpr uint16_t FailPc = 0xE52F;

constexpr char TapeMagic[] = "LVOV/2.0/";
constexpr size_t TapeMagicLength = sizeof TapeMagic - 1;
constexpr uint8_t MachineCodeType = 0xD0;
constexpr size_t HeaderSize = 22;
// The longest image that BLOAD can use: the header and the whole address space.
constexpr size_t MaxImageSize = HeaderSize + 0x10000;

uint16_t WordAt(uint16_t a) {
  return static_cast<uint16_t>(MainMemory[a] | (MainMemory[static_cast<uint16_t>(a + 1)] << 8));
}

void AppendCells(std::string& to, uint16_t from, int count) {
  for (int i = 0; i < count; ++i)
    to += static_cast<char>(MainMemory[static_cast<uint16_t>(from + i)]);
}

// What the interception may do in one frame of emulated time. A legitimate
// BSAVE or BLOAD resumes the ROM in a few thousand instructions, once in many
// frames; a guest that jumps into the entries with its own stack and cells can
// hit them several times a frame, each resume never arriving. Bounded, such a
// frame costs at most a few frames' time and writes few files; past the bound
// the ROM's own tape routine runs, paced like any other code.
constexpr uint64_t ResumeInstructionsPerFrame = 2'000'000;
constexpr int InterceptionsPerFrame = 4;

InterceptionWork Work;

// Starts the account afresh when emulated time has moved to another frame.
void SettleFrame() {
  const int32_t frameLength = CyclesPerFrame > 0 ? CyclesPerFrame : 68500;
  const uint64_t frame = EmulatedCycles() / static_cast<uint64_t>(frameLength);
  if (frame == Work.Frame) return;
  Work = InterceptionWork{};
  Work.Frame = frame;
}

bool InterceptionAllowed() {
  SettleFrame();
  if (Work.Hits >= InterceptionsPerFrame || Work.ResumeInstructions >= ResumeInstructionsPerFrame) {
    ++Work.Declined;
    return false;
  }
  ++Work.Hits;
  return true;
}

// Runs the ROM from `from` until it reaches `until`, within what is left of
// the frame's resume budget (counting no cycles and checking no traps).
bool ResumeRom(uint16_t from, uint16_t until) {
  RgPC = from;
  while (Work.ResumeInstructions < ResumeInstructionsPerFrame) {
    PrefetchInstruction();
    ExecuteInstruction();
    ++Work.ResumeInstructions;
    if (RgPC == until) return true;
  }
  return false;
}

// The ROM prints its input/output error and leaves through its error exit.
void TakeFailurePath() {
  ResumeRom(FailFrom, FailUntil);
  RgPC = FailPc;
}

}  // namespace

std::string BloadBsaveFileName(const uint8_t name[6]) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string path = ProgramFolder + "BloadBsave/";
  for (int i = 0; i < 6; ++i) {
    path += Hex[name[i] >> 4];
    path += Hex[name[i] & 0x0F];
  }
  return path + ".lvt";
}

const InterceptionWork& InterceptionWorkThisFrame() {
  SettleFrame();
  return Work;
}

void InterceptBsave() {
  if (!InterceptionAllowed()) return;
  std::string image(TapeMagic);
  image += static_cast<char>(MachineCodeType);
  AppendCells(image, NameCell, 6);
  AppendCells(image, StartCell, 2);
  AppendCells(image, EndCell, 2);
  AppendCells(image, RunCell, 2);
  const uint16_t start = WordAt(StartCell), end = WordAt(EndCell);
  if (end >= start) AppendCells(image, start, end - start + 1);
  try {
    // The name comes from the guest: a link planted in the folder is refused.
    ReplaceFile(BloadBsaveFileName(MainMemory + NameCell), image.data(), image.size(),
                PathKind::ProgramOwn);
  } catch (const IoError& e) {
    // The guest is told as a failed tape would tell it, and is not left at
    // the trap address where the next frame would trap again; the user is
    // told once the frame is over.
    TakeFailurePath();
    DeferMessage(e.what());
    return;
  }
  ResumeRom(ResumeFrom, ResumeUntil);
}

void InterceptBload() {
  if (!InterceptionAllowed()) return;
  std::string data;
  try {
    // A missing file reads as empty and fails the load below; anything else
    // that keeps the file from being used (too long, a folder, a pipe) fails
    // it too, and is reported.
    ReadBoundedFile(BloadBsaveFileName(MainMemory + NameCell), data, MaxImageSize,
                    PathKind::ProgramOwn);
  } catch (const IoError& e) {
    TakeFailurePath();
    DeferMessage(e.what());
    return;
  }
  if (data.size() < HeaderSize + 1 || data.compare(0, TapeMagicLength, TapeMagic) != 0 ||
      static_cast<uint8_t>(data[TapeMagicLength]) != MachineCodeType) {
    TakeFailurePath();
    return;
  }
  const auto byteAt = [&data](size_t i) { return static_cast<uint8_t>(data[i]); };
  for (int i = 0; i < 6; ++i) MainMemory[FoundNameCell + i] = byteAt(10 + i);
  for (int i = 0; i < 2; ++i) {
    MainMemory[StartCell + i] = byteAt(16 + i);
    MainMemory[EndCell + i] = byteAt(18 + i);
    MainMemory[RunCell + i] = byteAt(20 + i);
  }
  const uint16_t offset = WordAt(OffsetCell);
  const uint16_t start = WordAt(StartCell), end = WordAt(EndCell);
  bool complete = true;
  if (end >= start) {
    for (uint32_t a = start; a <= end; ++a) {
      const size_t from = HeaderSize + (a - start);
      if (from >= data.size()) {
        complete = false;
        break;
      }
      MainMemory[static_cast<uint16_t>(offset + a)] = byteAt(from);
    }
  }
  if (complete)
    ResumeRom(ResumeFrom, ResumeUntil);
  else
    TakeFailurePath();
}

void InstallFileTraps() {
  CoreHooks.InterceptBsave = InterceptBsave;
  CoreHooks.InterceptBload = InterceptBload;
  CoreHooks.TtyLogChar = TtyLogChar;
}
