// vokasmshot OUT.png SOURCE.asm: the main window after File / "Assemble and
// run..." on SOURCE.asm, with the messages window when there are messages, or
// else the listing at the run address with the program's labels, as a picture
// of the whole X screen (run it under Xvfb; it uses a temporary program folder).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "api/uMain.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uAsmView.h"
#include "ui/uDebugCommands.h"
#include "ui/uAsmCommands.h"
#include "ui/uMainFormEmu.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uToolWindows.h"
#include "uToolWindowStart.h"

namespace {
QString Source;
QString AnswerSource(const QString&, const QString&) { return Source; }
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: vokasmshot OUT.png SOURCE.asm\n");
    return 2;
  }
  char home[] = "/tmp/vokasmshot-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  QApplication app(argc, argv);
  auto* form = StartToolWindow();
  QTest::qWait(300);
  ResetAndStartRom();
  Source = QString::fromLocal8Bit(argv[2]);
  AskSourceFileName = AnswerSource;
  form->move(0, 0);
  form->MenuAssembleAndRun->trigger();
  const uint16_t run = RgPC;
  QRect area = form->frameGeometry();
  if (AsmMessagesForm && AsmMessagesForm->isVisible()) {
    AsmMessagesForm->move(0, form->frameGeometry().bottom() + 8);
    QTest::qWait(1500);
    area = area.united(AsmMessagesForm->frameGeometry());
  } else {
    QTest::qWait(1500);
    SetPause(1);
    SetAsmView(1);
    AsmViewForm->N1Click();
    AsmViewForm->GoToAddress(run);
    AsmViewForm->move(form->frameGeometry().right() + 8, 0);
    AsmViewForm->resize(AsmViewForm->width(), form->frameGeometry().height());
    QTest::qWait(600);
    area = area.united(AsmViewForm->frameGeometry());
  }
  const QPixmap shot =
      QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
  const bool saved = shot.save(QString::fromLocal8Bit(argv[1]), "PNG");
  std::filesystem::remove_all(home);
  std::_Exit(saved ? 0 : 1);
}
