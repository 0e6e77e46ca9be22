// The debugger windows on real offscreen Qt windows beside the main window:
// the assembler listing, the memory dump, the registers and flags, their
// exports, and breakpoints and stepping on the booted ROM.
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QPainter>
#include <QPaintEvent>
#include <QStaticText>
#include <QTest>
#include <functional>
#include <cstring>
#include <filesystem>
#include <set>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uAsmListing.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugSymbols.h"
#include "debug/uTrace.h"
#include "debug/uWatch.h"
#include "files/uLoadFromFile.h"
#include "input/uCharSet.h"
#include "ui/uAsmView.h"
#include "ui/uBreakpointsView.h"
#include "ui/uTraceViews.h"
#include <QPlainTextEdit>
#include <fstream>
#include <sstream>
#include <QPushButton>
#include <QWindow>
#include <QTableWidget>
#include "ui/uCp1251.h"
#include "ui/uDebugCommands.h"
#include "files/uSaveToFile.h"
#include "ui/uFileCommands.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uMemoryView.h"
#include "ui/uRegView.h"
#include "ui/uToolWindows.h"
#include "ui/uWindowSettings.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {

class Debugger : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    AsmViewMode = 0;
    MemoryViewMode = 0;
    RegViewMode = 0;
    for (RegisterLineState& s : RegViewLines) s = RegisterLineState{};
    RegViewInfo.clear();
    FramesPerSecond = 50;
    ClearBreakpoints();
    DebugStopped = 0;
    PassStopOnce = 0;
    StartWindow();
    CreateDebuggerWindows();
    ProcessEvents();
  }
  void TearDown() override {
    delete AsmViewForm;
    delete RegViewForm;
    delete MemoryViewForm;
    ClearBreakpoints();
    WindowTest::TearDown();
  }
  // The booted ROM, paused, as a user finds it before debugging.
  void BootAndPause() {
    BootMachine();
    setpause_(true);
  }
  // An address of the ROM's keyboard loop: where a booted machine spends its time.
  static uint16_t KeyboardLoopAddress() {
    std::set<uint16_t> seen;
    for (int i = 0; i < 100000; ++i) {
      seen.insert(RgPC);
      StepInstruction();
    }
    return *seen.begin();
  }
  static QString AsmCell(int row, int column) {
    return AsmViewForm->Model->index(row, column).data().toString();
  }
  static QString DumpCell(int gridRow, int gridColumn) {
    return MemoryViewForm->Model->index(gridRow - 1, gridColumn - 1).data().toString();
  }
};

// ---------------------------------------------------------------- assembler view

// Opened on a paused machine the listing shows the code at the program
// counter at once; "ReAssmebling" lists again and comes back to that row.
TEST_F(Debugger, TheListingOpensAtTheProgramCounter) {
  VOK_SKIP_WITHOUT_ROM();
  BootAndPause();
  AsmListingCount = 0;
  SetAsmView(1);
  ProcessEvents();
  ASSERT_GT(AsmListingCount, 0);
  const int pcRow = AsmRowStartingAt(RgPC);
  ASSERT_GE(pcRow, 0);
  EXPECT_EQ(AsmViewForm->StringGridAss->currentIndex().row(), pcRow);
  AsmViewForm->StringGridAss->scrollToTop();
  AsmViewForm->StringGridAss->setCurrentIndex(AsmViewForm->Model->index(0, 0));
  AsmViewForm->N1->trigger();
  ProcessEvents();
  EXPECT_EQ(AsmViewForm->StringGridAss->currentIndex().row(), AsmRowStartingAt(RgPC));
  EXPECT_GT(AsmViewForm->StringGridAss->rowAt(0), 0) << "still at 0000";
}

