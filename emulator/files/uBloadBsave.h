// BSAVE and BLOAD through a folder instead of tape.
#pragma once

#include <cstdint>
#include <string>

// What the interception did in the current frame of emulated time: each frame
// allows a few interceptions and a bounded number of resume instructions;
// a trap hit past that is declined and the ROM's own routine runs.
struct InterceptionWork {
  uint64_t Frame = ~0ull;
  uint64_t ResumeInstructions = 0;
  int Hits = 0;
  int Declined = 0;
};
const InterceptionWork& InterceptionWorkThisFrame();

void InterceptBsave();
void InterceptBload();
std::string BloadBsaveFileName(const uint8_t name[6]);

// Installs the tape interception and the TTY log into the processor traps.
void InstallFileTraps();
