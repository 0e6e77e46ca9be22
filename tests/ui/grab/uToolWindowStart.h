// The start the picture and measuring programs share: a stand-alone main window
// and the debugger's windows, with the automatic snapshots off, over a
// temporary program folder (VOKEMU_HOME). Call after the QApplication exists.
#pragma once

#include "api/uMain.h"
#include "core/uRunCycles.h"
#include "ui/uDebugCommands.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"

inline TMainFormEmu* StartToolWindow() {
  RunMode = 1;
  SetStandAloneOptions();
  SetOpenOnClose(0);
  SetSaveOnClose(0);
  SetSaveOnTimer(0);
  SetSaveOnPause(0);
  auto* form = new TMainFormEmu();
  CreateDebuggerWindows();
  form->show();
  return form;
}
