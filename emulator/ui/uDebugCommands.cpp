#include "uDebugCommands.h"

#include <QAction>
#include <QFileDialog>
#include <QPointer>
#include <cstdint>
#include <iterator>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugLines.h"
#include "files/uLoadFromFile.h"
#include "debug/uDebugSymbols.h"
#include "debug/uWatch.h"
#include "uAsmRun.h"
#include "uFileCommands.h"
#include "uAsmView.h"
#include "uBreakpointsView.h"
#include "uTraceViews.h"
#include "uMainFormEmu.h"
#include "uMemoryView.h"
#include "uRegView.h"
#include "uToolWindows.h"


namespace {
uint8_t LastPaused = 0;
uint32_t SeenReplaced = 0;
uint32_t SeenLoaded = 0;
uint32_t SeenSymbols = 0;
uint32_t SymbolsLoadedWith = 0;  // FilesLoadedCount when the labels came
bool Watching = false;  // the counters above were read once
uint32_t BreakpointsKeptWith = UINT32_MAX;  // FilesLoadedCount of a rebuild that keeps them

constexpr uint16_t KeyF2 = 0x71, KeyF4 = 0x73, KeyF5 = 0x74, KeyF7 = 0x76, KeyF8 = 0x77;
constexpr uint16_t KeyG = 0x47;
constexpr uint8_t ShiftBit = 0x01, CtrlBit = 0x04;

void Resume() {
  if (Paused) setpause_(false);
}

void ShowDebugInfo(const QString& text) {
  if (AsmViewForm) AsmViewForm->ShowInfo(text);
}

bool AsmViewShown() { return AsmViewForm && AsmViewForm->isVisible(); }

// The listing is a snapshot; at a stop it is made again when the program counter
// left the listed stream or the code around it changed (not for data elsewhere,
// which changes all the time).
constexpr int StaleCheckRows = 64;
void RelistIfStale() {
  if (!AsmViewForm || AsmListingCount == 0) return;
  if (AsmRowStartingAt(RgPC) < 0 || AsmListingStaleNear(RgPC, StaleCheckRows)) AsmViewForm->Relist();
}

// Called every frame: the actions are looked at only when the pause or a
// window's visibility changed since the last look, or when forced (the Tools
// menu opening).
void UpdateDebugCommands(bool force) {
  if (!MainFormEmu) return;
  const bool paused = Paused != 0;
  const struct {
    const QWidget* window;
    QAction* action;  // ticked while the window is shown
  } views[] = {{AsmViewForm, MainFormEmu->MenuAssembler},    {RegViewForm, MainFormEmu->MenuRegistersAndFlags},
               {MemoryViewForm, MainFormEmu->MenuMemory},    {BreakpointsForm, MainFormEmu->MenuBreakpoints},
               {StackViewForm, MainFormEmu->MenuStack},      {TraceForm, MainFormEmu->MenuTrace}};
  unsigned key = paused ? 1u : 0u;
  for (unsigned i = 0; i < std::size(views); ++i)
    if (views[i].window && views[i].window->isVisible()) key |= 2u << i;
  static QPointer<QObject> lookedAtForm;  // null again once that window is gone
  static unsigned lookedAtKey = 0;
  if (!force && lookedAtForm == MainFormEmu && lookedAtKey == key) return;
  lookedAtForm = MainFormEmu;
  lookedAtKey = key;
  for (QAction* a : {MainFormEmu->MenuStep, MainFormEmu->MenuStepOver, MainFormEmu->MenuStepOut,
                     MainFormEmu->MenuRunToCursor, MainFormEmu->MenuContinue}) {
    if (a) a->setEnabled(paused);
  }
  for (unsigned i = 0; i < std::size(views); ++i) {
    if (!views[i].action) continue;
    views[i].action->setCheckable(true);
    views[i].action->setChecked((key & (2u << i)) != 0);
  }
}

// A load or reset replaced the machine: every open view shows the new one, and a
// new program drops the breakpoints set in the old.
void FollowReplacedMachine() {
  if (FilesLoadedCount != SeenLoaded) {
    SeenLoaded = FilesLoadedCount;
    // Labels belong to the program they came with.
    if (SymbolsLoadedWith != FilesLoadedCount) {
      if (!DebugSymbols.empty()) ClearDebugSymbols();
      if (!DebugLines.Ranges.empty()) ClearDebugLines();
    }
    // A rebuild (Assemble and run) keeps them: KeepBreakpointsForRebuild moved them.
    if (BreakpointsKeptWith != FilesLoadedCount && (BreakpointCount > 0 || TempStopAddress >= 0 || StepOutSP >= 0)) {
      ClearBreakpoints();
      ShowDebugInfo("Breakpoints cleared: another file was loaded");
      RefreshBreakpointsView();
    }
    DebuggerStopActive = false;
  }
  if (AsmViewForm && AsmListingCount > 0) AsmViewForm->Relist();
  RefreshDebugViews();
  if (AsmViewForm) AsmViewForm->ScrollToPc();
}
}  // namespace

