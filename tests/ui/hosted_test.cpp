// The hosted window: the processor runs only inside guest calls, which keep
// the window working while they run.
#include <QCoreApplication>
#include <QTimer>

#include "api/ParamCount_.h"
#include "api/uMain.h"
#include "machine/uExecuteLV.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uToolWindows.h"
#include "ui_test_support.h"

namespace voktest {
namespace {

// These tests drive the exported calls a host program uses and check them against global machine
// state such as RgPC, InstrCounter, FrameCounter and Paused. StartWindow(false) gives the hosted
// start, and only the menu test uses StartWindow(true). Calls such as RunInMemLV, RunAndRetCom and
// WaitClose block, so whatever must happen during them is queued first with QTimer::singleShot and
// fires from the messages the call handles. Hooks and view modes are global too, so tests that
// change them clear the hooks at their end.
class HostedTest : public WindowTest {};

TEST_F(HostedTest, QuickResetsBootTheRomUnpaced) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow(false);
  SetRgPC(0x1234);
  const uint64_t before = InstrCounter;
  QuickResetComp();
  // The program counter was moved away first, so the reset has to bring it back. No frame timer
  // was started, so the 2,000,000 instructions cannot be waiting for frame ticks.
  EXPECT_EQ(InstrCounter - before, 2'000'000u);
  EXPECT_GE(RgPC, RomBase);  // in the ROM's keyboard wait by now

