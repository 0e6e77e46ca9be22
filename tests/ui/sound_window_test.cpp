// The window's sound: the "Sound" switch kept between runs, the real-speed
// and real-machine presets with the clock they show, and frames that run on with or without an
// audio device.
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QSpinBox>
#include <QTest>

#include "core/uRamWaits.h"
#include "core/uRunCycles.h"
#include "sound/uSpeaker.h"
#include "core/uTurbo.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uSoundOutput.h"
#include "ui/uWindowSettings.h"
#include "ui_test_support.h"

using namespace voktest;

namespace {
using SoundWindow = WindowTest;

void RunFramesOf(TMainFormEmu* form, int frames) {
  for (int i = 0; i < frames; ++i) form->TimerMainTimer();
}
}  // namespace

TEST_F(SoundWindow, SoundSwitchIsKeptForTheNextRun) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  ASSERT_NE(form->MenuSound, nullptr);
  EXPECT_TRUE(form->MenuSound->isCheckable());
  EXPECT_TRUE(form->MenuSound->isChecked());  // on when nothing was saved
  // While the machine runs its keys are the Lvov's: no shortcut.
  EXPECT_TRUE(form->MenuSound->shortcut().isEmpty());
  form->MenuSound->trigger();
  EXPECT_FALSE(WindowSettings.Sound);
  EXPECT_FALSE(form->MenuSound->isChecked());
  EXPECT_TRUE(Exists(Home("Settings.ini")));
  CloseWindow();

  WindowSettings.Sound = true;
  StartWindow();
  EXPECT_FALSE(WindowSettings.Sound);
  EXPECT_FALSE(form->MenuSound->isChecked());
  WindowSettings.QuickKeys = 1;  // paused, it is one of the quick keys
  SetPause(1);
  EXPECT_EQ(form->MenuSound->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  QTest::keyClick(form, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(WindowSettings.Sound);
  SetPause(0);
  EXPECT_TRUE(form->MenuSound->shortcut().isEmpty());
  WindowSettings.QuickKeys = 0;
  CloseWindow();
  StartWindow();
  EXPECT_TRUE(form->MenuSound->isChecked());
}

TEST_F(SoundWindow, RealSpeedPresetSetsTheRealClockAndShowsIt) {
  StartWindow();
  ASSERT_NE(form->MenuRealSpeed, nullptr);
  EXPECT_FALSE(form->MenuRealSpeed->isChecked());
  EXPECT_EQ(form->LabelMHz->text(), "3.425 MHz");
  form->MenuRealSpeed->trigger();
  form->ApplySettings();
  EXPECT_EQ(FreqPerFrame, 44444);  // 2,222,222 cycles a second at 50 frames
  EXPECT_EQ(CyclesPerFrame, 44444);
  EXPECT_TRUE(form->MenuRealSpeed->isChecked());
  EXPECT_EQ(form->LabelMHz->text(), "2.222 MHz");
  form->MenuRealSpeed->trigger();
  form->ApplySettings();
  EXPECT_EQ(FreqPerFrame, 68500);
  EXPECT_EQ(form->LabelMHz->text(), "3.425 MHz");
}

TEST_F(SoundWindow, RealMachinePresetTakesTheRealFrameAndExcludesRealSpeed) {
  StartWindow();
  ASSERT_NE(form->MenuRealMachine, nullptr);
  EXPECT_FALSE(form->MenuRealMachine->isChecked());
  form->MenuRealMachine->trigger();
  form->ApplySettings();
  EXPECT_TRUE(form->MenuRealMachine->isChecked());
  EXPECT_FALSE(form->MenuRealSpeed->isChecked());
  EXPECT_EQ(RamWaitsOn, 1);
  EXPECT_EQ(CyclesPerFrame, 45511);
  EXPECT_EQ(form->SpinEditFPS->value(), 49);
  EXPECT_EQ(form->LabelMHz->text(), "2.222 MHz");
  // The frame timer waits 20 or 21 ms, to average 20.48.
  form->TimerMainTimer();
  EXPECT_GE(form->TimerMain.interval(), 19);
  EXPECT_LE(form->TimerMain.interval(), 21);

  // Real speed instead: the default frame rate again, and no wait states.
  form->MenuRealSpeed->trigger();
  form->ApplySettings();
  EXPECT_FALSE(form->MenuRealMachine->isChecked());
  EXPECT_TRUE(form->MenuRealSpeed->isChecked());
  EXPECT_EQ(RamWaitsOn, 0);
  EXPECT_EQ(CyclesPerFrame, 44444);
  EXPECT_EQ(form->SpinEditFPS->value(), 50);
  EXPECT_EQ(form->TimerMain.interval(), 20);

  // Ticked again, the real machine goes back to the default timing.
  form->MenuRealMachine->trigger();
  form->MenuRealMachine->trigger();
  form->ApplySettings();
  EXPECT_FALSE(form->MenuRealMachine->isChecked());
  EXPECT_FALSE(form->MenuRealSpeed->isChecked());
  EXPECT_EQ(CyclesPerFrame, 68500);
  EXPECT_EQ(form->LabelMHz->text(), "3.425 MHz");
}

TEST_F(SoundWindow, FramesRunWithOrWithoutAnAudioDeviceAndKeepLatencyLow) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  RunFramesOf(form, RomStartCycles / 68500 + 2);
  const uint64_t before = EmulatedCycles();
  RunFramesOf(form, 10);
  EXPECT_GE(EmulatedCycles() - before, 10u * 68500u - 68500u);
  EXPECT_EQ(SpeakerEventCount, 0u);  // each frame's changes are taken
  if (!SoundOutputOpen()) GTEST_SKIP() << "no audio output device here";
  EXPECT_LT(SoundOutputQueuedMs(), 60);
  Turbo = 1;  // faster than real time: nothing is written
  RunFramesOf(form, 3);
  Turbo = 0;
  EXPECT_LT(SoundOutputQueuedMs(), 60);
}

TEST_F(SoundWindow, TheAudioServerGoingAndComingBackLeavesTheWindowRunning) {
  QBuffer server;
  server.open(QIODevice::WriteOnly);
  SoundOutputFake fake;
  fake.device = &server;
  fake.format.setSampleRate(44100);
  fake.format.setChannelCount(1);
  fake.format.setSampleFormat(QAudioFormat::Int16);
  fake.bufferBytes = 44100 * 2 / 10;
  SoundOutputFakeForTest = &fake;
  struct Unset {
    ~Unset() { SoundOutputFakeForTest = nullptr; }
  } unset;
  StartWindow();
  RunFramesOf(form, 5);
  ASSERT_TRUE(SoundOutputOpen());
  EXPECT_GT(server.size(), 0);

  fake.failed = true;  // the server is killed
  RunFramesOf(form, 1);
  EXPECT_TRUE(SoundOutputLost());
  const qint64 written = server.size();
  const uint64_t before = EmulatedCycles();
  RunFramesOf(form, 50);
  EXPECT_EQ(server.size(), written);  // silent, and nothing touches the old stream
  EXPECT_GE(EmulatedCycles() - before, 49u * 68500u);

  fake.failed = false;  // it comes back
  RunFramesOf(form, 120);
  EXPECT_FALSE(SoundOutputLost());
  EXPECT_GT(server.size(), written);

  fake.failed = true;  // and goes again just before closing: the snapshot is still written
  RunFramesOf(form, 2);
  CloseWindow();
  EXPECT_TRUE(Exists(Home("OnClose.VokLVE")));
}
