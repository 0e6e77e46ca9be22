// libFuzzer target for BLOAD through the folder: any file in BloadBsave is
// loaded or refused through the ROM's error path; the ROM is resumed and
// BASIC runs on.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/IoError.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "io/uFileIo.h"

namespace {
constexpr uint16_t NameCell = 0xBE8C;
constexpr uint16_t OffsetCell = 0xBEAB;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseTempProgramFolder();
  fuzz::SkipSyncs();
  fuzz::BootOnce();
  InstallFileTraps();
  ApplyFreqPerFrame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RestoreBooted();
  // The name and the load offset come from the input too, as a guest sets them.
  const uint8_t name[6] = {'F', 'U', 'Z', 'Z', ' ', ' '};
  for (int i = 0; i < 6; ++i) MainMemory[NameCell + i] = name[i];
  MainMemory[OffsetCell] = size > 0 ? data[0] : 0;
  MainMemory[OffsetCell + 1] = size > 1 ? data[1] : 0;
  const size_t skip = size < 2 ? size : 2;
  ReplaceFile(BloadBsaveFileName(name), data + skip, size - skip, PathKind::ProgramOwn);
  IntrBLBSEnabled = 1;
  RgPC = TrapBload;
  try {
    CheckPcTraps();
    RunCycles(CyclesPerFrame);
  } catch (const IoError&) {
  }
  IntrBLBSEnabled = 0;
  return 0;
}