  SetRgPC(0x1234);
  QuickResetCompAndRetRgPCD7D9();
  EXPECT_EQ(GetRgPC(), 0xD7D9);
}

TEST_F(HostedTest, FrameTicksDrawButDoNotRunTheProcessor) {
  StartWindow(false);
  QuickResetCompAndRetRgPCD7D9();
  const uint64_t frames = FrameCounter, executed = InstrCounter;
  // The tick handler is called directly, so exactly ten frames are counted whatever the real time.
  for (int i = 0; i < 10; ++i) form->TimerMainTimer();
  EXPECT_EQ(FrameCounter, frames + 10);
  EXPECT_EQ(InstrCounter, executed);
  EXPECT_EQ(GetRgPC(), 0xD7D9);
}

TEST_F(HostedTest, ClosingTheWindowEndsARunningCall) {
  StartWindow(false);
  form->TimerMain.start();  // paced calls wait for frame ticks
  QuickResetCompAndRetRgPCD7D9();
  QTimer::singleShot(200, form, [this] { form->close(); });
  RunInMemLV(0xD7D9);  // the ROM's loop: only the close ends it
  EXPECT_EQ(f_CloseForm(), 1);
}

TEST_F(HostedTest, PauseCommandDuringACallHoldsItUntilResumed) {
  StartWindow(false);
  form->TimerMain.start();
  QuickResetCompAndRetRgPCD7D9();
  uint64_t executedWhilePaused = 0, pausedAt = 0;
  QTimer::singleShot(50, form, [&] {
    // The counter is read after the pause takes hold, so instructions run before it are not
    // counted. mPause toggles: the call at 250 ms resumes the machine.
    mPause();
    pausedAt = InstrCounter;
  });
  QTimer::singleShot(250, form, [&] {
    executedWhilePaused = InstrCounter - pausedAt;
    mPause();
  });
  // The call must outlast the pause at 50 ms. It blocks until the work is done, which keeps the
  // locals captured by reference alive for both timers.
  RunAndRetCom(50 * 68500 / 4);  // about a second of the computer's time
  EXPECT_EQ(executedWhilePaused, 0u);
  EXPECT_EQ(Paused, 0);
}

TEST_F(HostedTest, WaitCloseReturnsOnlyWhenTheWindowHasClosed) {
  StartWindow(false);
  bool closedByTimer = false;
  QTimer::singleShot(150, form, [&] {
    closedByTimer = true;
    form->close();
  });
  EXPECT_EQ(f_CloseForm(), 0);
  WaitClose();
  EXPECT_TRUE(closedByTimer);
  EXPECT_EQ(f_CloseForm(), 1);
  WaitClose();  // once closed, it returns after one pass of the messages
}

TEST_F(HostedTest, CommandLineOfTheHostIsRecorded) {
  VOK_SKIP_WITHOUT_ROM();
  struct Case {
    std::vector<std::string> args;
    int32_t count;
    uint8_t has;
    std::string file;
  };
  // The count covers all arguments, but a file name is recorded only when there is exactly one:
  // two arguments give count 2, has 1 and an empty name.
  const Case cases[] = {
      {{}, 0, 0, ""},
      {{"script.py"}, 1, 1, "script.py"},
      {{"a.lvt", "b.lvt"}, 2, 1, ""},
  };
  for (const Case& c : cases) {
    StartWindow(false, c.args);
    EXPECT_EQ(CommandLineCount, c.count);
    EXPECT_EQ(HasCommandLine, c.has);
    EXPECT_EQ(CommandLineFile, c.file);
    // The host's own arguments are no emulator files: no message, machine reset.
    EXPECT_TRUE(ShownMessages.isEmpty()) << c.count;
    EXPECT_EQ(GetRgPC(), RomBase);
  }
}

TEST_F(HostedTest, ToolWindowExportsStoreTheirStateBeforeTheWindowsExist) {
  StartWindow(false);
  ToolWindowHooks = ToolWindowHookTable{};
  SetAsmView(0);
  mAssembler();
  EXPECT_EQ(AsmViewMode, 1);
  mAssembler();
  EXPECT_EQ(AsmViewMode, 0);
  SetRegisterAndFlagsView(2);  // 2 XOR 1 = 3: the toggle then means neither
  mRegistersAndFlags();
  EXPECT_EQ(RegViewMode, 3);
  SetRegisterAndFlagsView(0);
  mMemory();
  EXPECT_EQ(MemoryViewMode, 1);
  SetMemoryView(0);
  mGenerateToKOS();  // no dialog in the hosted start: nothing happens
  EXPECT_EQ(Paused, 0);

  int applied = 0;
  // A lambda without captures can use a static variable but not a local one, hence the static
  // pointer to applied. It points into this test's stack, so the hooks must be cleared before the
  // test returns.
  static int* appliedCount;
  appliedCount = &applied;
  ToolWindowHooks.ApplyAsmView = [] { ++*appliedCount; };
  ToolWindowHooks.ApplyRegViewInfo = [] { ++*appliedCount; };
  SetAsmView(1);
  SetInfo(std::string(300, 'i').c_str());
  EXPECT_EQ(applied, 2);
  // Of the 300 characters given, 255 are kept.
  EXPECT_EQ(RegViewInfo, std::string(255, 'i'));
  ToolWindowHooks = ToolWindowHookTable{};
  SetAsmView(0);
  SetInfo("");
}

TEST_F(HostedTest, MenuCommandsOfTheToolWindowsAreTheExports) {
  StartWindow(true);
  ToolWindowHooks = ToolWindowHookTable{};
  // The modes are global and may hold a value from before, so the checks compare with the starting
  // value: one trigger flips the lowest bit and a second restores it.
  const uint8_t before = MemoryViewMode;
  form->MenuMemory->trigger();
  EXPECT_EQ(MemoryViewMode, before ^ 1);
  form->MenuMemory->trigger();
  EXPECT_EQ(MemoryViewMode, before);
  const uint8_t asmBefore = AsmViewMode, regBefore = RegViewMode;
  form->MenuAssembler->trigger();
  form->MenuRegistersAndFlags->trigger();
  EXPECT_EQ(AsmViewMode, asmBefore ^ 1);
  EXPECT_EQ(RegViewMode, regBefore ^ 1);
  form->MenuAssembler->trigger();
  form->MenuRegistersAndFlags->trigger();
  static bool kosCalled;
  // A static keeps its value when the test is repeated in one process, so it is cleared by hand.
  kosCalled = false;
  ToolWindowHooks.GenerateToKOS = [] { kosCalled = true; };
  form->MenuGenerateToKOS->trigger();
  EXPECT_TRUE(kosCalled);
  ToolWindowHooks = ToolWindowHookTable{};
}

}  // namespace
}  // namespace voktest
