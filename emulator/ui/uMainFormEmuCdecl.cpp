/*
 * Gives a host program and the window's own menu one set of C functions for driving the emulator.
 * An export first asks HostCallAllowed and, when refused, does nothing or returns 0. Setters store
 * into shared globals and WindowSettings, while the file, reset, pause, paste and frame calls run
 * inside Command, which turns an exception into a report. Host keys and the window's queued keys
 * meet in FormKeyDown and FormKeyUp, where Paused decides whether a press goes to the debugger's
 * and paused keys or to the emulated keyboard. Paused and FormClosed are read again on each turn
 * of the waiting and stepping loops, because handling events can change them.
 */
#include "uMainFormEmuCdecl.h"
#include "vokemu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>

#include "core/uHostBoundary.h"
#include "core/uRunCycles.h"
#include "files/uLog.h"
#include "input/uKeyQueue.h"
#include "input/uNaturalTyping.h"
#include "machine/uFrameDriver.h"
#include "sound/uHostSound.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "input/uTypeText.h"
#include "core/uHooks.h"
#include "texts/uTextCatalogue.h"

#include <cstring>
#include "uCp1251.h"
#include "uDebugCommands.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "uSoundOutput.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"

namespace {
// Every command is a boundary of the general error report: a failure is shown
// and the window (and the host) goes on.
template <class F>
void Command(F&& f) {
  try {
    f();
  } catch (...) {
    // Whatever f throws stops here, so it does not unwind through the extern "C" functions into a
    // host. The caller is not told: it goes on after Command as if f had returned.
    ReportAtBoundary("command", std::current_exception());
  }
}

}  // namespace

void PasteClipboard(uint8_t mode) {
  QString text = QGuiApplication::clipboard()->text();
  // Host clipboards end lines with LF alone; the paste types CR as Enter.
  QString crlf;
  crlf.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    // The test looks at the source text, not at what was appended: "a\n\nb" becomes "a\r\n\r\nb",
    // and an existing "\r\n" stays as it is. The i == 0 case keeps a leading LF from reading
    // before the start.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf.append('\r');
    crlf.append(text[i]);
  }
  PasteText(ToCp1251(crlf, 0), mode);
}

