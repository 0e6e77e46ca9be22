// File / "Assemble and run..." on a real offscreen window, and --asm without
// one: a source assembled, loaded and run, or its errors listed with nothing loaded.
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/uI8080.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugSymbols.h"
#include "debug/uWatch.h"
#include "ui/uBreakpointsView.h"
#include "ui/uAsmCommands.h"
#include "ui/uSourceView.h"
#include "ui/uDebugCommands.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using AssembleAndRun = WindowTest;

// The path that AnswerSource returns; a test sets it before it triggers the menu command.
QString SourceAnswer;
// Takes the place of the file dialog through AskSourceFileName, so the command gets a path without
// waiting for a user. Both arguments are ignored.
QString AnswerSource(const QString&, const QString&) { return SourceAnswer; }

// Assembles to 3E 2A at 9000h, 32 00 91 at 9002h and C3 05 90 at 9005h, so Loop is 9005h. The jump
// to itself keeps the processor there once 42 is stored.
const char Program[] =
    "; stores 42 and waits\n"
    "Target = 9100h\n"
    "        .org 9000h\n"
    "Start:  mvi a, 42\n"
    "        sta Target\n"
    "Loop:   jmp Loop\n"
    "        .end Start\n";
}  // namespace

TEST_F(AssembleAndRun, TheProgramRunsFromItsRunAddressWithItsLabels) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  ClearDebugSymbols();
  WriteBytes(Home("prog.asm"), Program);
  SourceAnswer = QString::fromStdString(Home("prog.asm"));
  const auto dialog = AskSourceFileName;
  AskSourceFileName = AnswerSource;
  EXPECT_EQ(form->MenuAssembleAndRun->text(), QString::fromUtf8("Assemble and run\u2026"));
  form->MenuAssembleAndRun->trigger();
  AskSourceFileName = dialog;
  EXPECT_EQ(MainMemory[0x9000], 0x3E);
  EXPECT_EQ(RgPC, 0x9000);
  for (int frame = 0; frame < 3; ++frame) form->TimerMainTimer();
  EXPECT_EQ(MainMemory[0x9100], 42);
  EXPECT_GE(RgPC, 0x9005);
  ASSERT_NE(FindDebugSymbol("Loop"), nullptr);
  EXPECT_EQ(FindDebugSymbol("Loop")->Address, 0x9005);
  EXPECT_TRUE(ShownMessages.isEmpty()) << ShownMessages.join("\n").toStdString();
  EXPECT_TRUE(AsmMessagesForm == nullptr || !AsmMessagesForm->isVisible());
}

TEST_F(AssembleAndRun, ErrorsAreListedAsCopyableTextAndNothingIsLoaded) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  WriteBytes(Home("bad.asm"), " .org 9000h\n foo\n mov q,a\n .end\n");
  const std::vector<uint8_t> before(MainMemory, MainMemory + MainMemorySize);
  const uint16_t pc = RgPC;
  SourceAnswer = QString::fromStdString(Home("bad.asm"));
  const auto dialog = AskSourceFileName;
  AskSourceFileName = AnswerSource;
  form->MenuAssembleAndRun->trigger();
  AskSourceFileName = dialog;
  EXPECT_EQ(RgPC, pc);
  EXPECT_EQ(std::memcmp(before.data(), MainMemory, MainMemorySize), 0);
  ASSERT_NE(AsmMessagesForm, nullptr);
  EXPECT_TRUE(AsmMessagesForm->isVisible());
  const QString expected = QString::fromStdString(Home("bad.asm") + ":2: unknown instruction 'FOO'\n" +
                                                  Home("bad.asm") + ":3: bad register 'q'\n");
  EXPECT_EQ(AsmMessagesForm->Messages->toPlainText().toStdString(), expected.toStdString());
  EXPECT_TRUE(AsmMessagesForm->Messages->isReadOnly());
  for (QPushButton* b : AsmMessagesForm->findChildren<QPushButton*>())
    if (b->text() == "Copy") b->click();
  EXPECT_EQ(QApplication::clipboard()->text().toStdString(), expected.toStdString());
  EXPECT_TRUE(ShownMessages.isEmpty());

  // Mended, the same command hides the old list and runs the program.
  WriteBytes(Home("bad.asm"), Program);
  AskSourceFileName = AnswerSource;
  form->MenuAssembleAndRun->trigger();
  AskSourceFileName = dialog;
  EXPECT_FALSE(AsmMessagesForm->isVisible());
  EXPECT_EQ(RgPC, 0x9000);
}

