// The "Generate to KOS" dialog on a real offscreen window: its controls and
// their rules, Create and Cancel, and the command that opens it.
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "kos/KOSPattern2.h"
#include "kos/uGenerateToKOS.h"
#include "ui/uFormGenerateToKOS.h"
#include "ui/uToolWindows.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {

// The main window with the dialog beside it, as the stand-alone start makes them.
class KosDialog : public WindowTest {
 protected:
  void SetUp() override {
    if (!KosTemplateAvailable()) GTEST_SKIP() << "this build has no KolibriOS program";
    WindowTest::SetUp();
  }
  void StartWithDialog() {
    StartWindow();
    CreateFormGenerateToKOS();
  }
};

uint32_t At32(const std::string& s, size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[offset + i]);
  return v;
}

// The current folder, where "KOS.bin" goes, for one test.
class InFolder {
 public:
  explicit InFolder(const std::string& path) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~InFolder() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// Opens the dialog through the command and lets `act` work on it while it is
// shown modally; returns whether the machine was paused meanwhile.
bool WhileOpen(const std::function<void(TFormGenerateToKOS&)>& act) {
  bool pausedInside = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(FormGenerateToKOS);
    ASSERT_TRUE(FormGenerateToKOS->isVisible());
    pausedInside = Paused != 0;
    act(*FormGenerateToKOS);
    if (FormGenerateToKOS->isVisible()) FormGenerateToKOS->btn2->click();
  });
  mGenerateToKOS();
  return pausedInside;
}

// A build without the program says so instead of opening the dialog.
TEST_F(WindowTest, GenerateToKosTellsWhenTheBuildHasNoKolibriOsProgram) {
  VOK_SKIP_WITHOUT_ROM();
  if (KosTemplateAvailable()) GTEST_SKIP() << "this build has the KolibriOS program";
  StartWindow();
  CreateFormGenerateToKOS();
  mGenerateToKOS();
  ASSERT_EQ(ShownMessages.size(), 1u);
  EXPECT_NE(ShownMessages[0].indexOf("not available in this build"), -1);
  EXPECT_FALSE(FormGenerateToKOS && FormGenerateToKOS->isVisible());
}

TEST_F(KosDialog, OpensFromTheFileMenuWithItsInitialValues) {
  VOK_SKIP_WITHOUT_ROM();
  StartWithDialog();
  QAction* item = nullptr;
  for (QAction* a : form->MenuDebug->actions())
    if (a->text() == "Export for KolibriOS\u2026") item = a;
  ASSERT_NE(item, nullptr);
  bool seen = false;
  QTimer::singleShot(0, [&] {
    TFormGenerateToKOS& d = *FormGenerateToKOS;
    seen = true;
    EXPECT_EQ(d.windowTitle(), "Generate to KOS");
    EXPECT_EQ(d.lbl2->text(), "Tacts in block (Speed):");
    EXPECT_EQ(d.se1->value(), 43500);
    EXPECT_EQ(d.se1->minimum(), 1);
    EXPECT_EQ(d.se1->maximum(), 999999);
    EXPECT_EQ(d.se1->singleStep(), 10);
    EXPECT_TRUE(d.rb2->isChecked());
    EXPECT_TRUE(d.rb6->isChecked());
    EXPECT_FALSE(d.lbl1->isEnabled());
    EXPECT_FALSE(d.se3->isEnabled());
    EXPECT_EQ(d.se3->value(), 2);
    EXPECT_EQ(d.se3->maximum(), 999);
    EXPECT_TRUE(d.btn1->font().bold());
    EXPECT_EQ(d.btn1->text(), "Create");
    EXPECT_EQ(d.btn2->text(), "Cancel");
    EXPECT_EQ(d.btn3->text(), "Default");
    EXPECT_FALSE(d.img1->pixmap().isNull());
    d.btn2->click();
  });
  item->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(Paused, 0);  // the pause bracket gives the running machine back
}

