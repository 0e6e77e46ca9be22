#include "uLoadRefusal.h"

#include <sys/stat.h>

#include <cstring>

#include "core/IoError.h"
#include "core/uBIOS.h"
#include "tape/uTapeEncode.h"
#include "uFileIo.h"
#include "uLoadFromFile.h"
#include "uVOKFilesBuffer.h"

namespace T = LoadRefusalTexts;

std::string LoadRefusalReason(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return T::NotFound;
  if (!S_ISREG(info.st_mode)) return T::NotReadable;
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (size == 0) return T::Empty;
  if (size > FileBufferSize - 1) return T::TooLarge;
  unsigned char head[16] = {};
  size_t got = 0;
  try {
    if (!ReadFilePrefix(path, head, sizeof head, got)) return T::NotReadable;
  } catch (const IoError&) {
    // A read that fails part way is judged by the bytes it gave.
  }
  auto starts = [&](const char* magic) {
    const size_t n = std::strlen(magic);
    return got >= n && std::memcmp(head, magic, n) == 0;
  };
  if (starts("LVOV/2.0/")) {
    // A machine-code image needs its three addresses; a BASIC one its name and
    // a last byte. One that has them failed because it does not fit in memory.
    if (size < 10) return T::TapeTooShort;
    if (head[9] == 0xD0) return size < 22 ? T::TapeTooShort : T::UnknownFormat;
    if (head[9] == TapeTextType)
      return size < 16 ? T::TapeTooShort : TextImageRefusal.empty() ? T::UnknownFormat : TextImageRefusal;
    return size < 17 ? T::TapeTooShort : T::BasicTooLong;
  }
  if (starts("VokLVEmu")) {
    if (const int rom = RefusedRomNumber) {
      RefusedRomNumber = 0;
      return T::SnapshotRomMissing + std::to_string(rom) + " (" + RomFileName(rom) + ")" +
             T::SnapshotRomMissingEnd;
    }
    if (got < 9) return T::SnapshotDamaged;
    switch (head[8]) {
      case 0x01: case 0x02: case 0x03: case 0x31: case 0x32: case 0x33:
        return T::SnapshotDamaged;
      default:
        return T::SnapshotVersion;
    }
  }
  if (starts("LVOV/DUMP")) return T::DumpTooShort;
  return T::UnknownFormat;
}
