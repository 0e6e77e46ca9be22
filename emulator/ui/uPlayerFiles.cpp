/*
 * Keeps the list of recently opened files and saves the picture as PNG. The list has no copy in
 * memory: RecentFiles reads it from the settings for the menu, and RememberRecentFile reads,
 * reorders and writes it back once a file picked in the menu has loaded. A screenshot goes from
 * the command through the replaceable file-name question to SaveScreenshot, whose outcome the
 * command shows as a message.
 */
#include "uPlayerFiles.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QBuffer>

#include "core/IoError.h"
#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "texts/uTextCatalogue.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "uSettingsFile.h"
#include "video/uScreen.h"

namespace {
const char PictureFilter[] = QT_TRANSLATE_NOOP("TMainFormEmu", "The computer's picture, 256 x 256 (*.png)");
const char ShownFilter[] = QT_TRANSLATE_NOOP("TMainFormEmu", "The picture as the window shows it (*.png)");

QString DialogScreenshot(bool& asShown) {
  QString chosenFilter;
  QString path = QFileDialog::getSaveFileName(MainFormEmu, TMainFormEmu::tr("Save screenshot"), QString(),
                                              TMainFormEmu::tr(PictureFilter) + ";;" + TMainFormEmu::tr(ShownFilter), &chosenFilter);
  asShown = chosenFilter == ShownFilter;
  if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += ".png";
  return path;
}
}  // namespace

QString (*AskScreenshotFileName)(bool& asShown) = DialogScreenshot;

QStringList RecentFiles() {
  // The length is cut on reading as well as on writing, so a longer list in the settings file
  // still gives at most RecentFilesKept entries.
  QStringList list = ReadSettings().value("Recent/Files").toStringList();
  while (list.size() > RecentFilesKept) list.removeLast();
  return list;
}

// The absolute path makes a file opened through a relative path count as the same entry. With A,
// B, C kept, opening C gives C, A, B; a new file on a full list of ten pushes out the oldest.
void RememberRecentFile(const QString& path) {
  const QString full = QFileInfo(path).absoluteFilePath();
  QStringList list = RecentFiles();
  list.removeAll(full);
  list.prepend(full);
  while (list.size() > RecentFilesKept) list.removeLast();
  // The file is loaded either way; a list that cannot be kept is said.
  WithErrorReport([&list] { ChangeSettings([&list](SettingsFile& f) { f.setValue("Recent/Files", list); }); });
}

void FillRecentFilesMenu(QMenu* menu) {
  menu->clear();
  const QStringList list = RecentFiles();
  if (list.isEmpty()) menu->addAction(TMainFormEmu::tr("(none yet)"))->setEnabled(false);
  int n = 0;
  for (const QString& path : list) {
    // The digit is the entry's access key: the first nine get 1 to 9, and the tenth gets 10 % 10 =
    // 0.
    const QString text = QString("&%1 %2").arg(++n % 10).arg(QFileInfo(path).fileName());
    QAction* a = menu->addAction(text);
    a->setToolTip(path);
    // The path is captured by value because the list it comes from is gone when the entry is
    // clicked.
    QObject::connect(a, &QAction::triggered, menu, [path] {
      WithErrorReport([&path] {
        InPauseBracket([&path] {
          if (LoadWithReport(NativePath(path))) RememberRecentFile(path);
          RefreshScreen();
        });
      });
    });
  }
}

bool SaveScreenshot(TMainFormEmu* form, const QString& path, bool asShown, QString& error) {
  UpdatePicture();
  QImage image;
  if (asShown && form) {
    const QRect target = form->PictureTarget();
    image = form->Client->grab(target).toImage();
  } else {
    // The QImage only borrows ScreenBitmap, at 256 * 4 = 1024 bytes a row; the conversion makes an
    // image with its own pixels and drops the fourth byte.
    image = QImage(reinterpret_cast<const uchar*>(ScreenBitmap), ScreenWidth, ScreenHeight, ScreenWidth * 4,
                   QImage::Format_RGBX8888)
                .convertToFormat(QImage::Format_RGB888);
  }
  QByteArray png;
  QBuffer buffer(&png);
  // Encoding ends in memory before the file is touched, so a failure here leaves an existing file
  // as it was. The format is named, so the path's suffix does not choose it.
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
    error = path + ": " + QString::fromStdString(Text(TextId::PictureNotEncoded));
    return false;
  }
  try {
    ReplaceFile(NativePath(path), png.constData(), static_cast<size_t>(png.size()));
  } catch (const IoError& e) {
    error = path + ": " + QString::fromLocal8Bit(e.systemText().c_str());
    return false;
  }
  return true;
}

void SaveScreenshotCommand() {
  bool asShown = false;
  const QString path = AskScreenshotFileName(asShown);
  if (path.isEmpty()) return;
  QString error;
  if (SaveScreenshot(MainFormEmu, path, asShown, error))
    ShowUserMessage(TMainFormEmu::tr("Saved %1").arg(path), MessageKind::Information);
  else
    ShowUserMessage(error, MessageKind::Error);
}
