// The status line beside the menus, the fullscreen pause note and Help /
// Keyboard, in a real window.
#include <QLabel>
#include <QMenu>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableWidget>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "core/uTurbo.h"
#include "input/uKeyboard.h"
#include "ui/uMainFormEmuCdecl.h"
#include "input/uNaturalTyping.h"
#include "ui/uKeyboardHelp.h"
#include "ui/uStatusLine.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using StatusLine = WindowTest;

// Refreshes the line first, so the text is that of the present state. A missing label gives
// "(none)", which fails the caller's check with a readable text instead of a crash.
QString Shown(TMainFormEmu* form) {
  UpdateStatusLine();
  auto* line = form->findChild<QLabel*>("StatusLine");
  return line ? line->text() : QString("(none)");
}
}  // namespace

TEST_F(StatusLine, ShowsTheAlphabetPauseTurboAndTheWindowsKeys) {
  StartWindow();
  form->show();
  ResetMachine();
  EXPECT_TRUE(Shown(form).startsWith("LAT")) << Shown(form).toStdString();
  EXPECT_TRUE(Shown(form).contains("Del=pause"));
  // The line takes the alphabet from this byte of the machine's memory, so writing it is enough;
  // the ROM need not run.
  MainMemory[KeyModeByteAddress] = 0x80;  // the ROM's Cyrillic mode
  EXPECT_TRUE(Shown(form).startsWith("RUS")) << Shown(form).toStdString();  // in English
  SetPause(1);
  EXPECT_TRUE(Shown(form).contains("PAUSED"));
  SetPause(0);
  form->MenuTurbo->trigger();
  EXPECT_TRUE(Shown(form).contains("TURBO"));
  form->MenuTurbo->trigger();

  // Fullscreen hides the menus: a pause is said over the picture.
  form->SetFullscreen(true);
  // Lets the switch to fullscreen take effect before the pause is set.
  ProcessEvents();
  SetPause(1);
  UpdateStatusLine();
  ASSERT_NE(PausedOverlay(), nullptr);
  EXPECT_TRUE(PausedOverlay()->isVisible());
  SetPause(0);
  UpdateStatusLine();
  EXPECT_FALSE(PausedOverlay()->isVisible());
  form->SetFullscreen(false);
}

TEST_F(StatusLine, KeyboardHelpFollowsTheKeyTablesInForce) {
  StartWindow();
  ASSERT_NE(form->MenuKeyboardHelp, nullptr);
  // Builds the rows anew at each call, so a change to the key tables shows in the next search. The
  // row is returned as a copy, and an unknown host key gives an empty one, which fails the
  // comparison.
  auto find = [](const QString& host) {
    for (const KeyHelpRow& r : KeyboardHelpRows())
      if (r.host == host) return r;
    return KeyHelpRow{};
  };
  SetDefaultKeyTables();
  struct Case {
    const char* host;
    QString latin, cyrillic;
  };
  // Letters depend on the alphabet, Q giving Q or Й. Enter, F12, Page Up and 6 are the same in
  // both, while Ctrl names the alphabet it switches to.
  const Case cases[] = {
      {"A", "A", QString::fromUtf8("Ф")},  {"Q", "Q", QString::fromUtf8("Й")},
      {"Enter", "Enter", "Enter"},         {"Ctrl", "to Cyrillic", "to Latin"},
      {"F12", "F12", "F12"}, {"Page Up", "PgUp", "PgUp"}, {"6", "6", "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    const KeyHelpRow r = find(c.host);
    EXPECT_EQ(r.latin, c.latin);
    EXPECT_EQ(r.cyrillic, c.cyrillic);
  }
  // A key file that moves A to Q's key shows that.
  LatinKeyTable['A'] = LatinKeyTable['Q'];
  EXPECT_EQ(find("A").latin, "Q");
  // The tables are global: the moved key would otherwise stay for the tests that follow.
  SetDefaultKeyTables();
}

TEST_F(StatusLine, TheKeyMappingWritesTheKeyFileThatTheNextStartReads) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  SetDefaultKeyTables();
  // Static, so the hook can read it without a capture while the test changes it between two
  // openings of the dialog.
  static QString entry;
  entry = "17FF";  // host A presses the Latin Z's key
  // Column 0 holds the host key, column 1 its Latin code as text. OK is clicked, as a player
  // would, so that the entry is checked before anything is written.
  KeyMappingHook = [](QDialog* d) {
    auto* table = d->findChild<QTableWidget*>("Keys");
    for (int row = 0; row < table->rowCount(); ++row)
      if (table->item(row, 0)->text() == "A") table->item(row, 1)->setText(entry);
    d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  };
  entry = "XYZ";  // refused: nothing written
  form->MenuKeyMapping->trigger();
  EXPECT_FALSE(Exists(Home("VOKEmulator.key")));
  ASSERT_EQ(ShownMessages.size(), 1);
  entry = "17FF";
  form->MenuKeyMapping->trigger();
  KeyMappingHook = nullptr;
  ASSERT_TRUE(Exists(Home("VOKEmulator.key")));
  EXPECT_EQ(ReadBytes(Home("VOKEmulator.key")).size(), 1024u);
  // The mapping is in force at once, without a restart.
  EXPECT_EQ(LatinKeyTable['A'], 0x17FF);
  // Puts A back to its default first, so that the 0x17FF checked after loading can only come from
  // the file.
  SetDefaultKeyTables();
  LoadKeyTables();  // as the next start does
  EXPECT_EQ(LatinKeyTable['A'], 0x17FF);
  EXPECT_EQ(CyrillicKeyTable['A'], 0x67FF);  // the rest as it was
  EXPECT_EQ(LatinKeyTable['B'], 0x31FF);
  SetDefaultKeyTables();
}