extern "C" {

void MainFormEmuApplicationProcessMessages() {
  if (!HostCallAllowed("MainFormEmuApplicationProcessMessages", true)) return;
  // Handles what is pending and returns without waiting. Window handlers can run inside this call,
  // so pause and close states may differ after it.
  QCoreApplication::processEvents();
}

void Pause() {
  if (!HostCallAllowed("Pause", true)) return;
  // mPause gives the same command and returns at once; this call goes on to wait. If the command
  // leaves Paused at 0, there is no wait.
  Command(PauseCommand);
  // Held here until the machine runs again; a closed window can never resume it.
  while (Paused && !FormClosed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SetFPSscreen(uint8_t fps) {
  if (!HostCallAllowed("SetFPSscreen", false)) return;
  if (fps != 0) FramesPerSecond = fps;  // 0 frames a second cannot pace anything
}
uint8_t GetFPSscreen() {
  if (!HostCallAllowed("GetFPSscreen", false)) return 0;
  // Only the low byte fits the return type. Rates stored by SetFPSscreen are 1 to 255 and come
  // back whole.
  return static_cast<uint8_t>(FramesPerSecond & 0xFF);
}
uint8_t f_CloseForm() {
  // A refused call gives the same 0 as a window that is still open.
  if (!HostCallAllowed("f_CloseForm", false)) return 0;
  return FormClosed ? 1 : 0;
}
void SetFreq(int32_t cycles) {
  if (!HostCallAllowed("SetFreq", false)) return;
  // Zero and negative budgets are ignored and the one in force stays.
  if (cycles > 0) FreqPerFrame = cycles;
}
int32_t GetFreq() {
  if (!HostCallAllowed("GetFreq", false)) return 0;
  return FreqPerFrame;
}

void SetOpenOnClose(uint8_t flag) {
  if (!HostCallAllowed("SetOpenOnClose", false)) return;
  WindowSettings.OpenOnClose = flag != 0;
}
void SetSaveOnTimer(uint8_t flag) {
  if (!HostCallAllowed("SetSaveOnTimer", false)) return;
  WindowSettings.SaveOnTimer = flag != 0;
}
void SetSaveOnClose(uint8_t flag) {
  if (!HostCallAllowed("SetSaveOnClose", false)) return;
  WindowSettings.SaveOnClose = flag != 0;
}
void SetSaveOnPause(uint8_t flag) {
  if (!HostCallAllowed("SetSaveOnPause", false)) return;
  WindowSettings.SaveOnPause = flag != 0;
}
void SetDragAcceptFiles(uint8_t flag) {
  if (!HostCallAllowed("SetDragAcceptFiles", false)) return;
  WindowSettings.AcceptDrops = flag != 0;
}
void SetHaltOnCloseForm(uint8_t flag) {
  if (!HostCallAllowed("SetHaltOnCloseForm", false)) return;
  WindowSettings.HaltOnClose = flag != 0;
}
void SetKeyUp(uint8_t flag) {
  if (!HostCallAllowed("SetKeyUp", false)) return;
  WindowSettings.ForwardKeyUp = flag != 0;
}
void SetKeyDown(uint8_t flag) {
  if (!HostCallAllowed("SetKeyDown", false)) return;
  WindowSettings.ForwardKeyDown = flag != 0;
}
void SetMenu(uint8_t value) {
  if (!HostCallAllowed("SetMenu", false)) return;
  // Passed on without the != 0 of the flag setters; SetProcessQuickKeysMenu and SetToolBar do the
  // same.
  WindowSettings.ShowMenu = value;
}
void SetMainFromStayOnTop(uint8_t flag) {
  if (!HostCallAllowed("SetMainFromStayOnTop", false)) return;
  WindowSettings.StayOnTop = flag != 0;
}
void SetMainFromPos(int32_t left, int32_t top) {
  if (!HostCallAllowed("SetMainFromPos", false)) return;
  WindowSettings.WindowLeft = left;
  WindowSettings.WindowTop = top;
}
void SetProcessQuickKeysMenu(uint8_t value) {
  if (!HostCallAllowed("SetProcessQuickKeysMenu", false)) return;
  WindowSettings.QuickKeys = value;
}
void SetToolBar(uint8_t value) {
  if (!HostCallAllowed("SetToolBar", false)) return;
  WindowSettings.ToolBarEnabled = value;
}
void SetMainFromDrawScreen(uint8_t flag) {
  if (!HostCallAllowed("SetMainFromDrawScreen", false)) return;
  // Read directly by the frame loops below: with 0 the frames, sound and debugger step still run
  // and only the redraw is skipped.
  DrawScreen = flag != 0 ? 1 : 0;
}
void SetPause(uint8_t value) {
  if (!HostCallAllowed("SetPause", true)) return;
  setpause_(value != 0);
}
void RestorePause() {
  if (!HostCallAllowed("RestorePause", true)) return;
  Restorepause_();
}

void mOpen() {
  if (!HostCallAllowed("mOpen", true)) return;
  Command(OpenCommand);
}
void mReOpen() {
  if (!HostCallAllowed("mReOpen", true)) return;
  Command(ReOpenCommand);
}
void mQuickOpen() {
  if (!HostCallAllowed("mQuickOpen", true)) return;
  Command(QuickOpenCommand);
}
void mQuickSave() {
  if (!HostCallAllowed("mQuickSave", true)) return;
  Command(QuickSaveCommand);
}
void mSave() {
  if (!HostCallAllowed("mSave", true)) return;
  Command(SaveCommand);
}
void mFullResetCPU() {
  if (!HostCallAllowed("mFullResetCPU", true)) return;
  Command(FullResetCommand);
}
void mQuickResetCPU() {
  if (!HostCallAllowed("mQuickResetCPU", true)) return;
  Command(QuickResetCommand);
}
void mPause() {
  if (!HostCallAllowed("mPause", true)) return;
  Command(PauseCommand);
}
void mExit() {
  if (!HostCallAllowed("mExit", true)) return;
  // close() sends the window a close event, so its own closing steps apply. Without a window the
  // call does nothing.
  if (MainFormEmu) MainFormEmu->close();
}
void mPasteFromClipboard1() {
  if (!HostCallAllowed("mPasteFromClipboard1", true)) return;
  // The mode is all that separates the two pastes; the menu offers 1 as the one paced by time.
  Command([] { InPauseBracket([] { PasteClipboard(1); }); });
}
void mPasteFromClipboard2() {
  if (!HostCallAllowed("mPasteFromClipboard2", true)) return;
  Command([] { InPauseBracket([] { PasteClipboard(2); }); });
}
void mLog(uint8_t flag) {
  if (!HostCallAllowed("mLog", false)) return;
  TtyLogEnabled = flag != 0;
  // setChecked does not emit triggered, the signal the menu entry listens to, so ticking it here
  // does not call mLog again.
  if (MainFormEmu) MainFormEmu->MenuLog->setChecked(TtyLogEnabled);
}
void mAbout() {
  if (!HostCallAllowed("mAbout", true)) return;
  if (MainFormEmu) ShowInformation(MainFormEmu->windowTitle());
}

uint32_t VokStepFrames(uint32_t frames) {
  if (!HostCallAllowed("VokStepFrames", true)) return 0;
  // Kept outside the lambda so the count survives an exception: if the third frame throws, the
  // call returns 2.
  uint32_t done = 0;
  Command([&] {
    // What the window's frame tick does, the machine run included: a hosted
    // window does not run it by itself.
    // A debugger's stop ends the call after the frame it stopped in: the
    // frames after it would only stand still.
    bool stopped = false;
    // The frame that met the debugger's stop is counted: asked for 10 and stopped in the third,
    // the call returns 3.
    for (; done < frames && !FormClosed && !stopped; ++done) {
      FrameInputs inputs;
      // Read anew for each frame, since the events of the one before may have paused or resumed
      // the machine. A paused frame still counts in done.
      inputs.Run = Paused == 0;
      FrameOutputs outputs;
      StepFrame(inputs, outputs);
      stopped = outputs.Stop == FrameStop::Debugger;
      if (DrawScreen != 0) RedrawChangedPicture();
      HostSoundFrame();
      SoundOutputFrame();
      DebugAfterFrame();
      // Events come last, so a window closed by them is seen by the loop's test before another
      // frame starts.
      QCoreApplication::processEvents();
    }
  });
  return done;
}

uint8_t VokTypeText(const char* text) {
  if (!HostCallAllowed("VokTypeText", true) || !text) return 0;
  if (std::strlen(text) > PasteMaxLength) {  // the paste's limit: a typing that long is a mistake
    HookShowMessage(Text1251(TextId::PasteTooLong));
    return 0;
  }
  uint8_t typed = 0;
  Command([&] {
    // The typing calls the lambda to advance the machine by a frame. The result is 1 only if the
    // typing reports success and the window is still open; an exception leaves typed at 0.
    typed = TypeTextThroughFrames(text, [] {
      if (FormClosed) return;  // nothing runs: the typing gives up
      FrameInputs inputs;
      inputs.Run = Paused == 0;
      FrameOutputs outputs;
      StepFrame(inputs, outputs);
      if (DrawScreen != 0) RedrawChangedPicture();
      HostSoundFrame();
      SoundOutputFrame();
      DebugAfterFrame();
      QCoreApplication::processEvents();
    }) && !FormClosed ? 1 : 0;
  });
  return typed;
}

void MainFormEmuFormKeyDown(uint16_t key, uint8_t shift) {
  if (!HostCallAllowed("MainFormEmuFormKeyDown", true)) return;
  FormKeyDown(key, shift, false);
}

void MainFormEmuFormKeyUp(uint16_t key, uint8_t shift) {
  if (!HostCallAllowed("MainFormEmuFormKeyUp", true)) return;
  FormKeyUp(key, shift, false);
}
}

void FormKeyDown(uint16_t key, uint8_t shift, bool queued, uint8_t ch1251) {
  Command([key, shift, queued, ch1251] {
    // Delete and Pause are tested before Paused, so they work in both states, and their presses do
    // not reach the emulated keyboard.
    if (key == 0x2E || key == 0x13) {
      PauseCommand();
      return;
    }
    // While paused the debugger has first choice, and PausedKey gets only what it did not take.
    // While running, codes from 256 up are dropped: cut to a byte, 0x141 would press 0x41.
    if (Paused) {
      if (!DebugPausedKey(key, shift)) PausedKey(key, shift);
    } else if (key < 256) {
      if (queued)
        SendFrameKey({static_cast<uint8_t>(key), true, true, ch1251});
      else
        KeyDown(static_cast<uint8_t>(key));
    }
  });
}

void FormKeyUp(uint16_t key, uint8_t, bool queued) {
  if (Paused || key >= 256) return;
  // A release must take the same path as its press, so queued has to match the value given to
  // FormKeyDown. It carries no character, hence the 0.
  if (queued)
    SendFrameKey({static_cast<uint8_t>(key), false, true, 0});
  else
    KeyUp(static_cast<uint8_t>(key));
}
