// vokdebugshot OUT.png PROGRAM.lvt LISTING.asm [RUN_TO]: the main window with the
// debugger's windows beside it: a real program with the labels of its tapedasm
// listing, the breakpoint list, and the machine stopped by a write watchpoint
// on the screen's memory. A picture of the whole X screen (run it under Xvfb;
// it uses a temporary program folder).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "api/uMain.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "debug/uWatch.h"
#include "files/uLoadFromFile.h"
#include "ui/uAsmView.h"
#include "ui/uBreakpointsView.h"
#include "ui/uDebugCommands.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uMemoryView.h"
#include "ui/uRegView.h"
#include "ui/uToolWindows.h"
#include "ui/uTraceViews.h"
#include "uToolWindowStart.h"

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vokdebugshot: %s\n", what);
  std::_Exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vokdebugshot OUT.png PROGRAM.lvt LISTING.asm [RUN_TO]\n");
    return 2;
  }
  char home[] = "/tmp/vokdebugshot-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  QApplication app(argc, argv);
  auto* form = StartToolWindow();
  QTest::qWait(300);

  // The program, stopped at its first instruction, and the labels of its listing.
  if (!LoadFromFile(argv[2])) Fail("the program cannot be loaded");
  setpause_(true);
  QTest::qWait(100);
  SetMemoryView(1);
  SetRegisterAndFlagsView(1);
  SetAsmView(1);
  if (!LoadLabelsFrom(QString::fromLocal8Bit(argv[3]))) Fail("no labels");
  AsmViewForm->N1Click();

  // A breakpoint with a condition that never holds here, and a write
  // watchpoint on the screen: the first store to it stops the machine.
  ToggleBreakpointsView();
  QString error;
  const QString run = QString("%1").arg(RgPC, 4, 16, QChar('0'));
  if (!BreakpointsForm->AddFromText(run + " A==FF", error)) Fail("the breakpoint");
  BreakpointsForm->resize(440, 300);
  ToggleStackView();
  // The ROM clears the screen first: run to the program's own drawing
  // (RUN_TO, hexadecimal) before the watchpoint is set.
  auto waitForStop = [] {
    for (int i = 0; i < 500 && !(Paused && DebuggerStopActive); ++i) QTest::qWait(10);
    if (!Paused) Fail("the machine did not stop");
  };
  if (argc > 4) {
    PrepareRunTo(static_cast<uint16_t>(std::stoul(argv[4], nullptr, 16)));
    setpause_(false);
    waitForStop();
  }
  if (!BreakpointsForm->AddWatchFromText("4000 4000 w", error)) Fail("the watchpoint");
  DebugContinue();
  waitForStop();
  RefreshDebugViews();
  AsmViewForm->RefreshMarks(true);

  form->move(0, 0);
  const QRect main = form->frameGeometry();
  AsmViewForm->move(main.right() + 8, 0);
  BreakpointsForm->move(AsmViewForm->frameGeometry().right() + 8, 0);
  MemoryViewForm->move(0, main.bottom() + 8);
  RegViewForm->move(MemoryViewForm->frameGeometry().right() + 8, AsmViewForm->frameGeometry().bottom() + 8);
  StackViewForm->resize(BreakpointsForm->width(), 250);
  StackViewForm->move(BreakpointsForm->frameGeometry().left(), BreakpointsForm->frameGeometry().bottom() + 8);
  QTest::qWait(600);
  QRect all;
  for (QWidget* w : std::initializer_list<QWidget*>{form, AsmViewForm, BreakpointsForm, MemoryViewForm,
                                                     RegViewForm, StackViewForm})
    all |= w->frameGeometry();
  const QPixmap shot =
      QGuiApplication::primaryScreen()->grabWindow(0, all.x(), all.y(), all.width(), all.height());
  const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
  std::filesystem::remove_all(home);
  std::_Exit(saved ? 0 : 1);
}