TEST_F(Debugger, AssemblerListsTheRom) {
  VOK_SKIP_WITHOUT_ROM();
  BootMachine();
  std::memset(MainMemory, 0, RomBase);
  EXPECT_EQ(AsmViewForm->Model->rowCount(), 0);  // empty until the first listing
  SetAsmView(1);
  EXPECT_EQ(AsmViewForm->windowTitle(), "Assembler");
  AsmViewForm->N1->trigger();
  EXPECT_EQ(AsmViewForm->N1->text(), "Reassembling");
  EXPECT_EQ(AsmViewForm->windowTitle(), "Assemler");
  EXPECT_EQ(AsmViewForm->Model->rowCount(), AsmListingCount);
  EXPECT_EQ(AsmCell(0, 0), "0000:");
  EXPECT_EQ(AsmCell(0, 1), "00 ");
  EXPECT_EQ(AsmCell(0, 2), "NOP");
  struct Case {
    uint16_t address;
    const char* texts[4];
  };
  const Case cases[] = {
      {0xC000, {"C000:", "C3 00 E0", "JMP ", "E000"}},  // three bytes
      {0xC012, {"C012:", "FE 3A", "CPI 3A", ""}},       // two bytes
      {0xC0E6, {"C0E6:", "FD 48 E7", "_call_ ", "E748"}},  // undefined opcode
      {0xC062, {"C062:", "10 ", "_nop_", ""}},
  };
  for (const Case& c : cases) {
    const int row = AsmRowStartingAt(c.address);
    ASSERT_GE(row, 0);
    for (int col = 0; col < 4; ++col) EXPECT_EQ(AsmCell(row, col), c.texts[col]) << c.texts[0];
    EXPECT_EQ(AsmCell(row, 4), "");
  }
  // Column fonts and colours.
  const QModelIndex first = AsmViewForm->Model->index(0, 0);
  EXPECT_EQ(first.data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
  EXPECT_TRUE(first.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_FALSE(AsmViewForm->Model->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(AsmViewForm->Model->index(0, 3).data(Qt::ForegroundRole).value<QColor>(),
            QColor(128, 0, 0));
  EXPECT_GE(AsmViewForm->StringGridAss->columnWidth(3), 100);
  // A snapshot: memory that changes later leaves the listing alone.
  MainMemory[0] = 0xC3;
  EXPECT_EQ(AsmCell(0, 2), "NOP");
}

TEST_F(Debugger, AssemblerShowsHidesAndClosesByItsMode) {
  EXPECT_FALSE(AsmViewForm->isVisible());
  EXPECT_TRUE(AsmViewForm->windowFlags() & Qt::WindowStaysOnTopHint);
  mAssembler();
  EXPECT_EQ(AsmViewMode, 1);
  EXPECT_TRUE(AsmViewForm->isVisible());
  EXPECT_EQ(AsmViewForm->height(), 432);
  EXPECT_GE(AsmViewForm->width(), 321);
  const QPoint centre = AsmViewForm->frameGeometry().center();
  EXPECT_LE((centre - form->frameGeometry().center()).manhattanLength(), 40);
  mAssembler();
  EXPECT_EQ(AsmViewMode, 0);
  EXPECT_FALSE(AsmViewForm->isVisible());
  SetAsmView(2);
  mAssembler();  // 2 xor 1 = 3: neither shows nor hides
  EXPECT_EQ(AsmViewMode, 3);
  EXPECT_FALSE(AsmViewForm->isVisible());
  SetAsmView(1);
  AsmViewForm->close();  // the close box
  EXPECT_EQ(AsmViewMode, 0);
  EXPECT_FALSE(AsmViewForm->isVisible());
  mAssembler();
  EXPECT_TRUE(AsmViewForm->isVisible());
}

// While paused the quick keys serve whichever window of the program is
// active: the debugger's windows usually are.
TEST_F(Debugger, QuickKeysWorkFromTheDebuggersWindowsWhilePaused) {
  BootAndPause();
  SetAsmView(1);
  AsmViewForm->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(AsmViewForm));
  QWidget* grid = AsmViewForm->StringGridAss;
  ASSERT_FALSE(Exists(QuickSavePath()));
  QTest::keyClick(grid, Qt::Key_S);
  EXPECT_TRUE(Exists(QuickSavePath()));
  const bool sound = WindowSettings.Sound;
  QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_NE(WindowSettings.Sound, sound);
  QTest::keyClick(grid, Qt::Key_Delete);  // Pause (the command) resumes
  EXPECT_EQ(Paused, 0);

  // Running, the keys are the Lvov's again.
  std::filesystem::remove(QuickSavePath());
  QTest::keyClick(grid, Qt::Key_S);
  EXPECT_FALSE(Exists(QuickSavePath()));
}

TEST_F(Debugger, MenuEntriesOpenTheWindows) {
  EXPECT_EQ(form->MenuAssembler->text(), "Disassembly");
  EXPECT_EQ(form->MenuRegistersAndFlags->text(), "Registers and flags");
  EXPECT_EQ(form->MenuMemory->text(), "Memory");
  form->MenuMemory->trigger();
  form->MenuRegistersAndFlags->trigger();
  form->MenuAssembler->trigger();
  EXPECT_TRUE(MemoryViewForm->isVisible());
  EXPECT_TRUE(RegViewForm->isVisible());
  EXPECT_TRUE(AsmViewForm->isVisible());
  // While paused the quick keys give "Assembler" its Ctrl+D.
  setpause_(true);
  EXPECT_EQ(form->MenuAssembler->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
  setpause_(false);
  EXPECT_EQ(form->MenuAssembler->shortcut(), QKeySequence());
}

// ---------------------------------------------------------------- memory view

TEST_F(Debugger, MemoryViewStartsHiddenAndFillsItsRowsWhenShown) {
  EXPECT_FALSE(MemoryViewForm->isVisible());
  EXPECT_FALSE(MemoryViewForm->TimerMemoryView.isActive());
  EXPECT_EQ(MemoryViewForm->windowTitle(), "Memory");
  std::memset(MainMemory, 0, 0x100);
  const uint8_t row[4] = {0x41, 0x1F, 0x80, 0x20};
  std::memcpy(MainMemory + 0x10, row, 4);
  mMemory();
  EXPECT_TRUE(MemoryViewForm->isVisible());
  EXPECT_TRUE(MemoryViewForm->TimerMemoryView.isActive());
  EXPECT_EQ(MemoryViewForm->TopRow(), 1);
  EXPECT_GE(MemoryViewForm->VisibleRows(), 5);
  const auto* model = MemoryViewForm->Model;
  EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "0");
  EXPECT_EQ(model->headerData(15, Qt::Horizontal, Qt::DisplayRole).toString(), "F");
  EXPECT_EQ(model->headerData(16, Qt::Horizontal, Qt::DisplayRole).toString(), "");
  EXPECT_EQ(model->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), "0010:");
  EXPECT_EQ(DumpCell(2, 1), "41");
  EXPECT_EQ(DumpCell(2, 2), "1F");
  EXPECT_EQ(DumpCell(2, 3), "80");
  EXPECT_EQ(DumpCell(2, 4), "20");
  const QString chars = DumpCell(2, 17);
  EXPECT_EQ(chars.left(4), FromCp1251({static_cast<char>(KoiToAnsi(0x41)), '.', '.', ' '}));
  EXPECT_GE(MemoryViewForm->StringGrid1->columnWidth(16), 120);
  EXPECT_GE(MemoryViewForm->StringGrid1->verticalHeader()->width(), 40);

  // A byte that changes shows at the next timer tick; only visible rows are read.
  MainMemory[0x11] = 0xAB;
  EXPECT_EQ(DumpCell(2, 2), "1F");
  MemoryViewForm->RefreshMemoryView();
  EXPECT_EQ(DumpCell(2, 2), "AB");
}

TEST_F(Debugger, MemoryViewTypedTextNeverReachesMemory) {
  SetMemoryView(1);
  MainMemory[0x23] = 0x5C;
  MemoryViewForm->RefreshMemoryView();
  const QModelIndex cell = MemoryViewForm->Model->index(2, 3);
  EXPECT_TRUE(MemoryViewForm->Model->flags(cell) & Qt::ItemIsEditable);
  EXPECT_TRUE(MemoryViewForm->Model->setData(cell, "FF", Qt::EditRole));
  EXPECT_EQ(cell.data().toString(), "FF");
  EXPECT_EQ(MainMemory[0x23], 0x5C);
  MemoryViewForm->RefreshMemoryView();
  EXPECT_EQ(cell.data().toString(), "5C");
}

TEST_F(Debugger, MemoryViewScrolledToTheEnd) {
  SetMemoryView(1);
  MainMemory[0xFFFF] = 0xC9;
  MemoryViewForm->StringGrid1->scrollToBottom();
  ProcessEvents();
  const int top = MemoryViewForm->TopRow();
  EXPECT_GT(top, 4000);
  EXPECT_EQ(top + MemoryViewForm->VisibleRows() - 1, 4096);
  MemoryViewForm->RefreshMemoryView();
  EXPECT_EQ(MemoryViewForm->Model->headerData(4095, Qt::Vertical, Qt::DisplayRole).toString(),
            "FFF0:");
  EXPECT_EQ(DumpCell(4096, 16), "C9");
  MemoryViewForm->GoToAddress(0x1234);
  EXPECT_EQ(MemoryViewForm->TopRow(), 0x123 + 1);
}

TEST_F(Debugger, MemoryViewModesAndTimerInterval) {
  SetMemoryView(1);
  MemoryViewForm->close();  // the close box
  EXPECT_EQ(MemoryViewMode, 0);
  EXPECT_FALSE(MemoryViewForm->TimerMemoryView.isActive());
  mMemory();
  EXPECT_TRUE(MemoryViewForm->isVisible());
  SetMemoryView(0);
  SetMemoryView(2);
  EXPECT_FALSE(MemoryViewForm->isVisible());
  mMemory();
  EXPECT_EQ(MemoryViewMode, 3);
  EXPECT_FALSE(MemoryViewForm->isVisible());

  struct Case {
    int fps;
    int interval;
  };
  for (const Case c : {Case{25, 40}, Case{50, 20}, Case{16, 62}, Case{3, 333}}) {
    FramesPerSecond = c.fps;
    SetFPSMemoryView(7);
    EXPECT_EQ(MemoryViewForm->TimerMemoryView.interval(), c.interval) << c.fps;
  }
  EXPECT_EQ(GetFPSMemoryView(), 7);
}

// ---------------------------------------------------------------- registers view

TEST_F(Debugger, RegistersShowTextsAndMarkChangesInRed) {
  EXPECT_FALSE(RegViewForm->isVisible());
  RgA = 0x3F;
  RgB = 0;
  RgC = 0x10;
  RgD = RgE = RgH = RgL = 0;
  RgF = 0x02;
  RgSP = 0;
  RgPC = 0;
  SetRegisterAndFlagsView(1);
  EXPECT_TRUE(RegViewForm->isVisible());
  EXPECT_TRUE(RegViewForm->TimerRegView.isActive());
  EXPECT_EQ(RegViewForm->windowTitle(), "Registers And Flags");
  EXPECT_EQ(RegViewForm->Captions[0]->text(), "A:");
  EXPECT_EQ(RegViewForm->Captions[15]->text(), "Ac:");
  EXPECT_EQ(RegViewForm->Values[0]->text(), "3F(63)    ");
  EXPECT_EQ(RegViewForm->Values[7]->text(), "0010(16)     ");
  EXPECT_EQ(RegViewForm->Values[13]->text(), "0");
  EXPECT_EQ(RegViewForm->Values[0]->pos(), QPoint(24, 8));
  EXPECT_EQ(RegViewForm->Captions[10]->pos(), QPoint(96, 64));
  EXPECT_TRUE(RegViewForm->Values[0]->font().bold());
  // The first refresh marks every value that is not 0.
  EXPECT_TRUE(RegViewForm->IsMarked(0));   // A
  EXPECT_FALSE(RegViewForm->IsMarked(1));  // B
  EXPECT_TRUE(RegViewForm->IsMarked(2));   // C
  EXPECT_TRUE(RegViewForm->IsMarked(7));   // BC
  EXPECT_TRUE(RegViewForm->IsMarked(12));  // F
  EXPECT_FALSE(RegViewForm->IsMarked(13)); // flag C
  const QImage red = RegViewForm->grab().toImage();
  bool redPixel = false;
  for (int x = 24; x < 80 && !redPixel; ++x)
    for (int y = 8; y < 20 && !redPixel; ++y) redPixel = red.pixelColor(x, y).red() > 200 &&
                                                         red.pixelColor(x, y).green() < 80;
  EXPECT_TRUE(redPixel);

  RgB = 0x01;
  RefreshRegView();
  EXPECT_TRUE(RegViewForm->IsMarked(1));   // B changed
  EXPECT_FALSE(RegViewForm->IsMarked(0));  // A did not
  EXPECT_EQ(RegViewForm->Values[1]->text(), "01(1)     ");
  RefreshRegView();
  EXPECT_FALSE(RegViewForm->IsMarked(1));
}

// The values are drawn from glyphs placed by their advances, not by Qt's text
// layout: each must come out pixel for pixel as Qt draws its text, in both colours.
TEST_F(Debugger, RegisterValuesLookAsQtDrawsTheirTexts) {
  RgA = 0xAB; RgB = 0xCD; RgC = 0xEF; RgD = 0x12; RgE = 0x34; RgH = 0x56; RgL = 0x78;
  RgF = 0xD7;
  RgSP = 0x9ABC;
  RgPC = 0xDEF0;
  SetRegisterAndFlagsView(1);
  RgA = 0x90;
  RefreshRegView();  // A red, the rest black
  ASSERT_TRUE(RegViewForm->IsMarked(0));
  ASSERT_FALSE(RegViewForm->IsMarked(10));
  const QImage shown = RegViewForm->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QPalette& colours = RegViewForm->Panel->palette();
  for (int i = 0; i < RegisterLineCount; ++i) {
    const TRegisterValue& value = *RegViewForm->Values[i];
    QImage expected(value.geometry().size(), QImage::Format_RGB32);
    expected.fill(colours.color(QPalette::Window));
    QPainter painter(&expected);
    painter.setFont(value.font());
    painter.setPen(value.marked ? QColor(Qt::red) : colours.color(QPalette::WindowText));
    painter.drawStaticText(0, 0, QStaticText(value.text()));
    painter.end();
    EXPECT_EQ(shown.copy(value.geometry()), expected) << i << " " << value.text().toStdString();
  }
}

// A refresh repaints the places of the values whose text or colour changed, no more.
TEST_F(Debugger, RegistersRepaintOnlyWhatChanged) {
  struct PaintedRegion : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
  } watch;
  SetRegisterAndFlagsView(1);
  ProcessEvents();
  RefreshRegView();
  RefreshRegView();  // nothing red now
  RegViewForm->Panel->installEventFilter(&watch);
  auto places = [](std::initializer_list<int> lines) {
    QRegion region;
    for (int line : lines) region += RegViewForm->Values[line]->geometry();
    return region;
  };
  const struct {
    const char* step;
    std::function<void()> change;
    QRegion repainted;
  } steps[] = {
      {"B changes", [] { RgB = static_cast<uint8_t>(RgB + 1); }, places({1, 7})},  // B and BC turn red
      {"nothing changes", [] {}, places({1, 7})},                                  // and black again
      {"still nothing", [] {}, QRegion()},
      {"the Z flag flips", [] { RgF ^= 0x40; }, places({12, 16})},                 // F and Z
  };
  for (const auto& step : steps) {
    watch.painted = QRegion();
    step.change();
    RefreshRegView();
    EXPECT_EQ(watch.painted, step.repainted) << step.step;
  }
}

