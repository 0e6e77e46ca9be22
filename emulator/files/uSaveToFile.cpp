// Snapshot and dump writers. The whole file is built in buffer 1 and written in
// one go; the target is replaced only once the new file is complete.
#include "uSaveToFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/IoError.h"
#include "core/uBIOS.h"
#include "core/uI8080.h"
#include "core/uProgramFolder.h"
#include "texts/uTextCatalogue.h"
#include "uDateTimeText.h"
#include "uMachineImage.h"
#include "uSnapshotExtension.h"
#include "uVOKFilesBuffer.h"

std::string SavePath;
std::string LastAutoSavePath;
uint32_t AutoSaveKeep = 100;

namespace {

const char* const SnapshotExtension = ".VokLVE";
const char* const DumpExtension = ".Sav";
const char* const SnapshotMagic = "VokLVEmu";

// Appends the extension unless its first occurrence ends the path (case-sensitive).
void ApplyExtensionRule(std::string& path, const std::string& extension) {
  const size_t at = path.find(extension);
  if (at == std::string::npos || at + extension.size() != path.size()) path += extension;
}

void WritePlainRegisterBlock() {
  uint8_t block[RegisterBlockSize];
  RegisterBlockFromMachine(block);
  BufferWriteBytes(1, block, RegisterBlockSize);
}

void WritePackedBytes(const uint8_t* data, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) PackedWriteByte(data[i]);
}

// Video memory, the complemented ports (so that ports at 0xFF pack as zeros)
// and the register block: the common tail of both packed versions.
void WritePackedTail() {
  WritePackedBytes(VideoMemory, VideoMemorySize);
  for (int i = 0; i < 256; ++i) PackedWriteByte(static_cast<uint8_t>(Ports[i] ^ 0xFF));
  uint8_t block[RegisterBlockSize];
  RegisterBlockFromMachine(block);
  WritePackedBytes(block, RegisterBlockSize);
  PackedFlush();
}

// The rest of the machine state after the body (uSnapshotExtension.h).
void WriteStateExtension() {
  if (!SnapshotStateHooks.Write) return;
  static std::vector<uint8_t> block;
  SnapshotStateHooks.Write(block);
  BufferWriteBytes(1, block.data(), static_cast<uint32_t>(block.size()));
}

void WriteSnapshot(uint8_t variant) {
  ApplyExtensionRule(SavePath, SnapshotExtension);
  if (variant != 0x01 && variant != 0x02 && variant != 0x31 && variant != 0x32) return;
  BufferWriteText(1, SnapshotMagic);
  BufferWriteByte(1, variant);
  switch (variant) {
    case 0x01:
      BufferWriteBytes(1, MainMemory, MainMemorySize);
      BufferWriteBytes(1, VideoMemory, VideoMemorySize);
      BufferWriteBytes(1, Ports, 256);
      WritePlainRegisterBlock();
      break;
    case 0x02: {
      BufferWriteBytes(1, MainMemory, RomBase);
      const uint8_t rom = DetectRomVersion();
      BufferWriteByte(1, rom);
      if (rom == 0) BufferWriteBytes(1, MainMemory + RomBase, RomSize);
      BufferWriteBytes(1, VideoMemory, VideoMemorySize);
      BufferWriteBytes(1, Ports, 256);
      WritePlainRegisterBlock();
      break;
    }
    case 0x31:
      WritePackedBytes(MainMemory, MainMemorySize);
      WritePackedTail();
      break;
    case 0x32: {
      WritePackedBytes(MainMemory, RomBase);
      // Never 0, so it never opens a run: the reader takes it plainly.
      const uint8_t known = DetectRomVersion();
      const uint8_t rom = known == 0 ? 0xFF : known;
      PackedWriteByte(rom);
      if (rom == 0xFF) WritePackedBytes(MainMemory + RomBase, RomSize);
      WritePackedTail();
      break;
    }
  }
  WriteStateExtension();
}

const char* DumpMagic(uint8_t variant) {
  switch (variant) {
    case 1: return "LVOV/DUMP/";
    case 2: return "LVOV/DUMP/2.0/";
    case 3: return "LVOV/DUMP/2.0/H+";
    case 4: return "LVOV/DUMP/2.0/H";
    default: return nullptr;
  }
}

// BasicLoadSP, BasicLoadPC, BasicStartVar, BasicEndVar at reset, the tape load
// entry and the guest cells of the run address and the load offset.
const uint8_t DumpTrailer[14] = {0xC1, 0xAF, 0xFD, 0x02, 0x43, 0x02, 0x45,
                                 0x02, 0x94, 0xDD, 0xA9, 0xBE, 0xAB, 0xBE};

