// The loader: buffer 1 holds the file, the magic text at its start picks the
// reader. Every reader checks the loaded length before each field group and
// decodes into a staged image first, so a short or broken file is refused with
// the machine exactly as it was.
#include "uLoadFromFile.h"

#include "core/uBIOS.h"
#include "vokemu.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "core/uHostBoundary.h"
#include "core/uI8080.h"
#include "core/uMachineCells.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "input/uCodePage1251.h"
#include "input/uPaste.h"
#include "tape/uTapeDeck.h"
#include "tape/uTapeEncode.h"
#include "uLoadRefusal.h"
#include "uMachineImage.h"
#include "uSnapshotExtension.h"
#include "uVOKFilesBuffer.h"
#include "texts/uTextCatalogue.h"

std::string FileHeader;
std::string RefusedStateReason;
SnapshotExtensionHooks SnapshotStateHooks;

namespace {

constexpr uint32_t HeaderLength = 15;

// Layout sizes: magic and version, then the body of each version.
constexpr uint32_t SnapshotHeaderSize = 9;
constexpr uint32_t DumpDataOffset = 17;
constexpr uint32_t DumpSize = DumpDataOffset + MainMemorySize + VideoMemorySize + 256 + RegisterBlockSize;
constexpr uint32_t TapeHeaderSize = 16;      // magic, type, name
constexpr uint32_t TapeCodeHeaderSize = 22;  // and start, end, run
constexpr uint8_t MachineCodeType = 0xD0;

// A BASIC body fills at most the whole address space; one trailing value follows it.
constexpr uint32_t MaxBasicValues = MainMemorySize + 1;

MachineImage Staged;
uint8_t StagedBody[MaxBasicValues];
bool ExtensionFound = false;

uint32_t Loaded() { return LoadedSize[1]; }

bool HeaderStartsWith(const char* magic) { return FileHeader.rfind(magic, 0) == 0; }

void RebuildFileHeader() {
  FileHeader.assign(reinterpret_cast<const char*>(FileBuffer[1]), std::min(HeaderLength, Loaded()));
}

// The program starts with one return address, BasicLoadPC, on its stack.
void StartProgramAt(uint16_t run) {
  Ports[0xC2] = 0xFF;  // the whole RAM mapped
  RgSP = BasicLoadSP;
  MainMemory[BasicLoadSP] = static_cast<uint8_t>(BasicLoadPC);
  MainMemory[static_cast<uint16_t>(BasicLoadSP + 1)] = static_cast<uint8_t>(BasicLoadPC >> 8);
  RgPC = run;
}

// Everything that the reset and the boot run of a BASIC load change, so that a
// refused program leaves the user's machine as it was.
struct MachineBackup {
  MachineCells cells;
  uint8_t masks[8];
  uint16_t flagTable[256];
  uint16_t loaderWords[4];
  int32_t cycleAccumulator;
};
MachineBackup Backup;

uint8_t* const MaskCells[8] = {&FlagMaskS, &FlagMaskZ, &FlagMask5, &FlagMaskAc,
                               &FlagMask3, &FlagMaskP, &FlagMask1, &FlagMaskC};
uint16_t* const LoaderWordCells[4] = {&BasicLoadSP, &BasicLoadPC, &BasicStartVar, &BasicEndVar};

void SaveBackup() {
  TakeMachineCells(Backup.cells);
  for (int i = 0; i < 8; ++i) Backup.masks[i] = *MaskCells[i];
  std::memcpy(Backup.flagTable, FlagTable, sizeof FlagTable);
  for (int i = 0; i < 4; ++i) Backup.loaderWords[i] = *LoaderWordCells[i];
  Backup.cycleAccumulator = CycleAccumulator;
}

void RestoreBackup() {
  PutMachineCells(Backup.cells);
  for (int i = 0; i < 8; ++i) *MaskCells[i] = Backup.masks[i];
  std::memcpy(FlagTable, Backup.flagTable, sizeof FlagTable);
  for (int i = 0; i < 4; ++i) *LoaderWordCells[i] = Backup.loaderWords[i];
  CycleAccumulator = Backup.cycleAccumulator;
}

// A fresh machine for a program, with the one before kept to put back: a
// failing start leaves the user's machine as it was.
void ResetKeepingBackup() {
  SaveBackup();
  try {
    ResetAndStartRom();
  } catch (...) {
    RestoreBackup();
    throw;
  }
}

// A BASIC program goes into a freshly started machine at the start address that
// the ROM keeps. A body that would run past 0xFFFF is refused, and the machine
// is then put back as it was before the reset.
bool PlaceBasicProgram(const uint8_t* body, uint32_t count) {
  if (count > MainMemorySize) return false;
  ResetKeepingBackup();
  const uint16_t start = static_cast<uint16_t>(
      MainMemory[BasicStartVar] | (MainMemory[static_cast<uint16_t>(BasicStartVar + 1)] << 8));
  if (start + count > static_cast<uint32_t>(MainMemorySize)) {
    RestoreBackup();
    return false;
  }
  StartProgramAt(BasicLoadPC);
  std::memcpy(MainMemory + start, body, count);
  const uint16_t end = static_cast<uint16_t>(start + count);
  MainMemory[BasicEndVar] = static_cast<uint8_t>(end);
  MainMemory[static_cast<uint16_t>(BasicEndVar + 1)] = static_cast<uint8_t>(end >> 8);
  return true;
}

// The program text that SAVE writes goes in as the ROM's own LOAD takes it
// from tape: the machine is started afresh and its LOAD reads the image's
// signal from a deck of its own (the user's tape is put aside meanwhile), so
// the lines are entered into the program by BASIC itself. When the ROM does
// not finish, the machine is put back as it was.
bool EnterTextProgram(std::string lvt) {
  TextImageRefusal = TextId::Count;
  // More text than the machine's whole memory is no program it saved.
  if (lvt.size() > TapeHeaderSize + MainMemorySize) {
    TextImageRefusal = TextId::ReasonTextTooLarge;
    return false;
  }
  // LOAD ends at the end-of-text mark; without one it would wait for a block
  // that never comes.
  if (lvt.find(TapeTextFill, 16) == std::string::npos) lvt += TapeTextFill;
  TapeSignal tape;
  std::string error;
  if (!AppendTapeImage(lvt, tape, error)) {
    TextImageRefusal = TextId::ReasonTapeTooShort;
    return false;
  }
  ResetKeepingBackup();
  TapePutAside();
  struct TakeBack {
    ~TakeBack() { TapeTakeBack(); }
  } takeBack;
  TapeInsert(std::move(tape), "load");
  TapePlay();
  // Typed as a user would, waiting through the tape command until the ROM
  // scans the keyboard again.
  PasteText("LOAD\"\"\r", 2);
  const bool done = !RomInTapeRoutines(RgPC);
  const uint16_t start = static_cast<uint16_t>(MainMemory[BasicStartVar] | (MainMemory[BasicStartVar + 1] << 8));
  const uint16_t end = static_cast<uint16_t>(MainMemory[BasicEndVar] | (MainMemory[BasicEndVar + 1] << 8));
  if (!done || end <= start + 2) {
    TextImageRefusal = !done ? TextId::ReasonTextNotRead : TextId::ReasonTextNoLines;
    RestoreBackup();
    return false;
  }
  return true;
}

// The plain tail of snapshot versions 0x01/0x02 and of dumps: video memory, the
// ports and the register block, into the staged machine.
bool ReadPlainVideoPortsRegisters() {
  BufferReadBytes(1, Staged.video, VideoMemorySize);
  BufferReadBytes(1, Staged.ports, 256);
  uint8_t block[RegisterBlockSize];
  BufferReadBytes(1, block, RegisterBlockSize);
  RegisterBlockToImage(block, Staged);
  return true;
}

// After a snapshot's body: the extension block with the rest of the machine
// state, when the file has one. A file without it (an older writer's) loads
// as before; a block that is there but broken refuses the whole file.
bool CheckStateExtension() {
  RefusedStateReason.clear();
  ExtensionFound = false;
  if (ZeroRun != 0 || !SnapshotStateHooks.Check) return true;
  const uint32_t at = Position[1];
  if (at >= Loaded() || Loaded() - at < sizeof SnapshotExtensionMagic ||
      std::memcmp(FileBuffer[1] + at, SnapshotExtensionMagic, sizeof SnapshotExtensionMagic) != 0)
    return true;
  std::string why;
  if (!SnapshotStateHooks.Check(FileBuffer[1] + at, Loaded() - at, why)) {
    RefusedStateReason = why;
    return false;
  }
  ExtensionFound = true;
  return true;
}

// A snapshot's staged body and its extension go in together, or neither.
bool CommitSnapshot() {
  if (!CheckStateExtension()) return false;
  CommitMachineImage(Staged);
  if (ExtensionFound && SnapshotStateHooks.Put) SnapshotStateHooks.Put();
  return true;
}

// ---- Snapshot versions

// A snapshot that names one of the three ROMs needs it in this build (one
// without embedded ROMs may lack the optional ones); the refusal says which.
bool RomPresentFor(uint8_t rom) {
  RefusedRomNumber = 0;
  if (rom < 1 || rom > 3 || RomImage(rom)) return true;
  RefusedRomNumber = rom;
  return false;
}

bool ReadPlainMachine(bool romNumbered) {
  if (!BufferHasLoaded(1, romNumbered ? RomBase + 1 : MainMemorySize)) return false;
  if (romNumbered) {
    BufferReadBytes(1, Staged.main, RomBase);
    const uint8_t rom = BufferReadByte(1);
    Staged.keepRom = rom != 0;
    if (!RomPresentFor(rom)) return false;
    if (!Staged.keepRom) {
      if (!BufferHasLoaded(1, RomSize)) return false;
      BufferReadBytes(1, Staged.main + RomBase, RomSize);
    }
  } else {
    BufferReadBytes(1, Staged.main, MainMemorySize);
    Staged.keepRom = false;
  }
  if (!BufferHasLoaded(1, VideoMemorySize + 256 + RegisterBlockSize)) return false;
  ReadPlainVideoPortsRegisters();
  return CommitSnapshot();
}

bool UnpackInto(uint8_t* into, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (!PackedTryReadByte(into[i])) return false;
  return true;
}

bool ReadPackedMachine(bool romNumbered) {
  Position[1] = SnapshotHeaderSize;
  PackedBuffer = 1;
  ZeroRun = 0;
  if (romNumbered) {
    if (!UnpackInto(Staged.main, RomBase)) return false;
    // The writer never lets a run cover the ROM number, so it is read plainly.
    if (!BufferHasLoaded(1, 1)) return false;
    const uint8_t rom = BufferReadByte(1);
    Staged.keepRom = rom != 0 && rom != 0xFF;
    if (!RomPresentFor(rom)) return false;
    if (!Staged.keepRom && !UnpackInto(Staged.main + RomBase, RomSize)) return false;
  } else {
    if (!UnpackInto(Staged.main, MainMemorySize)) return false;
    Staged.keepRom = false;
  }
  if (!UnpackInto(Staged.video, VideoMemorySize)) return false;
  if (!UnpackInto(Staged.ports, 256)) return false;
  for (uint8_t& port : Staged.ports) port ^= 0xFF;
  uint8_t block[RegisterBlockSize];
  if (!UnpackInto(block, RegisterBlockSize)) return false;
  RegisterBlockToImage(block, Staged);
  return CommitSnapshot();
}

// A packed tape image. A machine-code image takes what the file holds of its
// range; a BASIC body is every value that follows the name except the last
// (the trailing byte of a tape image) and is placed as the tape reader does.
bool ReadPackedTapeImage() {
  Position[1] = SnapshotHeaderSize;
  PackedBuffer = 1;
  ZeroRun = 0;
  uint8_t header[7];
  if (!UnpackInto(header, sizeof header)) return false;
  if (header[0] == MachineCodeType) {
    uint16_t start = 0, end = 0, run = 0;
    if (!PackedTryReadWord(start) || !PackedTryReadWord(end) || !PackedTryReadWord(run)) return false;
    uint32_t got = 0;
    if (end >= start) {
      const uint32_t count = end - start + 1u;
      while (got < count && PackedTryReadByte(StagedBody[got])) ++got;
    }
    StartProgramAt(run);
    std::memcpy(MainMemory + start, StagedBody, got);
    return true;
  }
  uint32_t values = 0;
  while (ZeroRun > 0 || Position[1] < Loaded()) {
    if (values == MaxBasicValues) return false;
    if (!PackedTryReadByte(StagedBody[values])) return false;
    ++values;
  }
  return PlaceBasicProgram(StagedBody, values > 0 ? values - 1 : 0);
}

}  // namespace