TEST_F(StatusLine, TheKeyboardPictureShowsBothLayersAndTheHostKeysOfTheModeInForce) {
  StartWindow();
  SetDefaultKeyTables();
  // Searches the drawn keyboard by key code; a code that is not on it gives an empty cap.
  auto find = [](uint16_t code) {
    for (const auto& row : LvovKeyboardRows())
      for (const LvovKeyCap& cap : row)
        if (cap.code == code) return cap;
    return LvovKeyCap{};
  };
  struct Case {
    uint16_t code;
    const char *latin, *shifted, *cyrillic, *name, *natural, *positional;
  };
  // The last two columns are the host keys expected with natural typing on and off. For 0x52FF,
  // natural typing names the characters, J and its Cyrillic letter; positional typing names the
  // keys to press, J in Latin mode but Q in Cyrillic.
  const Case cases[] = {
      {0x52FF, "J", "", "\xD0\x99", "", "J \xD0\x99", "J (LAT), Q (RUS)"},
      {0x46FF, "2", "\"", "", "", "2 \"", "2"},
      {0x15FF, ":", "*", "", "", ": *", "; (LAT), ] (RUS)"},
      {0x13FF, "", "", "", "\xD0\x92\xD0\x9A", "Enter", "Enter"},
      {0xFF12, "", "", "", "F1", "F1", "F1"},
  };
  // Only the host text may differ between the two modes; what is printed on the cap must stay the
  // same.
  for (bool natural : {true, false}) {
    NaturalTyping = natural;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.code);
      const LvovKeyCap cap = find(c.code);
      EXPECT_EQ(cap.latin, QString::fromUtf8(c.latin));
      EXPECT_EQ(cap.shifted, QString::fromUtf8(c.shifted));
      EXPECT_EQ(cap.cyrillic, QString::fromUtf8(c.cyrillic));
      EXPECT_EQ(cap.name, QString::fromUtf8(c.name));
      EXPECT_EQ(cap.host, QString::fromUtf8(natural ? c.natural : c.positional)) << natural;
    }
  }
  NaturalTyping = true;
  TLvovKeyboardView view(nullptr);
  view.resize(view.sizeHint());
  // grab() paints the view though it was never shown. The picture itself is not compared: this
  // only runs the painting at the preferred size.
  view.grab().save(QString::fromStdString(Home("keyboard.png")));
}
