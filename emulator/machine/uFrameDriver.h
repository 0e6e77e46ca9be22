// The one frame driver: what every front end (the window, the headless runner,
// the library's VokStepFrames, the web page) does to move the machine on by one
// frame, in one order. A front end reads its input into FrameInputs, calls
// StepFrame, and renders what FrameOutputs says; it runs no cycles itself.
//
// Order of a frame: the deck's command; a paste started or going on types its
// characters, and the frame ends there; the key events reach the key queue, and a scripted text
// hands on its next character when the queue has taken the last; the budget runs (when
// the machine runs); the tape deck stops a tape the ROM no longer reads; the
// frame is counted; the rewind takes its state (when asked); the key queue
// passes on what is due; the picture is drawn (when asked); the sound is
// rendered (when asked); the messages that traps deferred during the frame are
// shown.
//
// All of the driver's own state is in the machine's globals today. When the
// library grows a handle for several machines, StepFrame takes that handle as
// its first argument; the inputs and outputs stay as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct AudioRenderer;

// The cassette deck's buttons.
enum class FrameTape : uint8_t { None, Play, Stop, Rewind, Record };

// A host key (Windows virtual-key code) going down or up. A key of the host's
// keyboard comes Typed, with the character it produced (Windows-1251, 0 for
// none): natural typing, when on, types that character whatever the layout
// (uNaturalTyping). Pad buttons and key scripts are not Typed: they go by
// position.
struct FrameKeyEvent {
  uint8_t Key = 0;
  bool Down = false;
  bool Typed = false;
  uint8_t Char = 0;
};

struct FrameInputs {
  // Host key events since the last frame, in order, through the key queue
  // (which holds each key long enough for the ROM's scan).
  const FrameKeyEvent* Keys = nullptr;
  size_t KeyCount = 0;
  // Host keys straight to the matrix (key scripts), before the queued ones.
  const FrameKeyEvent* DirectKeys = nullptr;
  size_t DirectKeyCount = 0;
  // Run the frame's budget; false (paused, or a hosted window that does not
  // run by itself) counts the frame without running the machine.
  bool Run = true;
  // Take the rewind's state after the frame (the window's history).
  bool RecordRewind = false;
  // Draw the picture into ScreenBitmap after the frame (only what changed).
  bool DrawPicture = false;
  // Show the messages traps deferred during the frame (through the message hook).
  bool ShowMessages = true;
  // Render the frame's speaker changes into samples through the front end's
  // renderer (at its rate, started by it); FrameOutputs::Samples has them.
  AudioRenderer* Sound = nullptr;
  // A command for the cassette deck, before the frame.
  FrameTape Tape = FrameTape::None;
  // Starts a paste of this Windows-1251 text before the frame (a paste in
  // progress is replaced; see machine/uPasteSession.h).
  const std::string* Paste = nullptr;
  // While a paste is active a frame types its characters instead of running
  // the budget (its keys are not taken, the frame is not counted): as many as
  // PasteMore(PasteUser) allows, one when it is null.
  bool (*PasteMore)(void* user) = nullptr;
  void* PasteUser = nullptr;
};

// Why a frame's budget ended before its cycles were all run.
enum class FrameStop : uint8_t {
  None,       // the budget ran out, or the frame did not run
  Debugger,   // a breakpoint or watchpoint stopped the machine
};

struct FrameOutputs {
  bool Ran = false;             // the budget was run
  bool PictureDrawn = false;    // ScreenBitmap holds this frame's picture
  bool TapeStopped = false;     // the deck stopped the tape after the frame
  uint32_t SpeakerEvents = 0;   // level changes waiting for the sound output
  uint32_t MessagesShown = 0;   // deferred messages shown after the frame
  uint64_t PrintedCount = 0;    // characters the ROM has printed so far
  FrameStop Stop = FrameStop::None;
  // The frame's sound, mono, when the inputs named a renderer: valid until the
  // next frame.
  const int16_t* Samples = nullptr;
  size_t SampleCount = 0;
  bool Pasted = false;          // the frame typed the paste's characters
  bool Pasting = false;         // a paste is still to be typed
  bool PasteRefused = false;    // the text asked for was too long (its message shown)
  uint32_t PastedCount = 0;     // characters of the paste typed so far
};

void StepFrame(const FrameInputs& inputs, FrameOutputs& outputs);

// Host key events that come between frames, as a window's key handlers get
// them: the path of FrameInputs::Keys (typed keys by natural typing, the rest
// by position, all through the key queue), taken at once.
void SendFrameKeys(const FrameKeyEvent* keys, size_t count);
inline void SendFrameKey(const FrameKeyEvent& key) { SendFrameKeys(&key, 1); }

// A deck command between frames (a page's buttons): FrameInputs::Tape at once.
void SendTapeCommand(FrameTape command);

// The budget of one frame alone (turbo's frames, which add no rewind states
// and no picture of their own): StepFrame with the keys, the key queue, the
// tape deck and the frame count, nothing else.
void StepFrameQuiet(const FrameInputs& inputs);

// Runs frames through `runFrame` (a front end's frame, which calls StepFrame)
// while a Windows-1251 text is typed (see uTypeText: each character once the
// ROM has taken the one before): true when all was typed.
bool TypeTextThroughFrames(const std::string& text1251, void (*runFrame)());
