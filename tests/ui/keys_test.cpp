// Host key events reach the key matrix by the key's physical place; while the
// machine is paused they serve the shortcuts instead.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <filesystem>

#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "ui/uFileCommands.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uVirtualKeys.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using Keys = WindowTest;

// A key event as the X server delivers it: Qt key, XKB key code, text.
void SendKey(QWidget* target, QEvent::Type type, int qtKey, quint32 xkbKeycode,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
  QKeyEvent event(type, qtKey, modifiers, xkbKeycode, 0, 0, QString(), autoRepeat);
  QCoreApplication::sendEvent(target, &event);
}

bool MatrixBit(int line, int bit) { return (KeyboardLines[line] >> bit) & 1; }

// A key is held at least two frames, and stays up as long before it is pressed
// again: its release reaches the matrix after them, and the next press after
// two more.
void LetTheHoldPass(TMainFormEmu* form, int frames = 2) {
  for (int i = 0; i < frames; ++i) form->TimerMainTimer();
}

struct PhysicalKey {
  const char* name;
  int qtKey;        // what the host layout makes of the key
  quint32 keycode;  // its XKB key code
  int line, bit;    // the matrix key of the Latin table
};
}  // namespace

TEST_F(Keys, PhysicalKeysReachTheMatrixWhateverTheHostLayout) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ASSERT_EQ(ReadMemory(0xBE1D) & 0x80, 0);  // the ROM's Latin mode
  const PhysicalKey keys[] = {
      {"A, US layout", Qt::Key_A, 38, 6, 4},
      {"A's key, Russian layout", 0x0424 /* Ф */, 38, 6, 4},
      {"Q's key, Russian layout", 0x0419 /* Й */, 24, 7, 1},
      {"F's key, no scan code", 0x0410 /* А */, 0, 6, 7},
      {"Enter", Qt::Key_Return, 36, 1, 3},
      {"Tab", Qt::Key_Tab, 23, 0, 4},
      {"Space", Qt::Key_Space, 65, 3, 0},
      {"left Shift", Qt::Key_Shift, 50, 7, 0},
      {"right Shift", Qt::Key_Shift, 62, 7, 0},
      {"1", Qt::Key_1, 10, 4, 7},
      {"! (Shift+1)", Qt::Key_Exclam, 10, 4, 7},
      {"F10", Qt::Key_F10, 76, 8, 2},
      {"F11", Qt::Key_F11, 95, 8, 1},
      {"F12", Qt::Key_F12, 96, 8, 0},
      {"cursor up", Qt::Key_Up, 111, 11, 1},
      {"; key, Russian layout", 0x0416 /* Ж */, 47, 1, 5},
  };
  for (const PhysicalKey& k : keys) {
    SCOPED_TRACE(k.name);
    SendKey(form->Client, QEvent::KeyPress, k.qtKey, k.keycode);
    EXPECT_TRUE(MatrixBit(k.line, k.bit));
    SendKey(form->Client, QEvent::KeyRelease, k.qtKey, k.keycode);
    LetTheHoldPass(form);
    EXPECT_FALSE(MatrixBit(k.line, k.bit));
    for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0) << "line " << line;
    LetTheHoldPass(form);
  }
}

TEST_F(Keys, AutoRepeatKeepsTheEmulatedKeyDown) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38);
  SendKey(form->Client, QEvent::KeyRelease, Qt::Key_A, 38, Qt::NoModifier, true);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38, Qt::NoModifier, true);
  EXPECT_TRUE(MatrixBit(6, 4));
  SendKey(form->Client, QEvent::KeyRelease, Qt::Key_A, 38);
  LetTheHoldPass(form);
  EXPECT_FALSE(MatrixBit(6, 4));
}

TEST_F(Keys, ForwardingSwitchesLeaveTheKeysToTheHost) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetKeyDown(0);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38);
  EXPECT_FALSE(MatrixBit(6, 4));
  MainFormEmuFormKeyDown(0x41, 0);  // the host feeds the key itself
  EXPECT_TRUE(MatrixBit(6, 4));
  SetKeyUp(0);
  SendKey(form->Client, QEvent::KeyRelease, Qt::Key_A, 38);
  EXPECT_TRUE(MatrixBit(6, 4));
  MainFormEmuFormKeyUp(0x41);  // the key alone
  LetTheHoldPass(form);
  EXPECT_FALSE(MatrixBit(6, 4));
}

