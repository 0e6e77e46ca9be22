// Host key events reach the key matrix by the key's physical place; while the
// machine is paused they serve the shortcuts instead.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>
#include <filesystem>

#include "core/uI8080.h"
#include "machine/uRewind.h"
#include "core/uRunCycles.h"
#include "input/uKeyQueue.h"
#include "input/uNaturalTyping.h"
#include "ui/uFileCommands.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uSaveSlots.h"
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

// A key is held until the ROM has read it, and stays up as long before it is
// pressed again.
void LetTheHoldPass(TMainFormEmu* form) { RunUntilKeysPass(form); }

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
  NaturalTyping = false;  // Shift too goes by its place
  RunUntilKeysPass(form);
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
  NaturalTyping = false;
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_A, 38);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_Shift, 50);
  SendKey(form->Client, QEvent::KeyPress, Qt::Key_B, 56);  // waits for A's release
  // Shift waits for the ROM to read A.
  for (int i = 0; i < 400 && !MatrixBit(7, 0); ++i) form->TimerMainTimer();
  ASSERT_TRUE(MatrixBit(6, 4));
  ASSERT_GT(KeyboardLines[7] & 0x01, 0);
  // Another window takes the keyboard; the releases happen there.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_FALSE(form->isActiveWindow());
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0) << "line " << line;
  LetTheHoldPass(form);  // nothing that waited comes back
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

namespace {
// One key as a host layout delivers it: Qt key, XKB key code, Shift, text.
struct LayoutKey {
  int qtKey;
  quint32 keycode;
  bool shift;
  const char* text;  // UTF-8
};

// Presses and releases the key as Qt delivers it, Shift around it when needed,
// a frame between events: fast typing, faster than the ROM reads.
void TypeAsQt(TMainFormEmu* form, const std::vector<LayoutKey>& keys) {
  for (const LayoutKey& k : keys) {
    const Qt::KeyboardModifiers mods = k.shift ? Qt::ShiftModifier : Qt::NoModifier;
    const QString text = QString::fromUtf8(k.text);
    auto send = [&](QEvent::Type type, int qtKey, quint32 keycode, Qt::KeyboardModifiers m, const QString& t) {
      QKeyEvent event(type, qtKey, m, keycode, 0, 0, t);
      QCoreApplication::sendEvent(form->Client, &event);
    };
    if (k.shift) send(QEvent::KeyPress, Qt::Key_Shift, 50, Qt::ShiftModifier, QString());
    send(QEvent::KeyPress, k.qtKey, k.keycode, mods, text);
    form->TimerMainTimer();
    send(QEvent::KeyRelease, k.qtKey, k.keycode, mods, text);
    if (k.shift) send(QEvent::KeyRelease, Qt::Key_Shift, 50, Qt::NoModifier, QString());
  }
}

// The US layout's keys for the characters of a BASIC line.
std::vector<LayoutKey> UsKeys(const std::string& line) {
  static const char Rows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static const quint32 RowStart[3] = {24, 38, 52};
  std::vector<LayoutKey> keys;
  static std::vector<std::string> texts;
  texts.reserve(256);
  for (char c : line) {
    if (c >= 'A' && c <= 'Z') {
      for (int r = 0; r < 3; ++r)
        for (int i = 0; Rows[r][i]; ++i)
          if (Rows[r][i] == c) {
            texts.push_back(std::string(1, static_cast<char>(c - 'A' + 'a')));
            keys.push_back({Qt::Key_A + (c - 'A'), RowStart[r] + i, false, texts.back().c_str()});
          }
      continue;
    }
    switch (c) {
      case ' ': keys.push_back({Qt::Key_Space, 65, false, " "}); break;
      case '"': keys.push_back({Qt::Key_QuoteDbl, 48, true, "\""}); break;
      case ';': keys.push_back({Qt::Key_Semicolon, 47, false, ";"}); break;
      case '+': keys.push_back({Qt::Key_Plus, 21, true, "+"}); break;
      case '\r': keys.push_back({Qt::Key_Return, 36, false, "\r"}); break;
      case '0': keys.push_back({Qt::Key_0, 19, false, "0"}); break;
      default:  // 1..9
        texts.push_back(std::string(1, c));
        keys.push_back({Qt::Key_0 + (c - '0'), static_cast<quint32>(9 + (c - '0')), false, texts.back().c_str()});
        break;
    }
  }
  return keys;
}

std::vector<LayoutKey> operator+(std::vector<LayoutKey> a, const std::vector<LayoutKey>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
}  // namespace

TEST_F(Keys, NaturalTypingTypesTheCharactersOfAUsAndAUkrainianLayout) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ASSERT_TRUE(NaturalTyping);  // the default
  RunUntilKeysPass(form);      // the ROM has started
  StartRecordingOutput();
  // Ukrainian: Shift+2 is '"' there too, Ж У К sit on ; E R.
  const std::vector<LayoutKey> ukrainian = {{Qt::Key_QuoteDbl, 11, true, "\""},
                                            {0x0416, 47, false, "ж"},
                                            {0x0423, 26, false, "у"},
                                            {0x041A, 27, false, "к"},
                                            {Qt::Key_QuoteDbl, 11, true, "\""}};
  TypeAsQt(form, UsKeys("10 PRINT \"NAT\";2+3\r20 PRINT ") + ukrainian + UsKeys(";7\rRUN\r"));
  RunUntilKeysPass(form, 3000);
  RunUntilKeysPass(form);
  for (int i = 0; i < 50; ++i) form->TimerMainTimer();
  const std::string out = RecordedOutput();
  StopRecordingOutput();
  EXPECT_NE(out.find("10 PRINT \"NAT\";2+3\r"), std::string::npos) << out;
  // The ROM prints Cyrillic in KOI-7: Ж У К are 0x76 0x75 0x6B.
  EXPECT_NE(out.find("20 PRINT \"vuk\";7\r"), std::string::npos) << out;
  EXPECT_NE(out.find("NAT 5"), std::string::npos) << out;
  EXPECT_NE(out.find("vuk 7"), std::string::npos) << out;
}

