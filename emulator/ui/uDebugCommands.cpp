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
#include "debug/uLineStep.h"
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
#include "uSourceView.h"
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

// Instructions of a line step run between two frames of the window; a line
// that loops (waiting for a key, say) goes on at the next frame, so the
// window stays alive and Continue or Pause ends the step.
constexpr uint32_t LineStepSlice = 20000;
bool LineStepSliced = false;  // the step goes on at the next frame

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
               {StackViewForm, MainFormEmu->MenuStack},      {TraceForm, MainFormEmu->MenuTrace},
               {SourceViewForm, MainFormEmu->MenuSource}};
  unsigned key = paused ? 1u : 0u;
  for (unsigned i = 0; i < std::size(views); ++i)
    if (views[i].window && views[i].window->isVisible()) key |= 2u << i;
  static QPointer<QObject> lookedAtForm;  // null again once that window is gone
  static unsigned lookedAtKey = 0;
  if (!force && lookedAtForm == MainFormEmu && lookedAtKey == key) return;
  lookedAtForm = MainFormEmu;
  lookedAtKey = key;
  for (QAction* a : {MainFormEmu->MenuStep, MainFormEmu->MenuStepOver, MainFormEmu->MenuStepOut,
                     MainFormEmu->MenuStepLine, MainFormEmu->MenuStepOverLine, MainFormEmu->MenuRunToCursor,
                     MainFormEmu->MenuContinue}) {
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
      ShowDebugInfo(TMainFormEmu::tr("Breakpoints cleared: another file was loaded"));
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
  if (SourceViewForm) SourceViewForm->hide();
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
  RefreshSourceView();
}

namespace {
void SayLineStep(const QString& text) {
  ShowDebugInfo(text);
  if (SourceViewForm) SourceViewForm->ShowInfo(text);
}

// Runs the line step on until it ends, needs the machine running for a call,
// or has used this frame's slice.
void GoOnWithLineStep() {
  LineStepSliced = false;
  switch (RunLineStep(LineStepSlice)) {
    case LineStepResult::RunCall:
      if (RegViewForm) RegViewForm->KeepStopValues();
      Resume();
      return;
    case LineStepResult::Running:
      LineStepSliced = true;
      SayLineStep(TMainFormEmu::tr("Stepping a line: the program is still on it (Continue or Pause ends the step)"));
      return;
    case LineStepResult::Breakpoint:
      SayLineStep(TMainFormEmu::tr("Breakpoint at %1").arg(RgPC, 4, 16, QChar('0')).toUpper());
      break;
    case LineStepResult::LeftSource:
      SayLineStep(TMainFormEmu::tr("The routine returned to code without source lines"));
      break;
    case LineStepResult::NewLine:
      SayLineStep(QString());
      break;
  }
  PassStopHere();
  DebuggerStopActive = true;
  RefreshDebugViews();
}
}  // namespace

void DebugLineStep(bool over) {
  if (!Paused) return;
  EndLineStep();
  if (!BeginLineStep(over)) {
    SayLineStep(TMainFormEmu::tr("No source line here: one instruction stepped"));
    return over ? DebugStepOver() : DebugStep();
  }
  GoOnWithLineStep();
}

void DebugStep() {
  if (!Paused) return;
  EndLineStep();
  LineStepSliced = false;
  StepInstruction();
  PassStopHere();  // a Continue from here runs the instruction it stands on
  DebuggerStopActive = true;
  RefreshDebugViews();
}

void DebugStepOver() {
  if (!Paused) return;
  EndLineStep();
  LineStepSliced = false;
  if (PrepareStepOver()) {
    if (RegViewForm) RegViewForm->KeepStopValues();
    Resume();
  } else {
    DebugStep();
  }
}

void DebugStepOut() {
  if (!Paused) return;
  EndLineStep();
  LineStepSliced = false;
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
  EndLineStep();
  LineStepSliced = false;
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
  if (DebugStopped && LineStepActive()) {
    // The call a line step ran at full speed has stopped.
    DebugStopped = 0;
    if (!Paused) setpause_(true);
    if (LineStepCallReturned()) {
      GoOnWithLineStep();
      LastPaused = Paused;
      return;
    }
    DebugStopped = 1;  // something else stopped it: shown as any stop
  }
  if (LineStepSliced) {
    // A pause or resume by the user in between ends the step.
    if (Paused && LineStepActive()) {
      GoOnWithLineStep();
    } else {
      LineStepSliced = false;
      EndLineStep();
    }
  }
  if (DebugStopped) {
    DebugStopped = 0;
    if (!Paused) setpause_(true);
    DebuggerStopActive = true;
    if (RegViewForm) RegViewForm->EndStopValues();
    RefreshDebugViews();
    ShowDebugInfo(StopReason.empty() ? TMainFormEmu::tr("Stopped at %1").arg(RgPC, 4, 16, QChar('0')).toUpper()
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
      ShowDebugInfo(TMainFormEmu::tr("Digit keys open no snapshot at a debugger stop (pause with Del to use them)"));
      return true;
    }
  }
  if (shift == CtrlBit && (key == KeyF7 || key == KeyF8)) {
    DebugLineStep(key == KeyF8);
    return true;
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
      MainFormEmu, TMainFormEmu::tr("Load labels"), QString(),
      TMainFormEmu::tr("Listings, symbol files and debug information (*.asm *.sym *.txt *.lst *.json);;All files (*)"));
  if (!path.isEmpty()) LoadLabelsFrom(path);
}
