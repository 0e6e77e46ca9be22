#include "uDebugCommands.h"

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "uAsmView.h"
#include "uMainFormEmu.h"
#include "uMemoryView.h"
#include "uRegView.h"

namespace {
uint8_t LastPaused = 0;

void Resume() {
  if (Paused) setpause_(false);
}
}  // namespace

void CreateDebuggerWindows() {
  if (!MemoryViewForm) new TMemoryViewForm();
  if (!RegViewForm) new TRegViewForm();
  if (!AsmViewForm) new TAsmViewForm();
}

void RefreshDebugViews() {
  if (AsmViewForm && AsmViewForm->isVisible()) AsmViewForm->RefreshMarks(true);
  if (RegViewForm && RegViewForm->isVisible()) {
    RegViewForm->RefreshRegisterValues();
    // The timer counts this refresh as its own, so what a step changed stays
    // red until the machine moves on.
    RegViewLastInstrCounter = InstrCounter;
  }
  if (MemoryViewForm && MemoryViewForm->isVisible()) MemoryViewForm->RefreshMemoryView();
}

void DebugStep() {
  if (!Paused) return;
  StepInstruction();
  PassStopHere();  // a Continue from here runs the instruction it stands on
  RefreshDebugViews();
}

void DebugStepOver() {
  if (!Paused) return;
  if (PrepareStepOver())
    Resume();
  else
    DebugStep();
}

void DebugRunToCursor() {
  if (!AsmViewForm) return;
  const int address = AsmViewForm->SelectedAddress();
  if (address < 0) return;
  PrepareRunTo(static_cast<uint16_t>(address));
  Resume();
}

void DebugContinue() {
  PrepareContinue();
  Resume();
}

void DebugAfterFrame() {
  if (DebugStopped) {
    DebugStopped = 0;
    if (!Paused) setpause_(true);
    RefreshDebugViews();
  } else if (Paused != LastPaused && AsmViewForm && AsmViewForm->isVisible()) {
    AsmViewForm->RefreshMarks(Paused != 0);  // the row of RgPC comes or goes
  }
  LastPaused = Paused;
}

bool DebugPausedKey(uint16_t key, uint8_t shift) {
  if (shift != 0) return false;
  if (key == 0x76) {  // F7
    DebugStep();
    return true;
  }
  if (key == 0x77) {  // F8
    DebugStepOver();
    return true;
  }
  return false;
}
