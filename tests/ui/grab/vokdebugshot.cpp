// vokdebugshot OUT.png: the main window with the three debugger windows beside
// it, stopped at a breakpoint in the ROM's keyboard loop, as a picture of the
// whole X screen (run it under Xvfb; it uses a temporary program folder).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "api/uMain.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "ui/uAsmView.h"
#include "ui/uDebugCommands.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uMemoryView.h"
#include "ui/uRegView.h"
#include "ui/uToolWindows.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vokdebugshot OUT.png\n");
    return 2;
  }
  char home[] = "/tmp/vokdebugshot-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  QApplication app(argc, argv);
  RunMode = 1;
  SetStandAloneOptions();
  SetOpenOnClose(0);
  SetSaveOnClose(0);
  SetSaveOnTimer(0);
  SetSaveOnPause(0);
  auto* form = new TMainFormEmu();
  CreateDebuggerWindows();
  form->show();
  QTest::qWait(300);

  // Boot, then a breakpoint where the ROM waits for keys.
  ResetAndStartRom();
  std::set<uint16_t> seen;
  for (int i = 0; i < 100000; ++i) {
    seen.insert(RgPC);
    StepInstruction();
  }
  const uint16_t loop = *seen.begin();
  SetMemoryView(1);
  SetRegisterAndFlagsView(1);
  SetAsmView(1);
  AsmViewForm->N1Click();
  AsmViewForm->GoToAddress(loop);
  AsmViewForm->ToggleBreakpointOnSelectedRow();
  SetInfo("stopped at a breakpoint");
  for (int i = 0; i < 100 && !Paused; ++i) QTest::qWait(20);
  if (!Paused) {
    std::fprintf(stderr, "vokdebugshot: the breakpoint did not stop the machine\n");
    std::_Exit(1);
  }
  DebugStep();
  DebugStep();
  AsmViewForm->RefreshMarks(true);

  form->move(0, 0);
  const QRect main = form->frameGeometry();
  AsmViewForm->move(main.right() + 8, 0);
  MemoryViewForm->move(0, main.bottom() + 8);
  RegViewForm->move(MemoryViewForm->frameGeometry().right() + 8,
                    AsmViewForm->frameGeometry().bottom() + 8);
  QTest::qWait(600);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
  std::filesystem::remove_all(home);
  std::_Exit(saved ? 0 : 1);
}
