// File / Recent files and File / Save screenshot..., and the toolbar's
// tooltips, in a real window over a temporary program folder.
#include <QImage>
#include <filesystem>
#include <QMenu>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uFileCommands.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uPlayerFiles.h"
#include "ui/uSaveSlots.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;

namespace {
using PlayerFiles = WindowTest;

QString OpenAnswer;
QString AnswerOpen(const QString&, const QString&) { return OpenAnswer; }
}  // namespace

TEST_F(PlayerFiles, RecentFilesKeepTheLastTenNewestFirstAndOpenThem) {
  StartWindow();
  const auto dialog = AskOpenFileName;
  AskOpenFileName = AnswerOpen;
  // Twelve snapshots, each of a machine with its own mark; the first again at the end.
  for (int i = 0; i < 12; ++i) {
    MainMemory[0x9000] = static_cast<uint8_t>(i);
    mQuickSave();
    const std::string path = Home(QString("s%1.VokLVE").arg(i).toStdString());
    WriteBytes(path, ReadBytes(QuickSavePath()));
    OpenAnswer = QString::fromStdString(path);
    mOpen();
  }
  OpenAnswer = QString::fromStdString(Home("s3.VokLVE"));
  mOpen();
  AskOpenFileName = dialog;
  const QStringList recent = RecentFiles();
  ASSERT_EQ(recent.size(), RecentFilesKept);
  EXPECT_TRUE(recent[0].endsWith("s3.VokLVE"));
  EXPECT_TRUE(recent[1].endsWith("s11.VokLVE"));
  EXPECT_EQ(recent.filter("s3.VokLVE").size(), 1);  // once, at the top
  EXPECT_TRUE(recent.filter("s0.VokLVE").isEmpty());  // the oldest went

  ASSERT_NE(form->MenuRecentFiles, nullptr);
  FillRecentFilesMenu(form->MenuRecentFiles);
  const QList<QAction*> entries = form->MenuRecentFiles->actions();
  ASSERT_EQ(entries.size(), RecentFilesKept);
  MainMemory[0x9000] = 0xEE;
  entries[1]->trigger();  // s11
  EXPECT_EQ(MainMemory[0x9000], 11);
  EXPECT_EQ(Paused, 0);
  EXPECT_TRUE(RecentFiles()[0].endsWith("s11.VokLVE"));

  CloseWindow();  // kept in Settings.ini for the next start
  StartWindow();
  EXPECT_TRUE(RecentFiles()[0].endsWith("s11.VokLVE"));
}

TEST_F(PlayerFiles, AScreenshotIsThePictureOrTheWindowsViewAsPng) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  form->show();
  Ports[0xC1] = 0x0F;
  std::fill(std::begin(VideoMemory), std::end(VideoMemory), 0xF0);  // all green
  VideoMemory[0] = 0x88;                                             // red at the top left
  RefreshScreen();
  QString error;
  ASSERT_TRUE(SaveScreenshot(form, QString::fromStdString(Home("pic.png")), false, error))
      << error.toStdString();
  const QImage pic(QString::fromStdString(Home("pic.png")));
  EXPECT_EQ(pic.size(), QSize(256, 256));
  EXPECT_EQ(pic.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(pic.pixelColor(255, 255), QColor(0, 255, 0));

  ASSERT_TRUE(SaveScreenshot(form, QString::fromStdString(Home("shown.png")), true, error));
  const QImage shown(QString::fromStdString(Home("shown.png")));
  EXPECT_EQ(shown.size(), form->PictureTarget().size());  // the 512 x 512 of the start
  EXPECT_EQ(shown.pixelColor(0, 0), QColor(255, 0, 0));
  EXPECT_EQ(shown.pixelColor(shown.width() - 1, shown.height() - 1), QColor(0, 255, 0));

  // A folder in the file's place: the reason, and nothing replaced.
  std::filesystem::create_directories(Home("dir.png"));
  EXPECT_FALSE(SaveScreenshot(form, QString::fromStdString(Home("dir.png")), false, error));
  EXPECT_TRUE(error.contains("dir.png")) << error.toStdString();

  // From the menu, with the dialog's answer.
  const auto ask = AskScreenshotFileName;
  static std::string answer;
  answer = Home("menu.png");
  AskScreenshotFileName = [](bool& asShown) {
    asShown = false;
    return QString::fromStdString(answer);
  };
  form->MenuSaveScreenshot->trigger();
  AskScreenshotFileName = ask;
  EXPECT_EQ(QImage(QString::fromStdString(answer)).size(), QSize(256, 256));
  ASSERT_FALSE(ShownMessages.isEmpty());
  EXPECT_EQ(ShownKinds.back(), MessageKind::Information);
}

TEST_F(PlayerFiles, EveryToolbarControlSaysWhatItDoes) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  for (QAction* a : {form->ToolButtonOpen, form->ToolButtonFullResetCPU, form->ToolButtonQuickResetCPU,
                     form->ToolButtonPause, form->ToolExit})
    EXPECT_GT(a->toolTip().size(), a->text().size()) << a->text().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{form->LabelFPS, form->LabelFreq, form->LabelGames,
                                                    form->ComboBoxGames})
    EXPECT_FALSE(w->toolTip().isEmpty());
}

TEST_F(PlayerFiles, ASlotSavedWithShiftDigitComesBackWithCtrlDigit) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetPause(1);
  MainMemory[0x9000] = 0x5A;
  RgB = 0x21;
  MainFormEmuFormKeyDown('3', 0x01);  // Shift+3
  ASSERT_TRUE(Exists(SlotPath(3)));
  SlotInfo info = ReadSlotInfo(3);
  EXPECT_TRUE(info.used);
  EXPECT_EQ(info.name, "Slot 3");
  EXPECT_EQ(info.thumbnail.size(), QSize(128, 128));
  EXPECT_LE(info.saved.secsTo(QDateTime::currentDateTime()), 60);
  RenameSlot(3, "Before the boss");
  EXPECT_EQ(ReadSlotInfo(3).name, "Before the boss");
  EXPECT_FALSE(ReadSlotInfo(4).used);

  MainMemory[0x9000] = 0x00;
  RgB = 0x00;
  MainFormEmuFormKeyDown('4', 0x04);  // an empty slot: nothing changes
  EXPECT_EQ(MainMemory[0x9000], 0x00);
  MainFormEmuFormKeyDown('3', 0x04);  // Ctrl+3
  EXPECT_EQ(MainMemory[0x9000], 0x5A);
  EXPECT_EQ(RgB, 0x21);
  EXPECT_EQ(Paused, 1);  // as it was
  EXPECT_TRUE(ShownMessages.isEmpty());

  // The plain digit still reopens the recent automatic snapshots (none yet: nothing).
  MainMemory[0x9000] = 0x11;
  MainFormEmuFormKeyDown('3', 0);
  EXPECT_EQ(MainMemory[0x9000], 0x11);
}
