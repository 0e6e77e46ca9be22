#include "uFrameDriver.h"

#include "core/uHooks.h"
#include "core/uI8080.h"
#include "machine/uPasteSession.h"
#include "machine/uRewind.h"
#include "input/uPaste.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uNaturalTyping.h"
#include "input/uTypeText.h"
#include "tape/uTapeDeck.h"
#include "video/uScreen.h"
#include "sound/uAudioRenderer.h"

#include <vector>

namespace {

std::vector<int16_t> FrameSamples;  // the last frame's sound, for FrameOutputs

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

// The frame's keys: the scripted ones straight to the matrix, then the host's,
// then the next character of a scripted text.
void ApplyKeys(const FrameInputs& in) {
  for (size_t i = 0; i < in.DirectKeyCount; ++i) {
    if (in.DirectKeys[i].Down)
      KeyDown(in.DirectKeys[i].Key);
    else
      KeyUp(in.DirectKeys[i].Key);
  }
  SendFrameKeys(in.Keys, in.KeyCount);
  TypeTextStep();
}

}  // namespace

void SendFrameKeys(const FrameKeyEvent* keys, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const FrameKeyEvent& e = keys[i];
    if (e.Typed && e.Down)
      TypeKeyDown(e.Key, e.Char);
    else if (e.Typed)
      TypeKeyUp(e.Key);
    else if (e.Down)
      QueueKeyDown(e.Key);
    else
      QueueKeyUp(e.Key);
  }
}

void SendTapeCommand(FrameTape command) {
  switch (command) {
    case FrameTape::None: return;
    case FrameTape::Play: TapePlay(); return;
    case FrameTape::Stop: TapeStop(); return;
    case FrameTape::Rewind: TapeRewind(); return;
    case FrameTape::Record: TapeRecord(); return;
  }
}

void StepFrame(const FrameInputs& in, FrameOutputs& out) {
  out = FrameOutputs{};
  SendTapeCommand(in.Tape);
  if (in.Paste && !StartPasteSession(*in.Paste)) {
    out.PasteRefused = true;  // a frame that asks for a paste runs nothing else
    out.Pasting = ActivePaste.Active;
    return;
  }
  if (ActivePaste.Active) {
    FrameSamples.clear();
    StepPasteSession(in.PasteMore, in.PasteUser, in.Sound, FrameSamples);
    if (in.Sound) {
      out.Samples = FrameSamples.data();
      out.SampleCount = FrameSamples.size();
    }
    out.Pasted = true;
    out.Pasting = ActivePaste.Active;
    out.PastedCount = ActivePaste.Next;
    return;
  }
  ApplyKeys(in);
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
  if (in.Sound) {
    FrameSamples.clear();
    RenderSpeakerFrame(*in.Sound, FrameSamples);
    out.Samples = FrameSamples.data();
    out.SampleCount = FrameSamples.size();
  }
  out.PrintedCount = RomOutputCount;
  if (in.ShowMessages) out.MessagesShown = static_cast<uint32_t>(ShowDeferredMessages());
}

void StepFrameQuiet(const FrameInputs& in) {
  ApplyKeys(in);
  RunBudget(in.Run);
  PumpKeyQueue();
}

bool TypeTextThroughFrames(const std::string& text, void (*runFrame)()) {
  BeginTypeText(text);
  size_t lastNext = 0;
  int stalled = 0;
  for (int quiet = 0; quiet < TypeTextQuietFrames;) {
    const bool typing = TypeTextPending();
    const uint64_t printed = RomOutputCount;
    runFrame();
    quiet = !typing && RomOutputCount == printed ? quiet + 1 : 0;
    if (!typing) continue;
    if (TypeTextPosition() != lastNext) {
      lastNext = TypeTextPosition();
      stalled = 0;
    } else if (++stalled >= TypeTextStallFrames) {
      CancelTypeText();
      return false;
    }
  }
  return true;
}