bool ReadSnapshot() {
  if (!HeaderStartsWith("VokLVEmu") || !BufferHasLoaded(1, SnapshotHeaderSize)) return false;
  Position[1] = 8;
  const uint8_t version = BufferReadByte(1);
  switch (version) {
    case 0x01: return ReadPlainMachine(false);
    case 0x02: return ReadPlainMachine(true);
    case 0x31: return ReadPackedMachine(false);
    case 0x32: return ReadPackedMachine(true);
    case 0x03:
      // The rest is a tape image: give it the tape magic and read it as one.
      Position[1] = 0;
      BufferWriteText(1, "LVOV/2.0/");
      Position[1] = 0;
      RebuildFileHeader();
      return ReadTapeImage();
    case 0x33: return ReadPackedTapeImage();
    default: return false;
  }
}

bool ReadDump() {
  if (!HeaderStartsWith("LVOV/DUMP") || Loaded() < DumpSize) return false;
  Position[1] = DumpDataOffset;
  BufferReadBytes(1, Staged.main, MainMemorySize);
  Staged.keepRom = false;
  ReadPlainVideoPortsRegisters();
  CommitMachineImage(Staged);
  return true;
}

bool ReadTapeImage() {
  if (!HeaderStartsWith("LVOV/2.0/") || Loaded() < 10) return false;
  Position[1] = 9;
  const uint8_t type = BufferReadByte(1);
  if (type == MachineCodeType) {
    if (Loaded() < TapeCodeHeaderSize) return false;
    Position[1] = TapeHeaderSize;
    const uint16_t start = BufferReadWord(1);
    const uint16_t end = BufferReadWord(1);
    const uint16_t run = BufferReadWord(1);
    StartProgramAt(run);
    // The data copy follows the stack set-up, so a range over the two stack
    // cells replaces the return address. A short file gives what it holds.
    if (end >= start) {
      const uint32_t wanted = end - start + 1u;
      const uint32_t count = std::min<uint32_t>(wanted, Loaded() - TapeCodeHeaderSize);
      std::memcpy(MainMemory + start, FileBuffer[1] + TapeCodeHeaderSize, count);
      if (count < wanted) {
        char from[8], to[8], last[8];
        std::snprintf(from, sizeof from, "%04X", start);
        std::snprintf(to, sizeof to, "%04X", end);
        std::snprintf(last, sizeof last, "%04X", static_cast<unsigned>(start + count - 1u) & 0xFFFFu);
        LoadWarning = Text1251(TextId::LoadShortTape, {std::to_string(wanted - count), from, to, last});
      }
    }
    return true;
  }
  if (type == TapeTextType) return EnterTextProgram(std::string(reinterpret_cast<const char*>(FileBuffer[1]), Loaded()));
  // BASIC: the body runs from offset 16 to the byte before the file's last.
  if (Loaded() < TapeHeaderSize + 1) return false;
  const uint32_t count = Loaded() - TapeHeaderSize - 1;
  if (count > MainMemorySize) return false;
  std::memcpy(StagedBody, FileBuffer[1] + TapeHeaderSize, count);
  return PlaceBasicProgram(StagedBody, count);
}