// While the machine runs, the timer keeps the values at every tick but shows
// them at most every tenth of a second; a tick after a stop shows them at once.
TEST_F(Debugger, RegistersWhileRunningRepaintAtMostTenTimesASecond) {
  struct PaintCount : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  } watch;
  SetRegisterAndFlagsView(1);
  ProcessEvents();
  RefreshRegView();  // shown just now
  RegViewForm->Panel->installEventFilter(&watch);
  RgA = static_cast<uint8_t>(RgA + 1);
  ++InstrCounter;
  RegViewForm->TimerRegViewTimer();
  EXPECT_EQ(watch.paints, 0) << "a running tick repainted within a tenth of a second";
  EXPECT_TRUE(RegViewForm->IsMarked(0)) << "the value is kept all the same";
  RegViewForm->TimerRegViewTimer();  // nothing ran: the machine stands
  EXPECT_EQ(watch.paints, 1);
  QTest::qWait(120);
  RgA = static_cast<uint8_t>(RgA + 1);
  ++InstrCounter;
  RegViewForm->TimerRegViewTimer();
  EXPECT_EQ(watch.paints, 2) << "a running tick a tenth of a second later repaints";
  RegViewForm->Panel->removeEventFilter(&watch);
}

TEST_F(Debugger, RegistersTimerRedrawsOnlyWhenInstructionsRan) {
  SetRegisterAndFlagsView(1);
  RegViewForm->TimerRegViewTimer();
  RgA = 0x77;
  RegViewForm->TimerRegViewTimer();  // no instruction ran: nothing is redrawn
  EXPECT_NE(RegViewForm->Values[0]->text(), "77(119)   ");
  ++InstrCounter;
  RegViewForm->TimerRegViewTimer();
  EXPECT_EQ(RegViewForm->Values[0]->text(), "77(119)   ");
  RgA = 0x78;
  RefreshRegView();  // the export redraws whether or not anything ran
  EXPECT_EQ(RegViewForm->Values[0]->text(), "78(120)   ");
}