void CreateDebuggerWindows() {
  if (!MemoryViewForm) new TMemoryViewForm();
  if (!RegViewForm) new TRegViewForm();
  if (!AsmViewForm) new TAsmViewForm();
}

void CloseDebuggerWindows() {
  if (BreakpointsForm) BreakpointsForm->hide();
  if (StackViewForm) StackViewForm->hide();
  if (TraceForm) TraceForm->hide();
  if (AsmViewForm) AsmViewForm->hide();
  if (RegViewForm) RegViewForm->hide();
  if (MemoryViewForm) MemoryViewForm->hide();
}

void RefreshDebugViews() {
  if (AsmViewShown()) {
    if (Paused) RelistIfStale();
    AsmViewForm->RefreshMarks(true);
  }
  if (RegViewForm && RegViewForm->isVisible()) {
    RegViewForm->RefreshRegisterValues();
    // The timer counts this refresh as its own, so what a step changed stays
    // red until the machine moves on.
    RegViewLastInstrCounter = InstrCounter;
  }
  if (MemoryViewForm && MemoryViewForm->isVisible()) MemoryViewForm->RefreshMemoryView();
  RefreshTraceViews(Paused != 0);
}

void DebugStep() {
  if (!Paused) return;
  StepInstruction();
  PassStopHere();  // a Continue from here runs the instruction it stands on
  DebuggerStopActive = true;
  RefreshDebugViews();
}

void DebugStepOver() {
  if (!Paused) return;
  if (PrepareStepOver()) {
    if (RegViewForm) RegViewForm->KeepStopValues();
    Resume();
  } else {
    DebugStep();
  }
}

void DebugStepOut() {
  if (!Paused) return;
  PrepareStepOut();
  if (RegViewForm) RegViewForm->KeepStopValues();
  Resume();
}

void DebugRunToCursor() {
  if (!AsmViewForm || !Paused) return;
  const int address = AsmViewForm->SelectedAddress();
  if (address < 0) return;
  PrepareRunTo(static_cast<uint16_t>(address));
  if (RegViewForm) RegViewForm->KeepStopValues();
  Resume();
}

void DebugContinue() {
  if (!Paused) return;
  PrepareContinue();
  if (RegViewForm) RegViewForm->KeepStopValues();
  Resume();
}

