// vokmenushot FOLDER: pictures of the window's menus, each dropped down, and of
// the Settings dialog, written into FOLDER as menu-NAME.png and settings.png
// (run it under Xvfb, with QT_SCALE_FACTOR as wanted; it uses a temporary
// program folder).
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/uPlayerSettings.h"
#include "uToolWindowStart.h"

namespace {
QString Folder;

void Grab(const QString& name) {
  QTest::qWait(300);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  if (!shot.save(Folder + "/" + name + ".png")) std::fprintf(stderr, "vokmenushot: cannot write %s\n", qPrintable(name));
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vokmenushot FOLDER\n");
    return 2;
  }
  char home[] = "/tmp/vokmenushot-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("VOKEMU_HOME", home, 1);
  QApplication app(argc, argv);
  Folder = QString::fromLocal8Bit(argv[1]);
  TMainFormEmu* form = StartToolWindow();
  form->resize(900, form->height());  // every menu on the bar
  QTest::qWait(300);
  for (QAction* a : form->menuBar()->actions()) {
    QMenu* menu = a->menu();
    if (!menu || !a->isVisible()) continue;
    menu->popup(form->mapToGlobal(form->menuBar()->actionGeometry(a).bottomLeft()));
    Grab("menu-" + a->text().remove('&'));
    menu->hide();
  }
  SettingsDialogHook = [](QDialog* dialog) {
    dialog->show();
    Grab("settings");
    dialog->reject();
  };
  ShowSettingsDialog(form);
  return 0;
}