// The debugger speaks the program's names: breakpoints set by label and by
// source line, listed by label, kept and moved when the source is rebuilt
// (Rebuild and run, on a reset machine), and a condition naming a label.
TEST_F(AssembleAndRun, BreakpointsByLabelAndLineSurviveARebuild) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  ClearBreakpoints();
  WriteBytes(Home("game.asm"), Program);
  SourceAnswer = QString::fromStdString(Home("game.asm"));
  const auto dialog = AskSourceFileName;
  AskSourceFileName = AnswerSource;
  form->MenuAssembleAndRun->trigger();
  AskSourceFileName = dialog;
  ASSERT_EQ(RgPC, 0x9000);
  MainMemory[0x9200] = 0x77;  // left by "the last run": the reset clears it

  form->MenuBreakpoints->trigger();
  ASSERT_NE(BreakpointsForm, nullptr);
  QString error;
  ASSERT_TRUE(BreakpointsForm->AddFromText("Loop", error)) << error.toStdString();
  ASSERT_TRUE(BreakpointsForm->AddFromText("game.asm:5 [Target]==2A", error)) << error.toStdString();
  EXPECT_FALSE(BreakpointsForm->AddFromText("Nowhere+1", error));
  EXPECT_EQ(error.toStdString(), "\"Nowhere\" is no label");
  EXPECT_FALSE(BreakpointsForm->AddFromText("game.asm:1", error));
  EXPECT_EQ(error.toStdString(), "line 1 of game.asm holds no code");
  QTableWidget* table = BreakpointsForm->Breakpoints;
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(0, 0)->text(), "Start+2 (9002)");
  EXPECT_EQ(table->item(1, 0)->text(), "Loop (9005)");

  // Two bytes more at the start: both breakpoints move with their names.
  WriteBytes(Home("game.asm"), std::string(Program).replace(std::string(Program).find("Start:  mvi"), 11,
                                                            "Start:  nop\n        nop\n        mvi"));
  form->MenuRebuildAndRun->trigger();
  EXPECT_EQ(MainMemory[0x9200], 0);  // a clean run
  EXPECT_EQ(RgPC, 0x9000);
  EXPECT_EQ(BreakpointAt[0x9005], 0);
  EXPECT_EQ(BreakpointAt[0x9007], 1);  // Loop
  EXPECT_EQ(BreakpointAt[0x9002], 0);
  EXPECT_EQ(BreakpointAt[0x9001], 1);  // line 5: now the second nop
  ASSERT_EQ(table->rowCount(), 2);
  EXPECT_EQ(table->item(1, 0)->text(), "Loop (9007)");

  // Run: the condition with its label holds once the byte is stored.
  for (int frame = 0; frame < 3 && !DebuggerStopActive; ++frame) form->TimerMainTimer();
  EXPECT_EQ(StopReason, "breakpoint 9007 Loop");
  delete BreakpointsForm;
  ClearBreakpoints();
}

const char SteppedProgram[] =
    "; steps by source line\n"
    "        .org 9000h\n"
    "Start:  mvi a, 1\n"
    "        call Add2\n"
    "        sta 9100h\n"
    "Loop:   jmp Loop\n"
    "Add2:   adi 2\n"
    "        ret\n"
    "        .end Start\n";

