#include "uSoundMenu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include "core/uMachineSpeed.h"
#include "core/uRunCycles.h"
#include "uMainFormEmu.h"
#include "uSoundOutput.h"
#include "uWindowSettings.h"

void BuildSoundMenu(TMainFormEmu* form, QMenu* tools) {
  form->MenuSound = tools->addAction("Sound");
  form->MenuSound->setCheckable(true);
  form->MenuSound->setChecked(WindowSettings.Sound);
  form->MenuSound->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  form->addAction(form->MenuSound);  // the shortcut works while the menu is hidden, too
  QObject::connect(form->MenuSound, &QAction::triggered, form, [form] {
    WindowSettings.Sound = !WindowSettings.Sound;
    SaveSoundSetting();
    UpdateSoundMenu(form);
  });

  // The real computer's 2.2222 MHz at the present frame rate, or back to the default budget.
  form->MenuRealSpeed = tools->addAction("Real speed (2.22 MHz)");
  form->MenuRealSpeed->setCheckable(true);
  QObject::connect(form->MenuRealSpeed, &QAction::triggered, form, [form] {
    const int32_t real = RealSpeedFreqPerFrame(FramesPerSecond);
    FreqPerFrame = FreqPerFrame == real ? DefaultFreqPerFrame : real;
    UpdateSoundMenu(form);
  });

  form->LabelMHz = new QLabel(form->menuBar());
  form->LabelMHz->setContentsMargins(4, 0, 6, 0);
  form->menuBar()->setCornerWidget(form->LabelMHz, Qt::TopRightCorner);
  UpdateSoundMenu(form);
}

void UpdateSoundMenu(TMainFormEmu* form) {
  if (!form || !form->MenuSound) return;
  form->MenuSound->setChecked(WindowSettings.Sound);
  form->MenuRealSpeed->setChecked(FreqPerFrame == RealSpeedFreqPerFrame(FramesPerSecond));
  const QString text = QString::number(MachineCyclesPerSecond() / 1e6, 'f', 3) + " MHz";
  if (form->LabelMHz->text() != text) form->LabelMHz->setText(text);
}