TEST_F(Keys, DeletePausesReleasesTheMatrixAndPausedKeysServeShortcuts) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38);
  ASSERT_TRUE(MatrixBit(6, 4));
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Delete, 119);
  ASSERT_EQ(Paused, 1);
  EXPECT_FALSE(MatrixBit(6, 4));                        // pausing released it
  EXPECT_TRUE(std::filesystem::exists(OnPausePath()));  // the on-pause snapshot

  // While paused keys never reach the matrix.
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_B, 56);
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0);

  // The plain S is QuickSave now.
  ASSERT_FALSE(std::filesystem::exists(QuickSavePath()));
  QTest::keyClick(form, Qt::Key_S);
  EXPECT_TRUE(std::filesystem::exists(QuickSavePath()));
  EXPECT_EQ(Paused, 1);  // the command left the machine as it found it

  // Pause (the key) resumes; then S is an ordinary key of the emulated keyboard.
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Pause, 127);
  ASSERT_EQ(Paused, 0);
  std::filesystem::remove(QuickSavePath());
  QTest::keyPress(form->Client, Qt::Key_S);
  EXPECT_TRUE(MatrixBit(7, 7));
  QTest::keyRelease(form->Client, Qt::Key_S);
  EXPECT_FALSE(std::filesystem::exists(QuickSavePath()));
}

TEST(VirtualKeys, ScanCodesAndQtKeysGiveWindowsVirtualKeys) {
  struct Case {
    uint32_t keycode;
    uint8_t vk;
  };
  const Case scan[] = {{9, 0x1B},   {19, 0x30}, {22, 0x08},  {38, 'A'},   {61, 0xBF},  {37, 0x11},
                       {105, 0x11}, {64, 0x12}, {108, 0x12}, {110, 0x24}, {119, 0x2E}, {127, 0x13},
                       {95, 0x7A},  {49, 0xC0}, {51, 0xDC},  {0, 0},      {255, 0}};
  for (const Case& c : scan) EXPECT_EQ(VirtualKeyFromXkbKeycode(c.keycode), c.vk) << c.keycode;
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_4, true), 0x64);  // the keypad's own digits
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_4, false), 0x34);
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_Colon, false), 0xBA);
  EXPECT_EQ(VirtualKeyFromQtKey(0x042E /* Ю */, false), 0xBE);
  EXPECT_EQ(VirtualKeyFromQtKey(0x0401 /* Ё */, false), 0xC0);
}

TEST_F(Keys, LosingTheKeyboardLetsGoOfEveryKey) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Shift, 50);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_B, 56);  // waits behind Shift's first frame
  ASSERT_TRUE(MatrixBit(6, 4));
  ASSERT_GT(KeyboardLines[7] & 0x01, 0);
  // Another window takes the keyboard; the releases happen there.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(form->isActiveWindow());
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0) << "line " << line;
  LetTheHoldPass(form, 4);  // nothing that waited comes back
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0) << "line " << line;
}

TEST_F(Keys, BackspaceWhilePausedRewindsAndTheMachineRunsOnFromThere) {
  StartWindow();
  ClearRewind();
  for (int frame = 0; frame < 200; ++frame) {
    MainMemory[0x9000] = static_cast<uint8_t>(frame / RewindEveryFrames);
    form->TimerMainTimer();
  }
  ASSERT_GE(RewindStates(), 7);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Delete, 119);
  ASSERT_EQ(Paused, 1);
  const uint8_t now = MainMemory[0x9000];
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Backspace, 22);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Backspace, 22, Qt::NoModifier, true);  // held
  EXPECT_EQ(RewindPosition(), 2);
  // The pause point is kept as the newest state: the first step reaches the
  // newest of the ring (taken within the last half second), the second the one before.
  EXPECT_EQ(MainMemory[0x9000], now - 1);
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0);  // no key reached the Lvov
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Delete, 119);
  ASSERT_EQ(Paused, 0);
  form->TimerMainTimer();
  EXPECT_EQ(RewindPosition(), 0);
  // The menu's Rewind pauses and steps back.
  form->MenuRewind->trigger();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RewindPosition(), 1);
}
