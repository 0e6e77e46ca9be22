#include "uFrameDriver.h"

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "core/uSpeaker.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "tape/uTapeDeck.h"
#include "video/uScreen.h"

namespace {

// Runs the budget (when asked) and keeps the deck and the frame count; true
// when a debugger's stop ended the budget early.
bool RunBudget(bool run) {
  if (!run) {
    ++FrameCounter;
    return false;
  }
  RunCycles(CyclesPerFrame);
  // A stop leaves the rest of the budget owed: the accumulator below zero.
  const bool stopped = CycleAccumulator < 0;
  TapeDeckIdle(RgPC);
  ++FrameCounter;
  return stopped;
}

}  // namespace

void StepFrame(const FrameInputs& in, FrameOutputs& out) {
  out = FrameOutputs{};
  for (size_t i = 0; i < in.DirectKeyCount; ++i) {
    if (in.DirectKeys[i].Down)
      KeyDown(in.DirectKeys[i].Key);
    else
      KeyUp(in.DirectKeys[i].Key);
  }
  for (size_t i = 0; i < in.KeyCount; ++i) {
    if (in.Keys[i].Down)
      QueueKeyDown(in.Keys[i].Key);
    else
      QueueKeyUp(in.Keys[i].Key);
  }
  const bool wasPlaying = TapePlaying != 0;
  out.Ran = in.Run;
  if (RunBudget(in.Run)) out.Stop = FrameStop::Debugger;
  out.TapeStopped = wasPlaying && TapePlaying == 0;
  if (in.RecordRewind && in.Run) RewindRecordFrame();
  PumpKeyQueue();
  if (in.DrawPicture) {
    UpdatePicture();
    out.PictureDrawn = true;
  }
  out.SpeakerEvents = SpeakerEventCount;
  out.PrintedCount = RomOutputCount;
  if (in.ShowMessages) out.MessagesShown = static_cast<uint32_t>(ShowDeferredMessages());
}

void StepFrameQuiet(bool run) {
  RunBudget(run);
  PumpKeyQueue();
}
