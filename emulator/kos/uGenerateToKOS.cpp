/*
 * Copies the embedded program image, overwrites the block behind its marker with the emulator's
 * global machine state and the run settings, then hands the result to the file writer. One running
 * offset passes through all the writes, so their order is the file layout and must match the
 * offsets in the header. The globals are read one after another, so the machine must not run
 * meanwhile.
 */
#include "uGenerateToKOS.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/uI8080.h"
#include "files/uVOKFiles.h"
#include "kos/KOSPattern2.h"

namespace {

// Stores little-endian and advances the offset: 43500 (0xA9EC) becomes EC A9 00 00.
void Put32(std::string& image, std::size_t& at, uint32_t v) {
  for (int i = 0; i < 4; ++i) image[at++] = static_cast<char>(v >> (8 * i));
}

}  // namespace

int32_t KosDelayWritten(const KosRunSettings& settings) {
  switch (settings.sliderType) {
    case 0: return 0;
    case 1:
    case 2: return settings.delay;
    default: return 2;
  }
}

std::string BuildKosImage(const KosRunSettings& settings) {
#if VOKEMU_KOS_TEMPLATE  // defined by KOSPattern2.h
  std::string image(reinterpret_cast<const char*>(KosTemplate), KosTemplateSize);
#else
  std::string image;
  throw std::runtime_error(KosNotAvailableText);
#endif
  const std::size_t marker = image.find(KosMarker, 0, KosMarkerLength);
  // The marker belongs to the built-in program; a program without room for the
  // block behind it is a build fault, never something to write out.
  if (marker == std::string::npos || marker + KosMarkerLength + KosBlockSize > image.size())
    throw std::logic_error("the KolibriOS program has no room for the machine state");
  std::size_t at = marker + KosMarkerLength;
  // Each replacement is as long as what it overwrites, so the image keeps its size and later
  // offsets hold.
  image.replace(at, MainMemorySize, reinterpret_cast<const char*>(MainMemory), MainMemorySize);
  at += MainMemorySize;
  image.replace(at, VideoMemorySize, reinterpret_cast<const char*>(VideoMemory), VideoMemorySize);
  at += VideoMemorySize;
  image.replace(at, sizeof Ports, reinterpret_cast<const char*>(Ports), sizeof Ports);
  at += sizeof Ports;
  // Only low bytes are stored; KosMain rebuilds its FlagTable from them at startup.
  for (uint16_t entry : FlagTable) image[at++] = static_cast<char>(entry & 0xFF);
  // Nine registers of four bytes lead from offset 82478 to the program counter at 82514.
  for (int32_t r : {RgA, RgB, RgC, RgD, RgE, RgH, RgL, RgF, RgSP}) Put32(image, at, static_cast<uint32_t>(r));
  Put32(image, at, RgPC);
  for (uint8_t m : {FlagMaskS, FlagMaskZ, FlagMask5, FlagMaskAc, FlagMask3, FlagMaskP, FlagMask1, FlagMaskC})
    Put32(image, at, m);
  Put32(image, at, static_cast<uint32_t>(settings.speed));
  Put32(image, at, static_cast<uint32_t>(settings.graphicMode));
  Put32(image, at, static_cast<uint32_t>(settings.sliderType));
  Put32(image, at, static_cast<uint32_t>(KosDelayWritten(settings)));
  return image;
}

std::string GenerateToKOS(const KosRunSettings& settings) {
  const std::string image = BuildKosImage(settings);
  uVOKFiles::WriteS(KosFileName, image);
  // The file is already written here, so a failed path lookup falls back to the bare name instead
  // of throwing.
  std::error_code ignored;
  const std::filesystem::path full = std::filesystem::absolute(KosFileName, ignored);
  return full.empty() ? std::string(KosFileName) : full.string();
}