TEST_F(Debugger, RegistersModesIntervalAndInfo) {
  // Each value keeps to its own place: none reaches over a caption of its row.
  SetRegisterAndFlagsView(1);
  for (int v = 0; v < RegisterLineCount; ++v) {
    const QRect value = RegViewForm->Values[v]->geometry();
    for (int c = 0; c < RegisterLineCount; ++c) {
      const QLabel* caption = RegViewForm->Captions[c];
      if (caption->y() != value.y()) continue;
      const int left = caption->x(), right = left + caption->fontMetrics().horizontalAdvance(caption->text());
      EXPECT_TRUE(value.right() < left || value.left() >= right) << v << " over caption " << c;
    }
  }
  SetRegisterAndFlagsView(0);
  SetRegisterAndFlagsView(2);
  EXPECT_FALSE(RegViewForm->isVisible());
  mRegistersAndFlags();
  EXPECT_EQ(RegViewMode, 3);
  EXPECT_FALSE(RegViewForm->isVisible());
  SetRegisterAndFlagsView(0);
  mRegistersAndFlags();
  EXPECT_TRUE(RegViewForm->isVisible());
  RegViewForm->close();  // the system menu's close
  EXPECT_EQ(RegViewMode, 0);
  EXPECT_FALSE(RegViewForm->TimerRegView.isActive());

  SetFPSregView(10);
  EXPECT_EQ(RegViewForm->TimerRegView.interval(), 20);
  EXPECT_EQ(GetFPSregView(), 10);
  FramesPerSecond = 48;
  SetFPSregView(1);
  EXPECT_EQ(RegViewForm->TimerRegView.interval(), 21);

  const std::string text(300, 'x');
  SetInfo(text.c_str());
  EXPECT_EQ(RegViewForm->LabelInfo->text(), QString(255, 'x'));
  char* result = nullptr;
  GetInfo(&result);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(std::string(result), std::string(255, 'x'));
  uint32_t length = 0;
  std::memcpy(&length, result - 4, 4);
  EXPECT_EQ(length, 255u);
  SetInfo("\xCF\xD0\xC8\xC2\xC5\xD2");  // ПРИВЕТ in Windows-1251
  EXPECT_EQ(RegViewForm->LabelInfo->text(), QString::fromUtf8("ПРИВЕТ"));
}

TEST_F(Debugger, KeysInTheRegistersWindowReachTheEmulatedKeyboard) {
  VOK_SKIP_WITHOUT_ROM();
  SetRegisterAndFlagsView(1);
  std::memset(KeyboardLines, 0, sizeof KeyboardLines);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
  QCoreApplication::sendEvent(RegViewForm, &press);
  int pressed = 0;
  for (uint8_t line : KeyboardLines) pressed += line != 0;
  EXPECT_GT(pressed, 0);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_1, Qt::NoModifier, "1");
  QCoreApplication::sendEvent(RegViewForm, &release);
  RunUntilKeysPass(MainFormEmu);  // a key is held until the ROM has read it
  pressed = 0;
  for (uint8_t line : KeyboardLines) pressed += line != 0;
  EXPECT_EQ(pressed, 0);
}

