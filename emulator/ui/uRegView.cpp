#include "uRegView.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <cstring>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "uCp1251.h"
#include "uDebugFonts.h"
#include "uMainFormEmu.h"

TRegViewForm* RegViewForm = nullptr;
uint8_t RegViewMode = 0;
uint8_t RegViewFps = 0;
std::string RegViewInfo;
RegisterLineState RegViewLines[RegisterLineCount];
uint64_t RegViewLastInstrCounter = 0;

namespace {
constexpr size_t InfoLimit = 255;
// Four bytes of length, the text, its zero.
char InfoResult[4 + InfoLimit + 1];
}  // namespace

TRegViewForm::TRegViewForm() {
  RegViewForm = this;
  setWindowTitle("Registers And Flags");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setFont(RegisterFont(false));
  // The information line at y 120 is whole only with a few more pixels than
  // the 125 of the layout.
  setFixedSize(245, 136);
  setFocusPolicy(Qt::StrongFocus);

  for (int i = 0; i < RegisterLineCount; ++i) {
    const RegisterLine& line = RegisterLines[i];
    Captions[i] = new QLabel(this);
    Captions[i]->move(line.captionX, line.y);
    Values[i] = new QLabel(this);
    Values[i]->setFont(RegisterFont(true));
    Values[i]->move(line.valueX, line.y);
    Values[i]->setAutoFillBackground(false);
  }
  LabelInfo = new QLabel(this);
  LabelInfo->setFont(RegisterFont(true));
  QPalette red = LabelInfo->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  LabelInfo->setPalette(red);
  LabelInfo->setGeometry(0, 120, 245, 16);

  TimerRegView.setTimerType(Qt::PreciseTimer);
  TimerRegView.setInterval(20);
  connect(&TimerRegView, &QTimer::timeout, this,
          [this] { WithErrorReport([this] { TimerRegViewTimer(); }); });

  SetRegisterAndFlagsView(RegViewMode);
}

TRegViewForm::~TRegViewForm() {
  if (RegViewForm == this) RegViewForm = nullptr;
}

void TRegViewForm::SetRegisterCaptions() {
  for (int i = 0; i < RegisterLineCount; ++i) {
    Captions[i]->setText(QString::fromLatin1(RegisterLines[i].caption));
    Captions[i]->adjustSize();
  }
}

void TRegViewForm::ShowRegisterValues() {
  for (int i = 0; i < RegisterLineCount; ++i) {
    Values[i]->setText(QString::fromLatin1(RegisterValueText(i, RegisterLineValue(i))));
    Values[i]->adjustSize();
  }
  LabelInfo->setText(FromCp1251(RegViewInfo));
}

bool TRegViewForm::IsMarked(int line) const {
  return Values[line]->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

void TRegViewForm::SetMarked(int line, bool marked) {
  QPalette p = Values[line]->palette();
  p.setColor(QPalette::WindowText, marked ? QColor(Qt::red) : palette().color(QPalette::WindowText));
  Values[line]->setPalette(p);
}

void TRegViewForm::RefreshRegisterValues() {
  if (!captionsWritten_) {
    captionsWritten_ = true;
    SetRegisterCaptions();
  }
  for (int i = 0; i < RegisterLineCount; ++i) {
    const uint32_t value = RegisterLineValue(i);
    const RegisterRefresh what = CompareRegisterLine(RegViewLines[i], value);
    if (what == RegisterRefresh::Leave) continue;
    SetMarked(i, what == RegisterRefresh::WriteChanged);
    Values[i]->setText(QString::fromLatin1(RegisterValueText(i, value)));
    Values[i]->adjustSize();
  }
  LabelInfo->setText(FromCp1251(RegViewInfo));
}

void TRegViewForm::TimerRegViewTimer() {
  if (InstrCounter == RegViewLastInstrCounter) return;  // the processor stands still
  RegViewLastInstrCounter = InstrCounter;
  RefreshRegisterValues();
}

void TRegViewForm::closeEvent(QCloseEvent* event) {
  RegViewMode = 0;
  hide();
  TimerRegView.stop();
  event->accept();
}

// The emulated keyboard works whichever window is active.
void TRegViewForm::keyPressEvent(QKeyEvent* event) {
  if (MainFormEmu) MainFormEmu->FormKeyDown(*event);
}
void TRegViewForm::keyReleaseEvent(QKeyEvent* event) {
  if (MainFormEmu) MainFormEmu->FormKeyUp(*event);
}

void ToggleRegisterView() { SetRegisterAndFlagsView(RegViewMode ^ 1); }

extern "C" {
void SetRegisterAndFlagsView(uint8_t mode) {
  RegViewMode = mode;
  TRegViewForm* form = RegViewForm;
  if (!form) return;
  if (mode == 1) {
    if (!form->TimerRegView.isActive()) form->TimerRegView.start();
    form->setVisible(true);
    form->show();
    form->SetRegisterCaptions();
    form->ShowRegisterValues();
    form->RefreshRegisterValues();
  } else if (mode == 0) {
    form->setVisible(false);
    form->TimerRegView.stop();
    form->close();
  }
}

void RefreshRegView() {
  if (RegViewForm) RegViewForm->RefreshRegisterValues();
}

void SetFPSregView(uint8_t fps) {
  RegViewFps = fps;
  if (RegViewForm) RegViewForm->TimerRegView.setInterval(TimerMainInterval(FramesPerSecond));
}

uint8_t GetFPSregView() { return RegViewFps; }

void SetInfo(const char* text) {
  RegViewInfo = text ? std::string(text, strnlen(text, InfoLimit)) : std::string();
  if (RegViewForm) RegViewForm->LabelInfo->setText(FromCp1251(RegViewInfo));
}

void GetInfo(char** result) {
  if (!result) return;
  const uint32_t length = static_cast<uint32_t>(RegViewInfo.size());
  std::memcpy(InfoResult, &length, 4);
  std::memcpy(InfoResult + 4, RegViewInfo.data(), length);
  InfoResult[4 + length] = '\0';
  *result = InfoResult + 4;
}
}
