// Tools / Settings... and Settings.ini: what the player sets is in force at once
// and again after a restart, in real windows over a temporary program folder.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QSettings>
#include <QSlider>

#include "core/uI8080.h"
#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "ui/uGamepad.h"
#include "ui/uMainFormEmuCdecl.h"
#include "ui/uPlayerSettings.h"
#include "ui/uWindowSettings.h"
#include "ui_test_support.h"
#include "video/uScreen.h"

using namespace voktest;

namespace {
using Settings = WindowTest;

// Works the open dialog as SettingsDialogHook. Widgets are found by object name, so a renamed one
// gives a null pointer and a crash here, not a failed check.
void Choose(QDialog* d) {
  d->findChild<QComboBox*>("GraphicMode")->setCurrentIndex(2);  // 768 x 512
  d->findChild<QComboBox*>("Scaling")->setCurrentIndex(1);  // keep aspect
  d->findChild<QCheckBox*>("RealSpeed")->setChecked(true);
  d->findChild<QCheckBox*>("Sound")->setChecked(false);
  d->findChild<QSlider*>("Volume")->setValue(40);
  d->findChild<QCheckBox*>("IntrBLBS")->setChecked(true);
  // AutoSnapshots ends up in SaveOnTimer, and Resume below it in OpenOnClose.
  d->findChild<QCheckBox*>("AutoSnapshots")->setChecked(false);
  d->findChild<QCheckBox*>("Resume")->setChecked(false);
  // The list counts from 0, the setting from 1: index 0 is PasteVariant 1, where the default is 2.
  d->findChild<QComboBox*>("PasteVariant")->setCurrentIndex(0);
  d->findChild<QKeySequenceEdit*>("KeyPause")->setKeySequence(QKeySequence(Qt::Key_F9));
  // ExpectChosenInForce does not look at this key; the test presses F2 at its end instead.
  d->findChild<QKeySequenceEdit*>("KeyQuickSave")->setKeySequence(QKeySequence(Qt::Key_F2));
  d->accept();
}

// Called after the dialog and again after the restart, so both ways must lead to the same state.
void ExpectChosenInForce(TMainFormEmu* form) {
  EXPECT_EQ(DrawWidth, 768);
  EXPECT_EQ(DrawHeight - ToolBarHeight, 512);  // the picture below the toolbar
  EXPECT_TRUE(form->MenuGraphicModes[2]->isChecked());
  EXPECT_EQ(form->Scaling, PictureScaling::KeepAspect);
  EXPECT_TRUE(form->MenuKeepAspect->isChecked());
  // The real-speed tick is seen in the cycles per frame, which depend on the frame rate: 44444 at
  // 50 frames a second.
  EXPECT_EQ(FreqPerFrame, RealSpeedFreqPerFrame(FramesPerSecond));
  EXPECT_FALSE(WindowSettings.Sound);
  EXPECT_EQ(WindowSettings.Volume, 40);
  EXPECT_EQ(IntrBLBSEnabled, 1);
  EXPECT_TRUE(form->MenuIntrBLBS->isChecked());
  EXPECT_FALSE(WindowSettings.SaveOnTimer);
  EXPECT_FALSE(WindowSettings.OpenOnClose);
  EXPECT_EQ(WindowSettings.PasteVariant, 1);
  EXPECT_EQ(HostKeySettings.PauseKey, QKeySequence(Qt::Key_F9));
  // The gamepad's bindings go through the dialog and the file unchanged.
  const uint8_t defaults[PadControlCount] = {0x26, 0x28, 0x25, 0x27, 0x20, 0x0D, 0x0D};
  // The array lists seven codes and would be filled up with zeros, so a new control needs its
  // default added there.
  for (int c = 0; c < PadControlCount; ++c) EXPECT_EQ(PadBindings[c], defaults[c]) << PadControlName(c);
}

// The event is handled before sendEvent returns, so the outcome can be checked in the next line.
// `keycode` goes in as the native scan code beside Qt's own key: 75 with F9, 68 with F2.
void Key(TMainFormEmu* form, QEvent::Type type, int qtKey, quint32 keycode) {
  QKeyEvent event(type, qtKey, Qt::NoModifier, keycode, 0, 0);
  QCoreApplication::sendEvent(form->Client, &event);
}
}  // namespace