// ---------------------------------------------------------------- breakpoints and stepping

TEST_F(Debugger, ABreakpointInTheKeyboardLoopPausesTheMachineThere) {
  BootMachine();
  const uint16_t loop = KeyboardLoopAddress();
  SetAsmView(1);
  AsmViewForm->N1->trigger();
  AsmViewForm->GoToAddress(loop);
  ASSERT_EQ(AsmViewForm->SelectedAddress(), loop);
  QTest::keyClick(AsmViewForm->StringGridAss, Qt::Key_F2);
  ASSERT_EQ(BreakpointAt[loop], 1);
  EXPECT_EQ(AsmViewForm->Model->index(AsmRowStartingAt(loop), 4).data().toString(),
            QString::fromUtf8("\u25CF"));
  ASSERT_EQ(Paused, 0);
  for (int frame = 0; frame < 5 && !Paused; ++frame) form->TimerMainTimer();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RgPC, loop);
  // The row of RgPC is marked while the machine stands.
  EXPECT_EQ(AsmViewForm->Model->index(AsmRowStartingAt(loop), 5).data().toString(),
            QString::fromUtf8("\u25C4"));
  // Continue leaves the breakpoint and stops at it again on the next round.
  const uint64_t counter = InstrCounter;
  form->MenuContinue->trigger();
  EXPECT_EQ(Paused, 0);
  for (int frame = 0; frame < 5 && !Paused; ++frame) form->TimerMainTimer();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RgPC, loop);
  EXPECT_GT(InstrCounter, counter);
  // Without breakpoints the machine runs whole frames again.
  QTest::keyClick(AsmViewForm->StringGridAss, Qt::Key_F2);
  EXPECT_EQ(BreakpointCount, 0);
  DebugContinue();
  for (int frame = 0; frame < 5; ++frame) form->TimerMainTimer();
  EXPECT_EQ(Paused, 0);
}

TEST_F(Debugger, StepRunsOneInstructionAndRefreshesTheWindows) {
  BootAndPause();
  SetRegisterAndFlagsView(1);
  SetMemoryView(1);
  RgPC = 0x0100;
  MainMemory[0x0100] = 0x3E;  // MVI A,5A
  MainMemory[0x0101] = 0x5A;
  MainMemory[0x0102] = 0x32;  // STA 0000
  MainMemory[0x0103] = 0x00;
  MainMemory[0x0104] = 0x00;
  MainMemory[0x0000] = 0x00;
  Ports[0xC2] = 0xFF;  // all RAM
  const uint64_t counter = InstrCounter;
  form->MenuStep->trigger();
  EXPECT_EQ(InstrCounter, counter + 1);
  EXPECT_EQ(RgPC, 0x0102);
  EXPECT_EQ(RegViewForm->Values[0]->text(), "5A(90)    ");
  EXPECT_TRUE(RegViewForm->IsMarked(0));
  RegViewForm->TimerRegViewTimer();  // the step's changes stay red while the machine stands
  EXPECT_TRUE(RegViewForm->IsMarked(0));
  MainFormEmuFormKeyDown(0x76, 0);  // F7 while paused
  EXPECT_EQ(InstrCounter, counter + 2);
  EXPECT_EQ(RgPC, 0x0105);
  EXPECT_EQ(DumpCell(1, 1), "5A");  // the memory window followed the store
  EXPECT_EQ(Paused, 1);
  // While running, Step does nothing (F7 belongs to the emulated keyboard).
  setpause_(false);
  form->MenuStep->trigger();
  EXPECT_EQ(InstrCounter, counter + 2);
}

TEST_F(Debugger, StepOverRunsACallUntilItReturns) {
  BootAndPause();
  Ports[0xC2] = 0xFF;
  const uint8_t program[] = {0xCD, 0x00, 0x02,  // 0100 CALL 0200
                             0x00};             // 0103 NOP
  const uint8_t routine[] = {0x3E, 0x05,        // 0200 MVI A,05
                             0xCD, 0x10, 0x02,  // 0202 CALL 0210
                             0xC9};             // 0205 RET
  const uint8_t inner[] = {0x04, 0xC9};         // 0210 INR B; RET
  std::memcpy(MainMemory + 0x100, program, sizeof program);
  std::memcpy(MainMemory + 0x200, routine, sizeof routine);
  std::memcpy(MainMemory + 0x210, inner, sizeof inner);
  RgPC = 0x0100;
  RgSP = 0x8000;
  RgA = 0;
  RgB = 0;
  MainFormEmuFormKeyDown(0x77, 0);  // F8
  EXPECT_EQ(Paused, 0);
  for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RgPC, 0x0103);
  EXPECT_EQ(RgA, 5);
  EXPECT_EQ(RgB, 1);
  EXPECT_EQ(RgSP, 0x8000);
  // On anything but a call it steps.
  const uint64_t counter = InstrCounter;
  form->MenuStepOver->trigger();
  EXPECT_EQ(InstrCounter, counter + 1);
  EXPECT_EQ(RgPC, 0x0104);
}

TEST_F(Debugger, RunToCursorStopsAtTheSelectedRow) {
  BootAndPause();
  Ports[0xC2] = 0xFF;
  std::memset(MainMemory, 0, 0x400);  // NOPs from 0000
  RgPC = 0x0000;
  SetAsmView(1);
  AsmViewForm->N1->trigger();
  AsmViewForm->GoToAddress(0x0345);
  form->MenuRunToCursor->trigger();
  EXPECT_EQ(Paused, 0);
  for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
  EXPECT_EQ(Paused, 1);
  EXPECT_EQ(RgPC, 0x0345);
  EXPECT_EQ(TempStopAddress, -1);
}


// ---------------------------------------------------------------- the debugger in every window

