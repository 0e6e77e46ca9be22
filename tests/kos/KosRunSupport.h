// What the KolibriOS program's run tests share: running a program generated
// from the core's present state, the same blocks on the desktop core, and the
// comparisons of machine state and picture.
#pragma once

#include <cstdint>
#include <vector>

#include "KosHarness.h"
#include "kos/uGenerateToKOS.h"

namespace kostest {

constexpr uint32_t EventRedraw = 1, EventKey = 2, EventButton = 3;

// Generates the program from the core as it is now and runs it until the
// given pass would begin (one block per pass for slider types 0, 1 and 3).
RunResult RunFromCore(const KosRunSettings& settings, int passes, const std::vector<ScriptEvent>& script,
                      RunOptions options = {});

// The desktop with the same keys at the same block boundaries: for each block,
// the key events of its pass, then the block, its cycles counted from zero.
void RunCoreBlocks(int blocks, int32_t speed, const std::vector<ScriptEvent>& script);

struct BlockState {
  std::vector<uint8_t> main, video, ports;
  uint32_t regs[9];  // A B C D E H L F SP
  uint32_t pc;
};
BlockState FromRun(const RunResult& r);  // the program's block after its run
BlockState FromCore();

void ExpectSameMachine(const BlockState& program, const BlockState& core);

// The desktop renderer's picture of the core's video memory against the
// program's window, each desktop pixel scaled to scaleX x scaleY.
void ExpectDesktopPicture(const RunResult& r, int scaleX, int scaleY);

}  // namespace kostest