void WriteDump(uint8_t variant) {
  ApplyExtensionRule(SavePath, DumpExtension);
  const char* magic = DumpMagic(variant);
  if (!magic) return;
  for (int i = 0; i < 20; ++i) BufferWriteByte(1, 0);
  Position[1] = 0;
  BufferWriteText(1, magic);
  Position[1] = 17;
  BufferWriteBytes(1, MainMemory, MainMemorySize);
  BufferWriteBytes(1, VideoMemory, VideoMemorySize);
  BufferWriteBytes(1, Ports, 256);
  WritePlainRegisterBlock();
  if (variant >= 2) BufferWriteBytes(1, DumpTrailer, sizeof DumpTrailer);
}

}  // namespace

void SaveToFile_(const std::string& path, uint8_t kind, uint8_t variant, PathKind pathKind) {
  SavePath = path;
  PackedSelect(1);
  if (kind == 1)
    WriteSnapshot(variant);
  else if (kind == 2)
    WriteDump(variant);
  BufferSaveToFile(1, SavePath, pathKind);
}

void SaveSnapshotFile(const std::string& path, uint8_t keepCopy, PathKind pathKind) {
  SaveToFile_(path, 1, 0x31, pathKind);
  if (keepCopy == 0) return;
  // Buffer 1 still holds the snapshot just written, so the copy has its bytes.
  // A copy is never replaced: a second one within the same second (of this
  // program or of another sharing the folder) takes the next free number.
  const std::string stem = ProgramFolder + "AutoSave/" + DateTimeFileName();
  for (int number = 1; number <= AutoSaveCopiesPerSecond; ++number) {
    std::string copy = stem;
    if (number > 1) copy.append("-").append(std::to_string(number));
    copy.append(SnapshotExtension);
    if (CreateNewFile(copy, FileBuffer[1], Position[1], PathKind::ProgramOwn)) {
      LastAutoSavePath = copy;
      PruneAutoSaveCopies(ProgramFolder + "AutoSave", AutoSaveKeep);
      return;
    }
  }
  throw IoError(stem + SnapshotExtension, Text(TextId::SysNoCopyName), EEXIST);
}

namespace {
// "yyyy-mm-dd_..." and the snapshot extension: a name DateTimeFileName made.
bool IsTimeStampedCopy(const std::string& name) {
  const std::string ext = SnapshotExtension;
  if (name.size() < 11 + ext.size() || name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
    return false;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  return name[4] == '-' && name[7] == '-' && name[10] == '_';
}

// The age order of two copies: by their time, then by their number within the
// second ("...-ss.VokLVE" is the first, then "-2", "-3", ... "-10").
struct CopyAge {
  std::string time;
  unsigned long number = 1;
  std::string name;
  bool operator<(const CopyAge& o) const {
    if (time != o.time) return time < o.time;
    if (number != o.number) return number < o.number;
    return name < o.name;
  }
};

CopyAge AgeOf(const std::string& name) {
  constexpr size_t TimeLength = 19;  // yyyy-mm-dd_hh-mm-ss
  CopyAge age{name, 1, name};
  const std::string stem = name.substr(0, name.size() - std::strlen(SnapshotExtension));
  if (stem.size() > TimeLength + 1 && stem[TimeLength] == '-' &&
      stem.find_first_not_of("0123456789", TimeLength + 1) == std::string::npos &&
      stem.size() - TimeLength - 1 <= 9) {
    age.time = stem.substr(0, TimeLength);
    age.number = std::stoul(stem.substr(TimeLength + 1));
  } else {
    age.time = stem;
  }
  return age;
}
}  // namespace

void PruneAutoSaveCopies(const std::string& folder, uint32_t keep) {
  if (keep == 0) return;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<CopyAge> copies;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (IsTimeStampedCopy(entry->d_name) &&
        ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      copies.push_back(AgeOf(entry->d_name));
  }
  std::sort(copies.begin(), copies.end());
  for (size_t i = 0; i + keep < copies.size(); ++i)
    ::unlinkat(::dirfd(dir), copies[i].name.c_str(), 0);
  ::closedir(dir);
}

std::string DateTimeFileName() {
  const LocalDateTime now = LocalNow();
  const std::string date = ShortDateText(now);  // dd.mm.yyyy
  std::string name = date.substr(6, 4) + "-" + date.substr(3, 2) + "-" + date.substr(0, 2) + "_" +
                     LongTimeText(now);
  for (char& c : name) {
    if (c == ' ') c = '_';
    if (c == '.' || c == ':') c = '-';
  }
  return name;
}