namespace {
// A paused machine at 0x0100 in all-RAM: CALL 0200 / NOP, where 0200 calls 0210.
void PlaceNestedCalls() {
  Ports[0xC2] = 0xFF;
  const uint8_t program[] = {0xCD, 0x00, 0x02, 0x00};
  const uint8_t routine[] = {0x3E, 0x05, 0xCD, 0x10, 0x02, 0x3C, 0xC9};  // MVI A,5 CALL 0210 INR A RET
  const uint8_t inner[] = {0x04, 0xC9};                                  // INR B; RET
  std::memcpy(MainMemory + 0x100, program, sizeof program);
  std::memcpy(MainMemory + 0x200, routine, sizeof routine);
  std::memcpy(MainMemory + 0x210, inner, sizeof inner);
  RgPC = 0x0100;
  RgSP = 0x8000;
  RgB = 0;
}

void SendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods);
  QCoreApplication::sendEvent(target, &release);
}
}  // namespace

TEST_F(Debugger, DebuggerKeysWorkFromEveryWindow) {
  BootAndPause();
  SetAsmView(1);
  SetMemoryView(1);
  SetRegisterAndFlagsView(1);
  AsmViewForm->N1->trigger();
  QWidget* const windows[] = {form->Client, AsmViewForm->StringGridAss, MemoryViewForm->StringGrid1,
                              RegViewForm};
  for (QWidget* window : windows) {
    SCOPED_TRACE(window->metaObject()->className());
    PlaceNestedCalls();
    uint64_t counter = InstrCounter;
    SendKey(window, Qt::Key_F7);  // step into the call
    EXPECT_EQ(InstrCounter, counter + 1);
    EXPECT_EQ(RgPC, 0x0200);
    SendKey(window, Qt::Key_F7);  // MVI A,5
    SendKey(window, Qt::Key_F8);  // over the inner call: runs until it has returned
    for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
    EXPECT_EQ(RgPC, 0x0205);
    EXPECT_EQ(RgB, 1u);
    SendKey(window, Qt::Key_F8, Qt::ShiftModifier);  // step out: after the RET of 0200
    for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
    EXPECT_EQ(Paused, 1);
    EXPECT_EQ(RgPC, 0x0103);
    EXPECT_EQ(RgA, 6u);
    EXPECT_EQ(RgSP, 0x8000u);
    // F4 runs to the listing's selected row, F5 continues.
    AsmViewForm->GoToAddress(0x0104);
    SendKey(window, Qt::Key_F4);
    EXPECT_EQ(Paused, 0);
    for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
    EXPECT_EQ(RgPC, 0x0104);
    EXPECT_EQ(Paused, 1);
    counter = InstrCounter;
    SendKey(window, Qt::Key_F5);
    EXPECT_EQ(Paused, 0);
    setpause_(true);
    RgB = 0;
  }
}

TEST_F(Debugger, DigitKeysAtABreakpointStopOpenNoSnapshot) {
  BootAndPause();
  Ports[0xC2] = 0xFF;
  // A snapshot the digit 0 would reopen: the machine as it is now, but with A = 0x11.
  RgA = 0x11;
  const std::string snapshot = Home("mine.VokLVE");
  SaveToFile_(snapshot, 1, 0x31, PathKind::ProgramOwn);
  RecentSnapshots[0] = snapshot;
  std::memset(MainMemory + 0x100, 0, 0x40);
  RgPC = 0x0100;
  RgA = 0x22;
  ToggleBreakpoint(0x0110);
  setpause_(false);
  for (int frame = 0; frame < 3 && !Paused; ++frame) form->TimerMainTimer();
  ASSERT_EQ(Paused, 1);
  ASSERT_EQ(RgPC, 0x0110);
  MainFormEmuFormKeyDown(0x30, 0);
  EXPECT_EQ(RgPC, 0x0110);  // still the machine under test
  EXPECT_EQ(RgA, 0x22u);
  EXPECT_TRUE(AsmViewForm->statusBar()->currentMessage().contains("Digit keys"));
  // A pause the user asked for keeps the digit keys.
  setpause_(false);
  ClearBreakpoints();
  form->TimerMainTimer();
  PauseCommand();
  ASSERT_EQ(Paused, 1);
  RecentSnapshots[0] = snapshot;
  MainFormEmuFormKeyDown(0x30, 0);
  EXPECT_EQ(RgA, 0x11u);
}

TEST_F(Debugger, ViewsFollowALoadAndANewProgramClearsTheBreakpoints) {
  VOK_SKIP_WITHOUT_SHARED();
  BootAndPause();
  SetAsmView(1);
  SetRegisterAndFlagsView(1);
  AsmViewForm->N1->trigger();
  ToggleBreakpoint(0xC000);
  form->TimerMainTimer();
  const std::string game = SharedPath("software/xdev-demolvov.lvt");
  ASSERT_TRUE(LoadFromFile(game));
  const uint16_t run = RgPC;
  form->TimerMainTimer();  // paused: only the frame's bookkeeping runs
  EXPECT_EQ(BreakpointCount, 0);
  EXPECT_TRUE(AsmViewForm->statusBar()->currentMessage().contains("Breakpoints cleared"));
  const QString pcText = QString("%1").arg(run, 4, 16, QChar('0')).toUpper();
  EXPECT_TRUE(RegViewForm->Values[10]->text().startsWith(pcText)) << RegViewForm->Values[10]->text().toStdString();
  // The listing was made again with a row at PC, and that row is in view.
  const int pcRow = AsmRowStartingAt(run);
  ASSERT_GE(pcRow, 0);
  EXPECT_EQ(AsmListingRows[pcRow].bytes[0], MainMemory[run]);
  const QRect rowRect = AsmViewForm->StringGridAss->visualRect(AsmViewForm->Model->index(pcRow, 0));
  EXPECT_TRUE(AsmViewForm->StringGridAss->viewport()->rect().intersects(rowRect));
  // A reset refreshes too, but keeps breakpoints (a stop in the ROM's start-up stays useful).
  ToggleBreakpoint(0xC000);
  ResetMachine();
  form->TimerMainTimer();
  EXPECT_EQ(BreakpointCount, 1);
  EXPECT_TRUE(RegViewForm->Values[10]->text().startsWith("C000"));
}