// The Source window marks the program counter's line and steps by source
// line, over a call at full speed; a saved source rebuilds and runs by itself.
TEST_F(AssembleAndRun, TheSourceWindowStepsByLineAndASavedSourceRebuilds) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  BootMachine();
  ClearBreakpoints();
  WriteBytes(Home("step.asm"), SteppedProgram);
  SourceAnswer = QString::fromStdString(Home("step.asm"));
  const auto dialog = AskSourceFileName;
  AskSourceFileName = AnswerSource;
  form->MenuAssembleAndRun->trigger();
  AskSourceFileName = dialog;
  ASSERT_EQ(RgPC, 0x9000);
  setpause_(true);
  form->MenuSource->trigger();
  ASSERT_NE(SourceViewForm, nullptr);
  EXPECT_EQ(SourceViewForm->CursorLine(), 3);
  EXPECT_TRUE(SourceViewForm->Text->toPlainText().contains("call Add2"));

  DebugLineStep(false);
  EXPECT_EQ(RgPC, 0x9002);
  EXPECT_EQ(SourceViewForm->CursorLine(), 4);
  DebugLineStep(true);  // the call runs with the machine resumed
  for (int frame = 0; frame < 5 && !Paused; ++frame) form->TimerMainTimer();
  EXPECT_TRUE(Paused);
  EXPECT_EQ(RgPC, 0x9005);
  EXPECT_EQ(RgA, 3);
  EXPECT_EQ(SourceViewForm->CursorLine(), 5);
  // VOKTEST_SHOTS=DIR keeps a picture of the window to look at.
  if (const char* shots = std::getenv("VOKTEST_SHOTS")) SourceViewForm->grab().save(QString(shots) + "/source.png");
  DebugLineStep(false);
  EXPECT_EQ(RgPC, 0x9008);
  EXPECT_EQ(MainMemory[0x9100], 3);

  // F2 on a line sets its breakpoint; the rebuild below keeps it.
  SourceViewForm->Text->setTextCursor(QTextCursor(SourceViewForm->Text->document()->findBlockByNumber(5)));
  SourceViewForm->ToggleBreakpointOnCursorLine();
  EXPECT_EQ(BreakpointAt[0x9008], 1);

  form->MenuRebuildOnChange->trigger();
  ASSERT_TRUE(RebuildOnChange());
  WriteBytes(Home("step.asm"), std::string(SteppedProgram).replace(std::string(SteppedProgram).find("mvi a, 1"), 8,
                                                                    "mvi a, 5"));
  QElapsedTimer waited;
  waited.start();
  while (MainMemory[0x9001] != 5 && waited.elapsed() < 5000) {
    ProcessEvents();
    QThread::msleep(20);
  }
  EXPECT_EQ(MainMemory[0x9001], 5);
  EXPECT_EQ(BreakpointAt[0x9008], 1);
  form->MenuRebuildOnChange->trigger();
  EXPECT_FALSE(RebuildOnChange());
  delete SourceViewForm;
  ClearBreakpoints();
}

TEST(AssembleHeadless, AsmAssemblesAndRunsOrReportsEveryError) {
  VOK_SKIP_WITHOUT_ROM();
  TempDir home, out;
  WriteBytes(out / "prog.asm", Program);
  const ProgramRun run =
      RunProgram({"--headless", "--frames", "5", "--asm", QString::fromStdString(out / "prog.asm")}, home.path());
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  WriteBytes(out / "bad.asm", " .org 9000h\n foo\n jmp Nowhere\n .end\n");
  const ProgramRun bad =
      RunProgram({"--headless", "--frames", "5", "--asm", QString::fromStdString(out / "bad.asm")}, home.path());
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.errors.find(out / "bad.asm" + ":2: unknown instruction 'FOO'\n" + out / "bad.asm" +
                            ":3: undefined symbol 'Nowhere'"),
            std::string::npos)
      << bad.errors;
  const ProgramRun windowed = RunProgram({"--asm", QString::fromStdString(out / "prog.asm")}, home.path());
  EXPECT_NE(windowed.exitCode, 0);
  EXPECT_NE(windowed.errors.find("need --headless"), std::string::npos) << windowed.errors;
}
