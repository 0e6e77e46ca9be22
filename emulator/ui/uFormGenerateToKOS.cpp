/*
 * Runs a modal dialog that collects a speed, a graphic mode, a slider type and a delay, and hands
 * them to GenerateToKOS. CreateFormGenerateToKOS makes the dialog and installs
 * GenerateToKOSCommand as the hook; the command checks for the template, then runs the dialog
 * inside InPauseBracket. The choice of slider decides whether the delay can be edited, and Create
 * reads the controls through Settings. The destructor takes the hook out again, so the hook does
 * not outlast the dialog.
 */
#include "uFormGenerateToKOS.h"

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kos/KOSPattern2.h"
#include "uFileCommands.h"
#include "uMainFormEmu.h"
#include "uToolWindows.h"

// A QPointer turns null when the parent window deletes the dialog, so the tests in the command and
// in CreateFormGenerateToKOS never see a dangling pointer.
QPointer<TFormGenerateToKOS> FormGenerateToKOS;

namespace {
void GenerateToKOSCommand() {
  if (!KosTemplateAvailable()) {
    ShowUserMessage(QString::fromUtf8(KosNotAvailableText), MessageKind::Information);
    return;
  }
  InPauseBracket([] {
    if (FormGenerateToKOS) FormGenerateToKOS->exec();
  });
}
}  // namespace

QPixmap KosPicture() {
  QPixmap picture(299, 277);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  // A monitor showing a four-colour screen, on a deep blue disc.
  QLinearGradient sky(0, 0, 0, 277);
  sky.setColorAt(0, QColor(40, 90, 200));
  sky.setColorAt(1, QColor(10, 25, 80));
  p.setBrush(sky);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(10, 4, 279, 269));
  p.setBrush(QColor(225, 225, 230));
  p.drawRoundedRect(QRectF(52, 60, 195, 140), 12, 12);
  p.drawRect(QRectF(130, 200, 40, 22));
  p.drawRoundedRect(QRectF(95, 220, 110, 14), 5, 5);
  p.setBrush(Qt::black);
  p.drawRect(QRectF(66, 72, 167, 116));
  const QColor colours[3] = {QColor(0, 255, 0), QColor(0, 0, 255), QColor(255, 0, 0)};
  for (int i = 0; i < 3; ++i) {
    p.setBrush(colours[i]);
    // The bars start at x = 82, 130 and 178, each 36 wide, so the last ends at 214, inside the
    // screen's right edge at 233.
    p.drawRect(QRectF(82 + 48 * i, 150, 36, 22));
  }
  p.setPen(QColor(0, 255, 0));
  QFont font("Monospace", 20, QFont::Bold);
  font.setStyleHint(QFont::TypeWriter);
  p.setFont(font);
  p.drawText(QRectF(66, 80, 167, 60), Qt::AlignCenter, "KOS");
  return picture;
}