TEST_F(Debugger, RedAfterContinueMeansChangedSinceTheLastStop) {
  BootAndPause();
  SetRegisterAndFlagsView(1);
  Ports[0xC2] = 0xFF;
  // 0100: INR B; MVI A,1; MVI A,0; NOP... breakpoint at 0110. A ends where it was.
  std::memset(MainMemory + 0x100, 0, 0x40);
  const uint8_t code[] = {0x04, 0x3E, 0x01, 0x3E, 0x00};
  std::memcpy(MainMemory + 0x100, code, sizeof code);
  RgA = 0;
  RgB = 0;
  RgPC = 0x0100;
  RefreshRegView();
  RefreshRegView();  // nothing marked
  ToggleBreakpoint(0x0110);
  DebugContinue();
  RegViewForm->TimerRegViewTimer();
  for (int frame = 0; frame < 3 && !Paused; ++frame) {
    RegViewForm->TimerRegViewTimer();  // refreshes while running do not move the reference
    form->TimerMainTimer();
  }
  ASSERT_EQ(RgPC, 0x0110);
  EXPECT_TRUE(RegViewForm->IsMarked(1));   // B changed since the last stop
  EXPECT_FALSE(RegViewForm->IsMarked(0));  // A is back to its value at that stop
  EXPECT_TRUE(RegViewForm->IsMarked(10));  // PC
}

TEST_F(Debugger, ClosingTheMainWindowHidesEveryDebuggerWindowAndMenusFollow) {
  BootAndPause();
  form->TimerMainTimer();
  EXPECT_TRUE(form->MenuStep->isEnabled());
  setpause_(false);
  form->TimerMainTimer();
  for (QAction* a : {form->MenuStep, form->MenuStepOver, form->MenuStepOut, form->MenuRunToCursor,
                     form->MenuContinue}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  mAssembler();
  mRegistersAndFlags();
  mMemory();
  ProcessEvents();
  form->TimerMainTimer();
  EXPECT_TRUE(form->MenuAssembler->isChecked());
  EXPECT_TRUE(form->MenuMemory->isChecked());
  // The memory window stands beside the main window, not over its menu bar.
  const QRect bar(form->menuBar()->mapToGlobal(QPoint(0, 0)), form->menuBar()->size());
  EXPECT_FALSE(MemoryViewForm->frameGeometry().intersects(bar));
  ToggleBreakpointsView();
  ToggleStackView();
  ToggleTraceView();
  ProcessEvents();
  // What makes the program end: no window of it stays open.
  form->close();
  ProcessEvents();
  for (QWindow* w : QGuiApplication::topLevelWindows()) {
    EXPECT_FALSE(w->isVisible()) << w->title().toStdString();
  }
  for (QWidget* w : std::initializer_list<QWidget*>{AsmViewForm, RegViewForm, MemoryViewForm,
                                                    BreakpointsForm, StackViewForm, TraceForm}) {
    EXPECT_FALSE(w->isVisible()) << w->windowTitle().toStdString();
  }
  delete BreakpointsForm;
  delete StackViewForm;
  delete TraceForm;
}


TEST_F(Debugger, TheBreakpointListAddsSwitchesAndRemoves) {
  BootAndPause();
  form->MenuBreakpoints->trigger();
  ASSERT_NE(BreakpointsForm, nullptr);
  EXPECT_TRUE(BreakpointsForm->isVisible());
  QString error;
  EXPECT_FALSE(BreakpointsForm->AddFromText("XYZ", error));
  EXPECT_FALSE(BreakpointsForm->AddFromText("0105 A==", error));
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(BreakpointsForm->AddFromText("0105 A==3", error)) << error.toStdString();
  ToggleBreakpoint(0xC000);  // as F2 sets one
  RefreshBreakpointsView();
  QTableWidget* table = BreakpointsForm->Breakpoints;
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "0105");
  EXPECT_EQ(table->item(0, 3)->text(), "A==3");
  EXPECT_EQ(table->item(1, 0)->text(), "C000");
  table->item(0, 1)->setCheckState(Qt::Unchecked);  // switched off, kept
  EXPECT_EQ(BreakpointAt[0x0105], 0);
  EXPECT_EQ(table->rowCount(), 2);
  table->setCurrentCell(1, 0);
  BreakpointsForm->ButtonRemove->click();
  EXPECT_EQ(BreakpointAt[0xC000], 0);
  EXPECT_EQ(table->rowCount(), 1);
  EXPECT_FALSE(BreakpointsForm->AddWatchFromText("9000 10 x", error));
  ASSERT_TRUE(BreakpointsForm->AddWatchFromText("9000 10 rw", error)) << error.toStdString();
  ASSERT_EQ(BreakpointsForm->Watches->rowCount(), 1);
  EXPECT_EQ(BreakpointsForm->Watches->item(0, 2)->text(), "read/write");
  BreakpointsForm->ButtonClearWatches->click();
  EXPECT_EQ(BreakpointsForm->Watches->rowCount(), 0);
  BreakpointsForm->ButtonClear->click();
  EXPECT_EQ(table->rowCount(), 0);
  delete BreakpointsForm;
}


