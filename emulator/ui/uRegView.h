// The registers and flags window: registers, pairs, PC, SP, the flag byte and
// five flags, changed values in red, and an information line a host sets.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>

#include "debug/uRegisterTexts.h"

class TRegViewForm : public QWidget {
  Q_OBJECT
 public:
  TRegViewForm();  // applies RegViewMode
  ~TRegViewForm() override;

  QLabel* Captions[RegisterLineCount] = {};
  QLabel* Values[RegisterLineCount] = {};
  QLabel* LabelInfo = nullptr;
  QTimer TimerRegView;

  void SetRegisterCaptions();
  void ShowRegisterValues();
  void RefreshRegisterValues();
  void TimerRegViewTimer();
  bool IsMarked(int line) const;  // shown in red

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void SetMarked(int line, bool marked);
  bool captionsWritten_ = false;
};

extern TRegViewForm* RegViewForm;
extern uint8_t RegViewMode;
extern uint8_t RegViewFps;
extern std::string RegViewInfo;  // at most 255 characters, Windows-1251
// What each line showed at the last recolouring refresh; kept while hidden.
extern RegisterLineState RegViewLines[RegisterLineCount];
extern uint64_t RegViewLastInstrCounter;

void ToggleRegisterView();

extern "C" {
void SetRegisterAndFlagsView(uint8_t mode);
void RefreshRegView();
void SetFPSregView(uint8_t fps);
uint8_t GetFPSregView();
void SetInfo(const char* text);
// `result` receives a text owned by the emulator, valid until the next call,
// with its length in the four bytes before the first character.
void GetInfo(char** result);
}