TFormGenerateToKOS::TFormGenerateToKOS(QWidget* parent) : QDialog(parent) {
  setWindowTitle(TMainFormEmu::tr("Generate to KOS"));
  setModal(true);
  QFont tahoma("Tahoma");
  tahoma.setPointSize(8);
  setFont(tahoma);

  img1 = new QLabel(this);
  img1->setFixedSize(153, 137);
  img1->setAlignment(Qt::AlignCenter);
  // The height limits the scaling: 137 / 277 makes the picture about 148 wide, centred in the
  // label's 153.
  img1->setPixmap(KosPicture().scaled(153, 137, Qt::KeepAspectRatio, Qt::SmoothTransformation));

  lbl2 = new QLabel(TMainFormEmu::tr("Tacts in block (Speed):"), this);
  se1 = new QSpinBox(this);
  se1->setRange(1, 999999);  // six characters at most
  se1->setSingleStep(10);
  se1->setValue(43500);
  btn3 = new QPushButton(TMainFormEmu::tr("Default"), this);

  grp1 = new QGroupBox(TMainFormEmu::tr("Graphic mode:"), this);
  // Radio buttons exclude each other among siblings, so the group box as parent keeps the mode and
  // slider choices independent.
  rb1 = new QRadioButton("256x256", grp1);
  rb2 = new QRadioButton("512x512", grp1);
  rb3 = new QRadioButton("768x512", grp1);
  rb2->setChecked(true);
  auto* modes = new QVBoxLayout(grp1);
  for (QRadioButton* b : {rb1, rb2, rb3}) modes->addWidget(b);

  grp2 = new QGroupBox(TMainFormEmu::tr("Type of slider:"), this);
  rb0 = new QRadioButton("0", grp2);
  rb4 = new QRadioButton("1", grp2);
  rb5 = new QRadioButton("2", grp2);
  rb6 = new QRadioButton("3", grp2);
  rb6->setChecked(true);
  auto* sliders = new QVBoxLayout(grp2);
  for (QRadioButton* b : {rb0, rb4, rb5, rb6}) {
    sliders->addWidget(b);
    // Qt emits clicked for the user's choice but not for setChecked, so code that checks a slider
    // button has to call rbSliderClick itself.
    connect(b, &QRadioButton::clicked, this, [this, b] { rbSliderClick(b); });
  }

  lbl1 = new QLabel(TMainFormEmu::tr("Delay:"), this);
  se3 = new QSpinBox(this);
  se3->setRange(1, 999);  // three characters at most
  se3->setValue(2);
  // Matches slider type 3, checked above: rbSliderClick enables the delay for types 1 and 2 alone.
  lbl1->setEnabled(false);
  se3->setEnabled(false);

  btn1 = new QPushButton(TMainFormEmu::tr("Create"), this);
  QFont bold = btn1->font();
  bold.setBold(true);
  btn1->setFont(bold);
  btn1->setDefault(true);
  btn2 = new QPushButton(TMainFormEmu::tr("Cancel"), this);
  connect(btn3, &QPushButton::clicked, this, [this] { btn3Click(); });
  connect(btn1, &QPushButton::clicked, this, [this] { btn1Click(); });
  connect(btn2, &QPushButton::clicked, this, [this] { btn2Click(); });

  auto* speed = new QHBoxLayout;
  speed->addWidget(lbl2);
  speed->addWidget(se1);
  speed->addWidget(btn3);
  auto* delay = new QHBoxLayout;
  delay->addWidget(lbl1);
  delay->addWidget(se3);
  delay->addStretch();
  auto* groups = new QHBoxLayout;
  groups->addWidget(grp1);
  groups->addWidget(grp2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btn1);
  buttons->addWidget(btn2);
  auto* right = new QVBoxLayout;
  right->addLayout(speed);
  right->addLayout(groups);
  right->addLayout(delay);
  right->addLayout(buttons);
  auto* all = new QHBoxLayout(this);
  all->addWidget(img1, 0, Qt::AlignTop);
  all->addLayout(right);
  all->setSizeConstraint(QLayout::SetFixedSize);  // a fixed-size dialog
}

KosRunSettings TFormGenerateToKOS::Settings() const {
  KosRunSettings s;
  s.speed = se1->value();
  // Codes follow the order of the buttons, with the preselected one as the fallback here and
  // below. An untouched dialog gives speed 43500, mode 1, slider 3 and delay 2.
  s.graphicMode = rb1->isChecked() ? 0 : rb3->isChecked() ? 2 : 1;
  s.sliderType = rb0->isChecked() ? 0 : rb4->isChecked() ? 1 : rb5->isChecked() ? 2 : 3;
  s.delay = se3->value();
  return s;
}

// Each click puts the delay back to its starting value, dropping what the user typed. A disabled
// delay is still passed on by Settings: 0 for type 0, 2 for type 3.
void TFormGenerateToKOS::rbSliderClick(QRadioButton* checked) {
  const bool usesDelay = checked == rb4 || checked == rb5;
  lbl1->setEnabled(usesDelay);
  se3->setEnabled(usesDelay);
  // The minimum goes first because the spin box clamps its value: with the minimum still 1,
  // setValue(0) would leave 1.
  se3->setMinimum(checked == rb0 ? 0 : 1);
  se3->setValue(checked == rb0 ? 0 : 2);
}

// The same number as the constructor's starting value; change both together.
void TFormGenerateToKOS::btn3Click() { se1->setValue(43500); }

void TFormGenerateToKOS::btn1Click() {
  // A failed write is reported and the dialog stays open for another try.
  try {
    // When the generator throws, the assignment does not happen and LastWritten keeps the path of
    // the previous success.
    LastWritten = PathText(GenerateToKOS(Settings()));
  } catch (const std::exception& e) {
    ShowErrorReport(QString::fromLocal8Bit(e.what()));
    return;
  }
  // Hides the dialog before the message appears. exec, and with it the pause bracket, returns only
  // after this slot has ended.
  accept();
  ShowInformation(TMainFormEmu::tr("Written: %1").arg(LastWritten));
}

void TFormGenerateToKOS::btn2Click() { reject(); }

TFormGenerateToKOS::~TFormGenerateToKOS() {
  // Clears the hook only if it is still this file's command, so another function installed there
  // stays.
  if (ToolWindowHooks.GenerateToKOS == GenerateToKOSCommand) ToolWindowHooks.GenerateToKOS = nullptr;
}

// A repeated call keeps the existing dialog with its values and just sets the hook again.
void CreateFormGenerateToKOS() {
  if (!FormGenerateToKOS) FormGenerateToKOS = new TFormGenerateToKOS(MainFormEmu);
  ToolWindowHooks.GenerateToKOS = GenerateToKOSCommand;
}
