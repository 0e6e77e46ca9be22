// Rewind: a ring of whole-machine states (uMachineState) taken every half
// second of emulated frames, 60 seconds deep, that the window steps back
// through while paused. Memory: RewindDepth states of about 88 KB, 10.6 MB in
// all, each buffer allocated at its first use and reused. Taking a state is
// one pass over those bytes every RewindEveryFrames frames.
#pragma once

#include <cstdint>

constexpr int RewindEveryFrames = 25;  // half a second at the default 50 frames a second
constexpr int RewindDepth = 120;       // 60 seconds

// After each frame the machine ran (FrameCounter has moved on): takes a state
// when its half second is over. A rewound machine that runs again drops the
// states after the one it went back to, so history goes on from there.
void RewindRecordFrame();

// One step further back (true), or false at the oldest state. The first step
// keeps the machine as it stands (the pause point) as the newest state, so
// stepping forward again comes back to exactly where it was.
bool RewindStepBack();
// One step forward again, towards the newest state.
bool RewindStepForward();

int RewindStates();     // kept now
int RewindPosition();   // steps back from the newest, 0 when not rewound
void ClearRewind();
