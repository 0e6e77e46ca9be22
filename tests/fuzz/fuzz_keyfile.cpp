// libFuzzer target for the key file: any file is taken whole or refused with
// the default tables kept; every key then maps to some matrix code or none.
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "core/IoError.h"
#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "input/uKeyboard.h"

namespace {
uint16_t DefaultLatin[256], DefaultCyrillic[256];
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseTempProgramFolder();
  fuzz::SkipSyncs();
  SetDefaultKeyTables();
  std::memcpy(DefaultLatin, LatinKeyTable, sizeof DefaultLatin);
  std::memcpy(DefaultCyrillic, CyrillicKeyTable, sizeof DefaultCyrillic);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReplaceFile(KeyFilePath(), data, size, PathKind::ProgramOwn);
  bool refused = false;
  try {
    LoadKeyTables();
  } catch (const IoError&) {
    refused = true;
  }
  if (refused && (std::memcmp(LatinKeyTable, DefaultLatin, sizeof DefaultLatin) != 0 ||
                  std::memcmp(CyrillicKeyTable, DefaultCyrillic, sizeof DefaultCyrillic) != 0))
    __builtin_trap();  // a refused file changed the tables
  volatile uint16_t sink = 0;
  for (int key = 0; key < 256; ++key) sink = sink + MatrixCodeForKey(static_cast<uint8_t>(key));
  return 0;
}
