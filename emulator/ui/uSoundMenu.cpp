#include "uSoundMenu.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "uMainFormEmu.h"
#include "uSoundOutput.h"
#include "uWindowSettings.h"

void BuildSoundMenu(TMainFormEmu* form, QMenu* tools) {
  form->MenuSound = tools->addAction(TMainFormEmu::tr("Sound"));
  form->MenuSound->setCheckable(true);
  form->MenuSound->setChecked(WindowSettings.Sound);
  // Its shortcut comes and goes with the other quick keys: while the machine
  // runs, Ctrl, Alt and S are the Lvov's.
  form->addAction(form->MenuSound);
  QObject::connect(form->MenuSound, &QAction::triggered, form, [form] {
    WindowSettings.Sound = !WindowSettings.Sound;
    WithErrorReport(SaveSoundSetting);
    UpdateSoundMenu(form);
  });

  // The real computer's 2.2222 MHz at the present frame rate; or its frame rate
  // and its RAM's wait states too. Ticking one again goes back to the default.
  auto preset = [form, tools](const QString& text, SpeedPreset chosen) {
    QAction* action = tools->addAction(text);
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, form, [form, chosen] {
      SetSpeedPreset(SpeedPresetInForce() == chosen ? SpeedPreset::Default : chosen);
      UpdateSoundMenu(form);
    });
    return action;
  };
  form->MenuRealSpeed = preset(TMainFormEmu::tr("Real speed (2.22 MHz)"), SpeedPreset::RealSpeed);
  form->MenuRealMachine = preset(TMainFormEmu::tr("Real machine (48.8 frames/s, RAM wait states)"), SpeedPreset::RealMachine);

  // The clock goes beside whatever the menu bar's corner shows already.
  QMenuBar* bar = form->menuBar();
  auto* corner = new QWidget(bar);
  auto* row = new QHBoxLayout(corner);
  row->setContentsMargins(0, 0, 6, 0);
  row->setSpacing(6);
  if (QWidget* before = bar->cornerWidget(Qt::TopRightCorner)) row->addWidget(before);
  form->LabelMHz = new QLabel(corner);
  row->addWidget(form->LabelMHz);
  bar->setCornerWidget(corner, Qt::TopRightCorner);
  UpdateSoundMenu(form);
}

void UpdateSoundMenu(TMainFormEmu* form) {
  if (!form || !form->MenuSound) return;
  form->MenuSound->setChecked(WindowSettings.Sound);
  const SpeedPreset speed = SpeedPresetInForce();
  form->MenuRealSpeed->setChecked(speed == SpeedPreset::RealSpeed);
  form->MenuRealMachine->setChecked(speed == SpeedPreset::RealMachine);
  // Called ten times a second with the settings: the text is made anew only
  // for a new rate.
  static double textRate = -1;
  static QString text;
  if (const double rate = MachineCyclesPerSecond(); rate != textRate) {
    textRate = rate;
    text = QString::number(rate / 1e6, 'f', 3) + " MHz";
  }
  if (form->LabelMHz->text() != text) form->LabelMHz->setText(text);
  // The menu bar lays its corner out only when it is set, so a corner whose
  // texts have grown or shrunk is set again.
  QWidget* corner = form->LabelMHz->parentWidget();
  static QSize laidOut;
  if (corner && corner->sizeHint() != laidOut) {
    laidOut = corner->sizeHint();
    corner->resize(laidOut);
    form->menuBar()->setCornerWidget(corner, Qt::TopRightCorner);
  }
}