TEST_F(Settings, WhatTheDialogSetsIsInForceAndKeptAcrossARestart) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  // The defaults: the stand-alone start's.
  EXPECT_EQ(DrawWidth, 512);
  EXPECT_TRUE(WindowSettings.SaveOnTimer);
  EXPECT_TRUE(WindowSettings.OpenOnClose);
  EXPECT_EQ(WindowSettings.PasteVariant, 2);
  ASSERT_NE(form->MenuSettings, nullptr);
  // Set before the trigger and taken off right after it: the hook runs while trigger() is still at
  // work.
  SettingsDialogHook = Choose;
  form->MenuSettings->trigger();
  SettingsDialogHook = nullptr;
  ExpectChosenInForce(form);
  form->move(120, 90);
  ProcessEvents();
  const QPoint place = form->pos();
  CloseWindow();
  EXPECT_FALSE(Exists(Home("OnClose.VokLVE")));  // no resumption: no close snapshot either

  const QSettings file(QString::fromStdString(Home("Settings.ini")), QSettings::IniFormat);
  EXPECT_EQ(file.value("Window/ModeWidth").toInt(), 768);
  EXPECT_EQ(file.value("HostKeys/Pause").toString(), "F9");

  // Without this, values left in memory by the first window could pass the checks with nothing
  // read from the file.
  ResetWindowSettings();
  StartWindow();
  ExpectChosenInForce(form);
  EXPECT_EQ(form->pos(), place);

  // The paste shortcut follows the variant; the chosen keys are the window's.
  SetPause(1);
  EXPECT_EQ(form->MenuPaste1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
  EXPECT_TRUE(form->MenuPaste2->shortcut().isEmpty());
  SetPause(0);
  Key(form, QEvent::KeyPress, Qt::Key_F9, 75);
  EXPECT_EQ(Paused, 1);
  // The pause key belongs to the window: it must not also press a key of the emulated keyboard.
  for (int line = 0; line < 12; ++line) EXPECT_EQ(KeyboardLines[line], 0) << line;
  Key(form, QEvent::KeyRelease, Qt::Key_F9, 75);
  // The release in between changes nothing; this second press toggles the pause off again.
  Key(form, QEvent::KeyPress, Qt::Key_F9, 75);
  EXPECT_EQ(Paused, 0);
  Key(form, QEvent::KeyRelease, Qt::Key_F9, 75);
  Key(form, QEvent::KeyPress, Qt::Key_F2, 68);
  EXPECT_TRUE(Exists(Home("QuickSave.VokLVE")));
}

// One speed preset at a time: ticking one in the dialog unticks the other.
TEST_F(Settings, RealMachineIsKeptAndExcludesRealSpeed) {
  VOK_SKIP_WITHOUT_ROM();
  StartWindow();
  // Both directions are tried: the machine's tick clears real speed, then real speed's clears the
  // machine. The last tick decides what is accepted, RealMachine.
  SettingsDialogHook = [](QDialog* d) {
    auto* real = d->findChild<QCheckBox*>("RealSpeed");
    auto* machine = d->findChild<QCheckBox*>("RealMachine");
    real->setChecked(true);
    machine->setChecked(true);
    EXPECT_FALSE(real->isChecked());
    real->setChecked(true);
    EXPECT_FALSE(machine->isChecked());
    machine->setChecked(true);
    d->accept();
  };
  form->MenuSettings->trigger();
  SettingsDialogHook = nullptr;
  EXPECT_EQ(SpeedPresetInForce(), SpeedPreset::RealMachine);
  CloseWindow();
  EXPECT_TRUE(QSettings(QString::fromStdString(Home("Settings.ini")), QSettings::IniFormat)
                  .value("Window/RealMachine")
                  .toBool());

  ResetWindowSettings();
  StartWindow();
  EXPECT_EQ(SpeedPresetInForce(), SpeedPreset::RealMachine);
  EXPECT_TRUE(form->MenuRealMachine->isChecked());
  EXPECT_EQ(FreqPerFrame, RealMachineFreqPerFrame);
  // This preset brings its own frame rate, so cycles per frame and frames per second must both
  // come back.
  EXPECT_EQ(FramesPerSecond, RealMachineFramesPerSecond);
}

TEST_F(Settings, AMissingOrDamagedFileGivesTheDefaults) {
  // Written before the start, which reads it. Each entry is bad in its own way: numbers out of
  // range, a word for a number, a geometry that is none.
  WriteBytes(Home("Settings.ini"),
             "[Window]\nModeWidth=99999\nModeHeight=abc\nVolume=250\nPasteVariant=7\nGeometry=junk\n");
  StartWindow();
  const PlayerSettings read = ReadPlayerSettings();
  // A fresh PlayerSettings holds the defaults, so the checks follow if those change.
  const PlayerSettings d;
  EXPECT_EQ(read.ModeWidth, d.ModeWidth);
  EXPECT_EQ(read.ModeHeight, d.ModeHeight);
  EXPECT_EQ(read.Volume, d.Volume);
  EXPECT_EQ(read.PasteVariant, d.PasteVariant);
  EXPECT_FALSE(read.Geometry.isValid());
  EXPECT_EQ(DrawWidth, 512);
}