// A Quick Save or a slot taken while typed keys still wait writes the machine
// out and lets them on: none is lost.
TEST_F(Keys, KeysTypedBeforeAQuickSaveStillArrive) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  RunUntilKeysPass(form);
  StartRecordingOutput();
  TypeAsQt(form, UsKeys("10 PRINT \"NAT\";2+3\r"));
  ASSERT_GT(KeyQueueLength(), 0) << "typed faster than the ROM reads";
  QuickSaveCommand();
  ASSERT_GT(KeyQueueLength(), 0);
  SaveSlot(1);
  TypeAsQt(form, UsKeys("RUN\r"));
  QuickSaveCommand();
  RunUntilKeysPass(form, 3000);
  for (int i = 0; i < 50; ++i) form->TimerMainTimer();
  const std::string out = RecordedOutput();
  StopRecordingOutput();
  EXPECT_NE(out.find("10 PRINT \"NAT\";2+3\r\nRUN\r"), std::string::npos) << out;
  EXPECT_NE(out.find("NAT 5"), std::string::npos) << out;
}

// Three letters rolled over as Qt delivers them, each held HOLD frames, the
// next pressed STEP frames after the last (0: the three at once), a space
// after them, one triple after another faster than the ROM reads: each is
// typed once, in the order pressed.
TEST_F(Keys, RolledOverLettersTypeOnceEachInOrder) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  for (int i = 0; i < 400; ++i) form->TimerMainTimer();  // to BASIC's prompt
  const char* const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  int next = 0;
  for (const bool drained : {true, false}) {
    SCOPED_TRACE(drained ? "each triple typed once the last has reached the ROM" : "one after another");
    StartRecordingOutput();
    std::string typed;
    for (int hold = 1; hold <= 4; ++hold) {
      for (int step = 0; step <= hold; ++step) {
        std::string letters;
        for (int k = 0; k < 3; ++k) letters += alphabet[(next + k) % 26];
        next += 3;
        const std::vector<LayoutKey> keys = UsKeys(letters);
        for (int frame = 0; frame <= 2 * step + hold; ++frame) {
          for (int k = 0; k < 3; ++k) {
            const QString text = QString::fromUtf8(keys[k].text);
            for (const bool down : {false, true}) {
              if (frame != k * step + (down ? 0 : hold)) continue;
              QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, keys[k].qtKey, Qt::NoModifier,
                              keys[k].keycode, 0, 0, text);
              QCoreApplication::sendEvent(form->Client, &event);
            }
          }
          form->TimerMainTimer();
        }
        TypeAsQt(form, UsKeys(" "));
        typed += letters + " ";
        if (drained) RunUntilKeysPass(form);
      }
    }
    TypeAsQt(form, UsKeys("\r"));
    RunUntilKeysPass(form, 3000);
    const std::string out = RecordedOutput();
    StopRecordingOutput();
    EXPECT_EQ(out.substr(0, typed.size()), typed);
  }
}