TEST_F(KosDialog, SliderButtonsSetTheDelayField) {
  VOK_SKIP_WITHOUT_ROM();
  StartWithDialog();
  WhileOpen([](TFormGenerateToKOS& d) {
    struct Case {
      QRadioButton* button;
      bool enabled;
      int minimum, value;
    };
    for (const Case& c : {Case{d.rb4, true, 1, 2}, Case{d.rb0, false, 0, 0}, Case{d.rb5, true, 1, 2},
                          Case{d.rb6, false, 1, 2}, Case{d.rb0, false, 0, 0}, Case{d.rb4, true, 1, 2}}) {
      d.se3->setValue(9);
      c.button->click();
      EXPECT_TRUE(c.button->isChecked());
      EXPECT_EQ(d.se3->isEnabled(), c.enabled) << c.button->text().toStdString();
      EXPECT_EQ(d.lbl1->isEnabled(), c.enabled);
      EXPECT_EQ(d.se3->minimum(), c.minimum);
      EXPECT_EQ(d.se3->value(), c.value);
    }
    d.se1->setValue(777);
    d.se3->setValue(5);
    d.btn3->click();  // Default: the speed only
    EXPECT_EQ(d.se1->value(), 43500);
    EXPECT_EQ(d.se3->value(), 5);
    d.rb6->click();
  });
}

TEST_F(KosDialog, CreateWritesKosBinHereAndTellsThePath) {
  VOK_SKIP_WITHOUT_ROM();
  StartWithDialog();
  BootMachine();
  TempDir here;
  InFolder in(here.path());
  const bool paused = WhileOpen([](TFormGenerateToKOS& d) {
    d.se1->setValue(50000);
    d.rb1->click();
    d.rb0->click();
    d.btn1->click();
    EXPECT_FALSE(d.isVisible());
  });
  EXPECT_TRUE(paused);
  const std::string bytes = ReadBytes(here / "KOS.bin");
  ASSERT_EQ(bytes.size(), 99371u);
  KosRunSettings chosen;
  chosen.speed = 50000;
  chosen.graphicMode = 0;
  chosen.sliderType = 0;
  EXPECT_EQ(bytes, BuildKosImage(chosen));  // the machine as it stood while the dialog was open
  EXPECT_EQ(At32(bytes, 82550), 50000u);
  EXPECT_EQ(At32(bytes, 82554), 0u);
  EXPECT_EQ(bytes.substr(82558, 8), std::string(8, '\0'));
  EXPECT_EQ(At32(bytes, KosPcOffset), RgPC);
  ASSERT_FALSE(ShownMessages.isEmpty());
  EXPECT_TRUE(ShownMessages.last().contains(QString::fromStdString(here / "KOS.bin")))
      << ShownMessages.last().toStdString();
  EXPECT_EQ(ShownKinds.back(), MessageKind::Information);
  // The dialog keeps its values for the next opening.
  WhileOpen([](TFormGenerateToKOS& d) {
    EXPECT_EQ(d.se1->value(), 50000);
    EXPECT_TRUE(d.rb1->isChecked());
    EXPECT_TRUE(d.rb0->isChecked());
    EXPECT_EQ(d.se3->value(), 0);
  });
}

TEST_F(KosDialog, CancelLeavesAnExistingFileUntouched) {
  VOK_SKIP_WITHOUT_ROM();
  StartWithDialog();
  TempDir here;
  InFolder in(here.path());
  WriteBytes(here / "KOS.bin", "mine");
  WhileOpen([](TFormGenerateToKOS& d) { d.btn2->click(); });
  EXPECT_EQ(ReadBytes(here / "KOS.bin"), "mine");
}

TEST_F(KosDialog, AFailedWriteIsReportedAndTheDialogStaysOpen) {
  VOK_SKIP_WITHOUT_ROM();
  StartWithDialog();
  TempDir here;
  InFolder in(here.path());
  std::filesystem::create_directory(here / "KOS.bin");  // a file cannot replace it
  WhileOpen([](TFormGenerateToKOS& d) {
    d.btn1->click();
    EXPECT_TRUE(d.isVisible());
    ASSERT_FALSE(ShownMessages.isEmpty());
    EXPECT_EQ(ShownKinds.back(), MessageKind::Error);
    d.btn2->click();
  });
  EXPECT_TRUE(std::filesystem::is_directory(here / "KOS.bin"));
}

// In hosted mode there is no dialog, and the command does nothing.
TEST_F(KosDialog, HostedModeHasNoDialogAndWritesNothing) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow(false);
  TempDir here;
  InFolder in(here.path());
  mGenerateToKOS();
  EXPECT_FALSE(FormGenerateToKOS);
  EXPECT_FALSE(Exists(here / "KOS.bin"));
  EXPECT_EQ(Paused, 0);
}

}  // namespace