uint32_t FilesLoadedCount = 0;
std::string LoadWarning;
TextId TextImageRefusal = TextId::Count;

namespace {
bool ReadLoadedBuffer() {
  if (LoadFailed[1]) return false;
  Position[1] = 0;
  RebuildFileHeader();
  // The magic texts exclude each other, so the first reader that knows the
  // magic decides.
  if (HeaderStartsWith("VokLVEmu")) return ReadSnapshot();
  if (HeaderStartsWith("LVOV/DUMP")) return ReadDump();
  return ReadTapeImage();
}

bool CountLoad(bool loaded) {
  if (loaded) {
    ++MachineReplacedCount;
    ++FilesLoadedCount;
  }
  return loaded;
}
}  // namespace

bool LoadFromFileOrThrow(const char* path, PathKind kind) {
  LoadWarning.clear();
  if (!path) return false;
  PackedSelect(1);
  BufferLoadFromFile(1, path, kind);
  return CountLoad(ReadLoadedBuffer());
}

bool LoadFromBytes(const uint8_t* data, size_t size) {
  LoadWarning.clear();
  PackedSelect(1);
  BufferLoadFromBytes(1, data, size);
  return CountLoad(ReadLoadedBuffer());
}

extern "C" bool LoadFromFile(const char* path) {
  if (!HostCallAllowed("LoadFromFile", false)) return false;
  if (!path) {
    SetHostLastError("LoadFromFile: no file name");
    return false;
  }
  // A loader shows nothing: why it refused is kept as the last error.
  try {
    if (LoadFromFileOrThrow(path)) return true;
    SetHostLastError(std::string(path) + ": " + LoadRefusalReason(path).Render());
  } catch (const std::exception& e) {
    SetHostLastError(e.what());
  } catch (...) {
    SetHostLastError(std::string(path) + ": " + Text(TextId::ReasonNotLoaded));
  }
  return false;
}

void LoadQuickSave() {
  const std::string path = ProgramFolder + "QuickSave.VokLVE";
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) LoadFromFile(path, PathKind::ProgramOwn);
}
