/*
 * Works out a refusal's wording by looking at the file again: first its kind and size, then up to
 * 16 bytes of its start, whose magic selects the checks. What those bytes cannot show comes from
 * the globals the loader left behind (TextImageRefusal, RefusedRomNumber, RefusedStateReason), so
 * the reason must be asked for after the failed load and before another one. The two text
 * functions below wrap that reason for display.
 */
#include "uLoadRefusal.h"

#include <sys/stat.h>

#include <cstring>

#include "core/IoError.h"
#include "core/uBIOS.h"
#include "tape/uTapeEncode.h"
#include "io/uFileIo.h"
#include "uLoadFromFile.h"
#include "uVOKFilesBuffer.h"

namespace {
Message Reason(TextId id) { return Message{id, {}}; }
}  // namespace

Message LoadRefusalReason(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Reason(TextId::ReasonNotFound);
  if (S_ISDIR(info.st_mode)) return Reason(TextId::ReasonFolder);
  if (!S_ISREG(info.st_mode)) return Reason(TextId::ReasonNotReadable);
  const auto size = static_cast<unsigned long long>(info.st_size);
  if (size == 0) return Reason(TextId::ReasonEmpty);
  if (size > FileBufferSize - 1) return Reason(TextId::ReasonTooLarge);
  unsigned char head[16] = {};
  size_t got = 0;
  try {
    if (!ReadFilePrefix(path, head, sizeof head, got)) return Reason(TextId::ReasonNotReadable);
  } catch (const IoError&) {
    // A read that fails part way is judged by the bytes it gave.
  }
  // Comparing against `got` keeps the zero fill of a short read from being matched as file
  // content.
  auto starts = [&](const char* magic) {
    const size_t n = std::strlen(magic);
    return got >= n && std::memcmp(head, magic, n) == 0;
  };
  if (starts("LVOV/2.0/")) {
    // A machine-code image needs its three addresses; a BASIC one its name and
    // a last byte. One that has them failed because it does not fit in memory.
    if (size < 10) return Reason(TextId::ReasonTapeTooShort);
    if (head[9] == 0xD0)
      return Reason(size < 22 ? TextId::ReasonTapeTooShort : TextId::ReasonUnknownFormat);
    // TextId::Count means that no text refusal was recorded, so the length is given as the reason.
    if (head[9] == TapeTextType)
      return Reason(size < 16 || TextImageRefusal == TextId::Count ? TextId::ReasonTapeTooShort
                                                                   : TextImageRefusal);
    // At 17 bytes the body is empty (17 - 16 - 1 = 0), the shortest BASIC image the reader
    // accepts.
    return Reason(size < 17 ? TextId::ReasonTapeTooShort : TextId::ReasonBasicTooLong);
  }
  if (starts("VokLVEmu")) {
    if (const int rom = RefusedRomNumber) {
      // Taken once: the loader resets this number only when it reaches a ROM check, so a snapshot
      // that fails earlier would otherwise repeat the old answer.
      RefusedRomNumber = 0;
      return Message{TextId::ReasonSnapshotRomMissing, {std::to_string(rom), RomFileName(rom)}};
    }
    if (got < 9) return Reason(TextId::ReasonSnapshotDamaged);
    // Cleared for the same reason, since a snapshot with a broken body never reaches the extension
    // check.
    if (!RefusedStateReason.empty()) {
      const std::string why = RefusedStateReason;
      RefusedStateReason.clear();
      return Message{TextId::ReasonSnapshotStateDamaged, {why}};
    }
    switch (head[8]) {
      case 0x01: case 0x02: case 0x03: case 0x31: case 0x32: case 0x33:
        return Reason(TextId::ReasonSnapshotDamaged);
      default:
        return Reason(TextId::ReasonSnapshotVersion);
    }
  }
  // Length is the only ground on which ReadDump refuses a file with this magic.
  if (starts("LVOV/DUMP")) return Reason(TextId::ReasonDumpTooShort);
  return Reason(TextId::ReasonUnknownFormat);
}

std::string LoadRefusalText(const std::string& path) {
  return Text(TextId::LoadFailed, {path, LoadRefusalReason(path).Render()});
}

std::string CommandLineRefusalText(const std::vector<std::string>& files) {
  if (TextLanguage() == Language::Original)
    return Text(TextId::OpenFileFailedOriginal, {files.size() == 1 ? files[0] : std::string()});
  if (files.size() == 1) return LoadRefusalText(files[0]);
  std::string names;
  for (const std::string& file : files) names += (names.empty() ? "\"" : ", \"") + file + "\"";
  return Text(TextId::OneFileAtATime, {std::to_string(files.size()), names});
}
