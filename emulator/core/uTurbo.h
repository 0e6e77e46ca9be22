// Turbo: the machine runs as fast as the host allows instead of at its frame
// rate. A plain switch that every part may read (the sound stays silent while
// it is on, since its pace no longer matches the host's audio clock).
#pragma once

#include <cstdint>

// 0: frames at the set rate; any other value: as many frames as the host can run.
extern uint8_t Turbo;

// One tick of turbo running: whole frames (FrameTick without drawing) until
// `budgetNs` nanoseconds of host time have passed, at least one. `beforeFrame`,
// when given, runs before each and ends the tick early by returning false (a
// breakpoint has stopped the machine). `frame`, when given, runs each frame
// instead of FrameTick (a front end's frame driver). Returns the number of
// frames run; the caller redraws once afterwards.
int RunTurboFrames(int64_t budgetNs, bool (*beforeFrame)() = nullptr, void (*frame)() = nullptr);
