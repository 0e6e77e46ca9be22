// libFuzzer target: whatever file loads is run for a few frames with the
// BSAVE/BLOAD interception and the TTY log on, as a user would run it. No
// access may leave its array, and no frame may run away (the timeout of the
// run catches a frame that does).
#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "core/IoError.h"
#include "core/uHooks.h"
#include "core/uMachineSpeed.h"
#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "files/uBloadBsave.h"
#include "files/uLoadFromFile.h"
#include "files/uLog.h"
#include "files/uVOKFilesBuffer.h"

namespace {
constexpr int Frames = 8;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::UseTempProgramFolder();
  fuzz::SkipSyncs();
  fuzz::BootOnce();
  InstallFileTraps();
  TtyLogInit();
  ApplyFreqPerFrame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::WriteInput(data, size);
  fuzz::RestoreBooted();
  // A snapshot's state brings its own timing: each input starts from the default.
  FramesPerSecond = DefaultFramesPerSecond;
  FreqPerFrame = DefaultFreqPerFrame;
  ApplyFreqPerFrame();
  RamWaitsOn = 0;
  IntrBLBSEnabled = 1;
  TtyLogEnabled = true;
  BufferReset(2);
  try {
    if (!LoadFromFile(fuzz::InputPath())) return 0;
  } catch (const IoError&) {
    return 0;
  }
  for (int frame = 0; frame < Frames; ++frame) {
    try {
      // The file's own budget, up to four default frames: a huge one is no finding.
      RunCycles(std::min(CyclesPerFrame, 4 * DefaultFreqPerFrame));
    } catch (const IoError&) {
      // A failed BSAVE or log write is reported to the user; the machine goes on.
    }
    ++FrameCounter;
  }
  return 0;
}