void DebugAfterFrame() {
  if (!Watching) {
    Watching = true;
    SeenReplaced = MachineReplacedCount;
    SeenLoaded = FilesLoadedCount;
    SeenSymbols = DebugSymbolsGeneration;
    SymbolsLoadedWith = FilesLoadedCount;
  }
  if (DebugSymbolsGeneration != SeenSymbols) {
    SeenSymbols = DebugSymbolsGeneration;
    SymbolsLoadedWith = FilesLoadedCount;
    if (AsmViewForm) AsmViewForm->LabelsChanged();
  }
  if (MachineReplacedCount != SeenReplaced) {
    SeenReplaced = MachineReplacedCount;
    FollowReplacedMachine();
    if (DebugSymbolsGeneration != SeenSymbols) {  // dropped with the old program
      SeenSymbols = DebugSymbolsGeneration;
      if (AsmViewForm) AsmViewForm->LabelsChanged();
    }
  }
  if (DebugStopped) {
    DebugStopped = 0;
    if (!Paused) setpause_(true);
    DebuggerStopActive = true;
    if (RegViewForm) RegViewForm->EndStopValues();
    RefreshDebugViews();
    ShowDebugInfo(StopReason.empty() ? QString("Stopped at %1").arg(RgPC, 4, 16, QChar('0')).toUpper()
                                     : QString::fromStdString(StopReason));
    RefreshBreakpointsView();  // the hit counts
  } else if (Paused != LastPaused && AsmViewShown()) {
    AsmViewForm->RefreshMarks(Paused != 0);  // the row of RgPC comes or goes
  }
  if (!Paused) DebuggerStopActive = false;
  if (!Paused) RefreshTraceViews(false);
  UpdateDebugCommands(false);
  LastPaused = Paused;
}

bool DebugKey(uint16_t key, uint8_t shift) {
  if (!Paused) return false;
  if (shift == 0) {
    switch (key) {
      case KeyF7: DebugStep(); return true;
      case KeyF8: DebugStepOver(); return true;
      case KeyF5: DebugContinue(); return true;
      case KeyF4: DebugRunToCursor(); return true;
      case KeyF2:
        if (!AsmViewShown()) return false;
        AsmViewForm->ToggleBreakpointOnSelectedRow();
        return true;
      default: break;
    }
    if (DebuggerStopActive && key >= 0x30 && key <= 0x39) {
      ShowDebugInfo("Digit keys open no snapshot at a debugger stop (pause with Del to use them)");
      return true;
    }
  }
  if (shift == ShiftBit && key == KeyF8) {
    DebugStepOut();
    return true;
  }
  if (shift == CtrlBit && key == KeyG) {
    if (!AsmViewForm) return false;
    if (!AsmViewShown()) SetAsmView(1);
    AsmViewForm->GoToAddressCommand();
    return true;
  }
  return false;
}

void UpdateDebugMenu() { UpdateDebugCommands(true); }

void KeepBreakpointsForRebuild() {
  BreakpointsKeptWith = FilesLoadedCount;
  const int lost = ReResolveBreakpoints();
  RefreshBreakpointsView();
  if (lost > 0) ShowDebugInfo(QString("%1 breakpoint(s) dropped: their label or line is gone").arg(lost));
}

bool LoadLabelsFrom(const QString& path) {
  std::string error;
  std::vector<DebugSymbol> labels;
  if (!ReadDebugLabels(NativePath(path), labels, error) || labels.empty()) {
    if (error.empty()) error = NativePath(path) + ": no labels in it";
    ShowUserMessage(QString::fromStdString(error), MessageKind::Warning);
    return false;
  }
  const size_t count = labels.size();
  SetDebugSymbols(std::move(labels));
  // Shown at once, not at the next frame: the labels are of the program in memory now.
  SeenSymbols = DebugSymbolsGeneration;
  SymbolsLoadedWith = FilesLoadedCount;
  if (AsmViewForm) AsmViewForm->LabelsChanged();
  ShowDebugInfo(QString("%1 labels from %2").arg(count).arg(path));
  return true;
}

void LoadLabelsCommand() {
  const QString path = QFileDialog::getOpenFileName(
      MainFormEmu, "Load labels", QString(),
      "Listings, symbol files and debug information (*.asm *.sym *.txt *.lst *.json);;All files (*)");
  if (!path.isEmpty()) LoadLabelsFrom(path);
}