TEST_F(Debugger, RegistersAndMemoryAreEditedOnlyWhenAsked) {
  BootAndPause();
  SetRegisterAndFlagsView(1);
  SetMemoryView(1);
  Ports[0xC2] = 0xFF;
  RgA = 0x10;
  RgF = 0x02;
  RegViewForm->EditLine(0, "5a");          // A
  RegViewForm->EditLine(9, "9000");        // HL
  RegViewForm->EditLine(16, QString());    // the Z flag flips
  RegViewForm->EditLine(1, "100");         // too wide for B: refused
  RegViewForm->EditLine(10, "xyz");        // not a number: refused
  EXPECT_EQ(RgA, 0x5A);
  EXPECT_EQ(RgH, 0x90);
  EXPECT_EQ(RgL, 0x00);
  EXPECT_EQ(RgF, 0x42);
  EXPECT_EQ(RegViewForm->Values[0]->text(), "5A(90)    ");
  EXPECT_EQ(RegViewForm->LineAt(RegViewForm->Values[9]->geometry().center()), 9);

  // Without the edit mode a typed byte never reaches memory; with it, it does, in red.
  MainMemory[0x0010] = 0x00;
  MainMemory[0x0011] = 0x00;
  TMemoryDumpModel* model = MemoryViewForm->Model;
  const QModelIndex cell = model->index(1, 0);  // 0010
  model->setData(cell, "AB", Qt::EditRole);
  MemoryViewForm->RefreshMemoryView();
  EXPECT_EQ(MainMemory[0x0010], 0x00);
  MemoryViewForm->ActionEditMode->trigger();
  EXPECT_TRUE(model->EditMode);
  model->setData(cell, "AB", Qt::EditRole);
  model->setData(model->index(1, 1), "G1", Qt::EditRole);  // not hexadecimal: memory keeps its byte
  EXPECT_EQ(MainMemory[0x0010], 0xAB);
  EXPECT_EQ(MainMemory[0x0011], 0x00);
  EXPECT_EQ(DumpCell(2, 1), "AB");
  EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
  MemoryViewForm->ActionEditMode->trigger();
  EXPECT_FALSE(cell.data(Qt::ForegroundRole).isValid());
}

TEST_F(Debugger, TheStackMarksReturnAddressesAndTheTraceKeepsTheLastInstructions) {
  BootAndPause();
  PlaceNestedCalls();
  form->MenuStack->trigger();
  form->MenuTrace->trigger();
  ASSERT_TRUE(StackViewForm && StackViewForm->isVisible());
  ASSERT_TRUE(TraceForm && TraceForm->isVisible());
  for (int i = 0; i < 3; ++i) DebugStep();  // CALL 0200, MVI A,5, CALL 0210
  const QStringList stack = StackViewForm->Lines->toPlainText().split('\n');
  ASSERT_EQ(stack.size(), 17);
  EXPECT_EQ(stack[0], "SP+00 7FFC: 0205  return after CALL at 0202");
  EXPECT_EQ(stack[1], "SP+02 7FFE: 0103  return after CALL at 0100");
  const QStringList trace = TraceForm->Lines->toPlainText().split('\n');
  ASSERT_EQ(trace.size(), 3);
  EXPECT_TRUE(trace[0].startsWith("0100  CD 00 02")) << trace[0].toStdString();
  EXPECT_TRUE(trace[1].contains("SP=7FFE")) << trace[1].toStdString();
  // Running with the trace open keeps exactly the last 10,000.
  DebugContinue();
  for (int frame = 0; frame < 4; ++frame) form->TimerMainTimer();
  setpause_(true);
  form->TimerMainTimer();
  EXPECT_EQ(TraceCount(), TraceCapacity);
  const std::string saved = Home("trace.txt");
  QString error;
  EXPECT_FALSE(TraceForm->SaveTrace("/nonexistent/folder/trace.txt", error));
  EXPECT_FALSE(error.isEmpty());
  ASSERT_TRUE(TraceForm->SaveTrace(QString::fromStdString(saved), error)) << error.toStdString();
  std::ifstream in(saved);
  std::stringstream text;
  text << in.rdbuf();
  const std::string lines = text.str();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), static_cast<long>(TraceCapacity));
  // Closed, nothing is kept and the loop no longer needs every instruction.
  form->MenuTrace->trigger();
  EXPECT_FALSE(Tracing());
  EXPECT_FALSE(DebugStopsWanted());
  delete StackViewForm;
  delete TraceForm;
}


// Labels from what tapedasm writes for a real program: rows and operands show them,
// and loading another program drops them.
TEST_F(Debugger, LabelsOfATapeListingNameRowsAndOperands) {
  VOK_SKIP_WITHOUT_SHARED();
  BootAndPause();
  const std::string game = SharedPath("software/xdev-demolvov.lvt");
  const std::string listing = Home("Project.asm");
  const std::string lister = std::string(VOKEMU_BINARY_DIR) + "/tools/tapelister/tapedasm";
  ASSERT_EQ(std::system(("'" + lister + "' '" + game + "' '" + listing + "'").c_str()), 0);
  ASSERT_TRUE(LoadFromFile(game));
  form->TimerMainTimer();
  SetAsmView(1);
  EXPECT_FALSE(LoadLabelsFrom(QString::fromStdString(Home("nothing.asm"))));  // no such file
  EXPECT_FALSE(LoadLabelsFrom("/dev/zero"));  // a device is refused, not read for ever
  EXPECT_FALSE(LoadLabelsFrom(QString::fromStdString(home.path())));  // a folder
  ASSERT_TRUE(LoadLabelsFrom(QString::fromStdString(listing)));
  ASSERT_NE(FindDebugSymbol("L0003"), nullptr);
  EXPECT_EQ(FindDebugSymbol("L0003")->Address, 0x0003);
  AsmViewForm->N1->trigger();
  const int jump = AsmRowStartingAt(0x0000);  // JMP L0003
  ASSERT_GE(jump, 0);
  EXPECT_EQ(AsmCell(jump, 2), "JMP ");
  EXPECT_EQ(AsmCell(jump, 3), "L0003");
  const int target = AsmRowStartingAt(0x0003);
  ASSERT_GE(target, 0);
  EXPECT_EQ(AsmCell(target, 0), "L0003:");
  form->TimerMainTimer();  // the labels stay with their program
  EXPECT_FALSE(DebugSymbols.empty());
  // A symbol file works as well.
  const std::string symbols = Home("demo.sym");
  {
    std::ofstream out(symbols);
    out << "ENTRY 0003\nTABLE 0071\n";
  }
  ASSERT_TRUE(LoadLabelsFrom(QString::fromStdString(symbols)));
  EXPECT_EQ(AsmCell(jump, 3), "ENTRY");
  ASSERT_TRUE(LoadFromFile(SharedPath("software/xdev-asmtest.lvt")));
  form->TimerMainTimer();
  EXPECT_TRUE(DebugSymbols.empty());
  EXPECT_EQ(AsmCell(AsmRowOfAddress(RgPC), 0).back(), QChar(':'));
}

}  // namespace
