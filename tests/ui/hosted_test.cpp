// The hosted window: the processor runs only inside guest calls, which keep
// the window working while they run.
#include <QCoreApplication>
#include <QTimer>

#include "api/uMain.h"
#include "core/uExecuteLV.h"
#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui_test_support.h"

namespace voktest {
namespace {

class HostedTest : public WindowTest {};

TEST_F(HostedTest, QuickResetsBootTheRomUnpaced) {
  StartWindow(false);
  SetRgPC(0x1234);
  const uint64_t before = InstrCounter;
  QuickResetComp();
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
    mPause();
    pausedAt = InstrCounter;
  });
  QTimer::singleShot(250, form, [&] {
    executedWhilePaused = InstrCounter - pausedAt;
    mPause();
  });
  RunAndRetCom(50 * 68500 / 4);  // about a second of the computer's time
  EXPECT_EQ(executedWhilePaused, 0u);
  EXPECT_EQ(Paused, 0);
}

}  // namespace
}  // namespace voktest
