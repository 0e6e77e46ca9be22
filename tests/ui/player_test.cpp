// What a player meets at the keyboard: every key goes to the machine, Ctrl
// switches the alphabet each time, and the toolbar's fields keep their keys
// and refuse entries they cannot use.
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "input/uNaturalTyping.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using Player = WindowTest;

bool MatrixBit(int line, int bit) { return (KeyboardLines[line] >> bit) & 1; }
bool NoMatrixKey() {
  for (int line = 0; line < 12; ++line)
    if (KeyboardLines[line] != 0) return false;
  return true;
}
bool CyrillicMode() { return (ReadMemory(0xBE1D) & 0x80) != 0; }

void RunFramesOf(TMainFormEmu* form, int frames) {
  for (int i = 0; i < frames; ++i) form->TimerMainTimer();
}

// The key goes where the application sends it: the widget with the focus.
QWidget* Focused() { return QApplication::focusWidget(); }

void BootRom(TMainFormEmu* form) {
  RunFramesOf(form, RomStartCycles / 68500 + 2);
}
}  // namespace

TEST_F(Player, AltIsAKeyOfTheMachineAndOpensNoMenu) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  NaturalTyping = false;  // natural typing holds Alt back for the character it shapes
  BootRom(form);
  ASSERT_EQ(Focused(), form->Client);
  QTest::keyPress(Focused(), Qt::Key_Alt, Qt::AltModifier);
  EXPECT_TRUE(MatrixBit(6, 2));
  QTest::keyRelease(Focused(), Qt::Key_Alt, Qt::AltModifier);
  RunUntilKeysPass(form);
  EXPECT_FALSE(MatrixBit(6, 2));
  ProcessEvents();
  EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
  ASSERT_EQ(Focused(), form->Client);  // the menu bar took no keyboard focus

  // The letters after it reach the machine, and Down opens no menu.
  QTest::keyPress(Focused(), Qt::Key_A);
  EXPECT_TRUE(MatrixBit(6, 4));
  QTest::keyRelease(Focused(), Qt::Key_A);
  RunUntilKeysPass(form);
  QTest::keyPress(Focused(), Qt::Key_Down);
  EXPECT_TRUE(MatrixBit(11, 3));
  QTest::keyRelease(Focused(), Qt::Key_Down);
  RunUntilKeysPass(form);
  ProcessEvents();
  EXPECT_EQ(form->menuBar()->activeAction(), nullptr);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(NoMatrixKey());
}

TEST_F(Player, EveryCtrlPressSwitchesTheAlphabet) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootRom(form);
  ASSERT_FALSE(CyrillicMode());
  for (int press = 1; press <= 8; ++press) {
    SCOPED_TRACE(press);
    QTest::keyPress(Focused(), Qt::Key_Control, Qt::ControlModifier);
    RunFramesOf(form, 10);
    QTest::keyRelease(Focused(), Qt::Key_Control);
    RunFramesOf(form, 10);
    EXPECT_EQ(CyrillicMode(), press % 2 == 1);
    EXPECT_TRUE(NoMatrixKey());  // the release let go of what the press set
  }
}

TEST_F(Player, PauseReleasesTheKeysThePressesSet) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  NaturalTyping = false;
  BootRom(form);
  QTest::keyPress(Focused(), Qt::Key_Control, Qt::ControlModifier);
  RunFramesOf(form, 10);
  ASSERT_TRUE(CyrillicMode());
  SetPause(1);
  EXPECT_TRUE(NoMatrixKey());
  SetPause(0);
}

namespace {
struct FieldEntry {
  const char* name;
  bool fps;          // the FPS field, else the Freq field
  const char* text;  // typed after clearing the field; "" leaves it empty
};
}  // namespace

TEST_F(Player, FieldsRefuseEntriesTheyCannotUse) {
  StartWindow();
  const FieldEntry entries[] = {
      {"FPS empty", true, ""},      {"FPS zero", true, "0"},     {"FPS 300", true, "300"},
      {"Freq empty", false, ""},    {"Freq zero", false, "0"},   {"Freq 000", false, "000"},
  };
  for (const FieldEntry& e : entries) {
    SCOPED_TRACE(e.name);
    QSpinBox* field = e.fps ? form->SpinEditFPS : form->SpinEditFreq;
    e.fps ? form->LabelFPSClick() : form->LabelFreqClick();
    ASSERT_TRUE(field->isEnabled());
    ASSERT_EQ(Focused(), field);
    // Clear it key by key, as a person does, then type the entry.
    QTest::keyClick(field, Qt::Key_End);
    for (int i = 0; i < 10; ++i) QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QString::fromLatin1(e.text));
    QTest::keyClick(field, Qt::Key_Return);
    ProcessEvents();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(FramesPerSecond, 50);
    EXPECT_EQ(FreqPerFrame, 68500);
    EXPECT_EQ(field->text(), e.fps ? QString("50") : QString("68500"));
  }
  // A good entry is taken.
  form->LabelFPSClick();
  QTest::keyClick(form->SpinEditFPS, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->SpinEditFPS, "25");
  QTest::keyClick(form->SpinEditFPS, Qt::Key_Return);
  EXPECT_EQ(FramesPerSecond, 25);
}

TEST_F(Player, AFieldWithTheFocusPassesNoKeyToTheMachine) {
  StartWindow();
  BootRom(form);
  for (bool fps : {true, false}) {
    SCOPED_TRACE(fps ? "FPS" : "Freq");
    QSpinBox* field = fps ? form->SpinEditFPS : form->SpinEditFreq;
    fps ? form->LabelFPSClick() : form->LabelFreqClick();
    ASSERT_EQ(Focused(), field);
    const struct {
      int key;
      Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Control, Qt::ControlModifier},
                {Qt::Key_Q, Qt::NoModifier},      {Qt::Key_F1, Qt::NoModifier},
                {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Space, Qt::NoModifier},
                {Qt::Key_Tab, Qt::NoModifier},    {Qt::Key_Alt, Qt::AltModifier}};
    for (const auto& k : keys) {
      QTest::keyPress(Focused(), static_cast<Qt::Key>(k.key), k.modifiers);
      EXPECT_TRUE(NoMatrixKey()) << k.key;
      RunFramesOf(form, 3);
      QTest::keyRelease(Focused(), static_cast<Qt::Key>(k.key), k.modifiers);
    }
    EXPECT_FALSE(CyrillicMode());
    if (Focused() == field) QTest::keyClick(field, Qt::Key_Return);
    ProcessEvents();
  }
}

TEST_F(Player, FastTypingReachesTheRomKeyByKey) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootRom(form);
  StartRecordingOutput();
  // Each press and release come at once, faster than any keyboard scan.
  for (Qt::Key key : {Qt::Key_H, Qt::Key_E, Qt::Key_L, Qt::Key_L, Qt::Key_O}) {
    QTest::keyPress(Focused(), key);
    QTest::keyRelease(Focused(), key);
  }
  RunFramesOf(form, 40);
  const std::string printed = RecordedOutput();
  StopRecordingOutput();
  EXPECT_NE(printed.find("HELLO"), std::string::npos) << printed;
  EXPECT_TRUE(NoMatrixKey());
}
