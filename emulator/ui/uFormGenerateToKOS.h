// The "Generate to KOS" dialog: the run settings of the KolibriOS program and
// the command that writes "KOS.bin" from the machine as it stands.
#pragma once

#include <QDialog>
#include <QPointer>

#include "kos/uGenerateToKOS.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TFormGenerateToKOS : public QDialog {
 public:
  explicit TFormGenerateToKOS(QWidget* parent = nullptr);
  ~TFormGenerateToKOS() override;

  // The values the controls show, as the generator takes them.
  KosRunSettings Settings() const;

  QLabel* img1;
  QLabel* lbl2;
  QSpinBox* se1;
  QPushButton* btn3;
  QGroupBox* grp1;
  QRadioButton* rb1;
  QRadioButton* rb2;
  QRadioButton* rb3;
  QGroupBox* grp2;
  QRadioButton* rb0;
  QRadioButton* rb4;
  QRadioButton* rb5;
  QRadioButton* rb6;
  QLabel* lbl1;
  QSpinBox* se3;
  QPushButton* btn1;
  QPushButton* btn2;

  // The full path of the last file written, empty until then.
  QString LastWritten;

  void rbSliderClick(QRadioButton* checked);
  void btn3Click();
  void btn1Click();
  void btn2Click();
};

// The dialog of the stand-alone program, created once at start beside the main
// window (its parent, which it goes with) and kept, so its values last from one
// opening to the next. None in hosted mode, where "Generate to KOS" does nothing.
extern QPointer<TFormGenerateToKOS> FormGenerateToKOS;

// Creates the dialog unless it exists and makes it the command's: File /
// "Generate to KOS" (mGenerateToKOS) then shows it modally inside the pause
// bracket.
void CreateFormGenerateToKOS();

// Our own picture for the dialog, 299 x 277.
QPixmap KosPicture();
