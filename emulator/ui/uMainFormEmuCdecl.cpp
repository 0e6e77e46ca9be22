#include "uMainFormEmuCdecl.h"
#include "vokemu.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>

#include "core/uRunCycles.h"
#include "files/uLog.h"
#include "input/uKeyQueue.h"
#include "input/uKeyboard.h"
#include "input/uPaste.h"
#include "uCp1251.h"
#include "uDebugCommands.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "uWindowSettings.h"

namespace {
// Every command is a boundary of the general error report: a failure is shown
// and the window goes on.
template <class F>
void Command(F&& f) {
  WithErrorReport(std::forward<F>(f));
}

}  // namespace

void PasteClipboard(uint8_t mode) {
  QString text = QGuiApplication::clipboard()->text();
  // Host clipboards end lines with LF alone; the paste types CR as Enter.
  QString crlf;
  crlf.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) crlf.append('\r');
    crlf.append(text[i]);
  }
  PasteText(ToCp1251(crlf, 0), mode);
}

extern "C" {

void MainFormEmuApplicationProcessMessages() { QCoreApplication::processEvents(); }

void Pause() {
  Command(PauseCommand);
  // Held here until the machine runs again; a closed window can never resume it.
  while (Paused && !FormClosed) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SetFPSscreen(uint8_t fps) {
  if (fps != 0) FramesPerSecond = fps;  // 0 frames a second cannot pace anything
}
uint8_t GetFPSscreen() { return static_cast<uint8_t>(FramesPerSecond & 0xFF); }
uint8_t f_CloseForm() { return FormClosed ? 1 : 0; }
void SetFreq(int32_t cycles) {
  if (cycles > 0) FreqPerFrame = cycles;
}
int32_t GetFreq() { return FreqPerFrame; }

void SetOpenOnClose(uint8_t flag) { WindowSettings.OpenOnClose = flag != 0; }
void SetSaveOnTimer(uint8_t flag) { WindowSettings.SaveOnTimer = flag != 0; }
void SetSaveOnClose(uint8_t flag) { WindowSettings.SaveOnClose = flag != 0; }
void SetSaveOnPause(uint8_t flag) { WindowSettings.SaveOnPause = flag != 0; }
void SetDragAcceptFiles(uint8_t flag) { WindowSettings.AcceptDrops = flag != 0; }
void SetHaltOnCloseForm(uint8_t flag) { WindowSettings.HaltOnClose = flag != 0; }
void SetKeyUp(uint8_t flag) { WindowSettings.ForwardKeyUp = flag != 0; }
void SetKeyDown(uint8_t flag) { WindowSettings.ForwardKeyDown = flag != 0; }
void SetMenu(uint8_t value) { WindowSettings.ShowMenu = value; }
void SetMainFromStayOnTop(uint8_t flag) { WindowSettings.StayOnTop = flag != 0; }
void SetMainFromPos(int32_t left, int32_t top) {
  WindowSettings.WindowLeft = left;
  WindowSettings.WindowTop = top;
}
void SetProcessQuickKeysMenu(uint8_t value) { WindowSettings.QuickKeys = value; }
void SetToolBar(uint8_t value) { WindowSettings.ToolBarEnabled = value; }
void SetMainFromDrawScreen(uint8_t flag) { DrawScreen = flag != 0 ? 1 : 0; }
void SetPause(uint8_t value) { setpause_(value != 0); }
void RestorePause() { Restorepause_(); }

void mOpen() { Command(OpenCommand); }
void mReOpen() { Command(ReOpenCommand); }
void mQuickOpen() { Command(QuickOpenCommand); }
void mQuickSave() { Command(QuickSaveCommand); }
void mSave() { Command(SaveCommand); }
void mFullResetCPU() { Command(FullResetCommand); }
void mQuickResetCPU() { Command(QuickResetCommand); }
void mPause() { Command(PauseCommand); }
void mExit() {
  if (MainFormEmu) MainFormEmu->close();
}
void mPasteFromClipboard1() {
  Command([] { InPauseBracket([] { PasteClipboard(1); }); });
}
void mPasteFromClipboard2() {
  Command([] { InPauseBracket([] { PasteClipboard(2); }); });
}
void mLog(uint8_t flag) {
  TtyLogEnabled = flag != 0;
  if (MainFormEmu) MainFormEmu->MenuLog->setChecked(TtyLogEnabled);
}
void mAbout() {
  if (MainFormEmu) ShowInformation(MainFormEmu->windowTitle());
}

void MainFormEmuFormKeyDown(uint16_t key, uint8_t shift) {
  Command([key, shift] {
    if (key == 0x2E || key == 0x13) {
      PauseCommand();
      return;
    }
    if (Paused) {
      if (!DebugPausedKey(key, shift)) PausedKey(key, shift);
    } else {
      if (key < 256) QueueKeyDown(static_cast<uint8_t>(key));
    }
  });
}

void MainFormEmuFormKeyUp(uint16_t key, uint8_t) {
  if (!Paused && key < 256) QueueKeyUp(static_cast<uint8_t>(key));
}
}
