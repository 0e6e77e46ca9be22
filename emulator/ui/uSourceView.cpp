/*
 * Shows a program's source with line numbers, tints the lines that hold a breakpoint and the line
 * the paused machine stands on, and turns keys and buttons into debugger commands. Refresh is the
 * centre: it reloads the file list when DebugLinesGeneration has changed, picks the file, has
 * ShowFile load it and Mark tint it, then scrolls to the program counter's line. The methods share
 * shownFile_, an index into DebugLines.Files or a negative number for none. They also rely on text
 * block n holding source line n + 1.
 */
#include "uSourceView.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTextBlock>
#include <QVBoxLayout>
#include <string>

#include "core/uI8080.h"
#include "core/uRunCycles.h"
#include "debug/uBreakpoints.h"
#include "debug/uDebugLines.h"
#include "debug/uWatch.h"
#include "uBreakpointsView.h"
#include "uCp1251.h"
#include "uDebugCommands.h"
#include "uMainFormEmu.h"

TSourceViewForm* SourceViewForm = nullptr;

namespace {
// A source is UTF-8 where it reads as such, else Windows-1251 (the listers'
// and TASM's sources for the Lvov).
QString DecodeSource(const QByteArray& bytes) {
  // The conversion runs when decode's result is assigned to the QString, so hasError has to be
  // asked after that. Stateless makes a sequence cut off at the end an error instead of something
  // kept for a next call. The Windows-1251 bytes CF F0, for example, fail as UTF-8 because F0
  // cannot continue the sequence that CF opens, and go to FromCp1251.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) return text;
  return FromCp1251(bytes.toStdString());
}

QString FileLabel(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }
}  // namespace

TSourceViewForm::TSourceViewForm() {
  SourceViewForm = this;
  setObjectName("SourceViewForm");
  setWindowTitle(TMainFormEmu::tr("Source"));
  setWindowFlags(Qt::Window);
  resize(560, 480);
  Files = new QComboBox(this);
  Text = new QPlainTextEdit(this);
  Text->setReadOnly(true);
  Text->setLineWrapMode(QPlainTextEdit::NoWrap);
  Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  Text->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  Info = new QLabel(this);
  ButtonStepLine = new QPushButton(TMainFormEmu::tr("Step line (F7)"), this);
  ButtonStepOverLine = new QPushButton(TMainFormEmu::tr("Step over line (F8)"), this);
  ButtonContinue = new QPushButton(TMainFormEmu::tr("Continue (F5)"), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Files);
  layout->addWidget(Text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ButtonStepLine);
  buttons->addWidget(ButtonStepOverLine);
  buttons->addWidget(ButtonContinue);
  layout->addLayout(buttons);
  layout->addWidget(Info);
  // activated comes from the user's choice alone, so the clear, addItem and setCurrentIndex calls
  // in Refresh and ShowFile do not lead back into ShowFile.
  connect(Files, &QComboBox::activated, this, [this](int index) { ShowFile(index); });
  connect(ButtonStepLine, &QPushButton::clicked, this, [] { DebugLineStep(false); });
  connect(ButtonStepOverLine, &QPushButton::clicked, this, [] { DebugLineStep(true); });
  connect(ButtonContinue, &QPushButton::clicked, this, [] { DebugContinue(); });
  Refresh();
}

TSourceViewForm::~TSourceViewForm() {
  if (SourceViewForm == this) SourceViewForm = nullptr;
}

void TSourceViewForm::ShowFile(int file) {
  // Set before the file is opened, so one that cannot be read is not tried again by every Refresh.
  // A new generation or a pick in the list reads it anew.
  shownFile_ = file;
  if (file < 0 || file >= static_cast<int>(DebugLines.Files.size())) {
    Text->setPlainText(TMainFormEmu::tr("No source lines: assemble a program with Tools / Assemble and run, "
                                        "or open a tape image with its .debug.json beside it."));
    return;
  }
  const QString path = QString::fromStdString(DebugLines.Files[static_cast<size_t>(file)]);
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    Text->setPlainText(TMainFormEmu::tr("%1 cannot be read: %2").arg(path, in.errorString()));
    return;
  }
  // A source is a few hundred KB at most; anything huge is not one.
  constexpr qint64 LargestSource = 16 << 20;
  if (in.size() > LargestSource) {
    Text->setPlainText(TMainFormEmu::tr("%1 is larger than 16 MB: not shown").arg(path));
    return;
  }
  QStringList lines = DecodeSource(in.read(LargestSource + 1)).split('\n');
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();  // the last line's end
  QString numbered;
  for (int i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    // The source line is joined on after arg has run, so a "%1" inside it stays as written.
    numbered += QString("%1  ").arg(i + 1, 5) + line;
    if (i + 1 < lines.size()) numbered += '\n';
  }
  Text->setPlainText(numbered);
  if (Files->currentIndex() != file) Files->setCurrentIndex(file);
}

void TSourceViewForm::Refresh() {
  if (seenLines_ != DebugLinesGeneration) {
    seenLines_ = DebugLinesGeneration;
    Files->clear();
    for (const std::string& f : DebugLines.Files) Files->addItem(FileLabel(f), QString::fromStdString(f));
    // -2 is neither an index nor the -1 that stands for no files, so the comparison below calls
    // ShowFile even when the wanted file has the same index as before.
    shownFile_ = -2;  // read again: a rebuild may have changed it
  }
  const DebugLineRange* at = Paused ? DebugLineAt(RgPC) : nullptr;
  // A file picked by hand stays while the machine runs, but gives way at the next Refresh if the
  // machine is paused on a known line.
  const int wanted = at ? at->File : (shownFile_ >= 0 ? shownFile_ : (DebugLines.Files.empty() ? -1 : 0));
  if (wanted != shownFile_) ShowFile(wanted);
  Mark();
  if (at && at->File == shownFile_) {
    QTextCursor cursor(Text->document()->findBlockByNumber(at->Line - 1));
    Text->setTextCursor(cursor);
    Text->centerCursor();
  }
}

void TSourceViewForm::Mark() {
  QList<QTextEdit::ExtraSelection> marks;
  if (shownFile_ >= 0) {
    const auto mark = [&](int line, const QColor& colour) {
      const QTextBlock block = Text->document()->findBlockByNumber(line - 1);
      if (!block.isValid()) return;
      QTextEdit::ExtraSelection s;
      s.cursor = QTextCursor(block);
      s.format.setBackground(colour);
      s.format.setProperty(QTextFormat::FullWidthSelection, true);
      marks.append(s);
    };
    // A range covers Length bytes from Address and wraps at 64 KB: FFFE with Length 3 looks at
    // FFFE, FFFF and 0000. A breakpoint on any of them tints the line.
    for (const DebugLineRange& r : DebugLines.Ranges) {
      if (r.File != shownFile_) continue;
      for (int i = 0; i < r.Length; ++i) {
        if (BreakpointAt[(r.Address + i) & 0xFFFF]) {
          mark(r.Line, QColor(255, 200, 200));
          break;
        }
      }
    }
    const DebugLineRange* at = Paused ? DebugLineAt(RgPC) : nullptr;
    if (at && at->File == shownFile_) mark(at->Line, QColor(255, 240, 150));
  }
  Text->setExtraSelections(marks);
}

int TSourceViewForm::CursorLine() const { return Text->textCursor().blockNumber() + 1; }

void TSourceViewForm::ToggleBreakpointOnCursorLine() {
  if (shownFile_ < 0) return;
  const std::string& file = DebugLines.Files[static_cast<size_t>(shownFile_)];
  const std::optional<uint16_t> address = DebugLineAddress(file, CursorLine());
  if (!address) {
    ShowInfo(TMainFormEmu::tr("Line %1 holds no code").arg(CursorLine()));
    return;
  }
  if (BreakpointAt[*address]) {
    RemoveBreakpoint(*address);
  } else {
    std::string error;
    const std::string where = file + ":" + std::to_string(CursorLine());
    if (!SetBreakpointAt(where, "", error)) ShowInfo(QString::fromStdString(error));
  }
  RefreshBreakpointsView();
  RefreshDebugViews();
}

void TSourceViewForm::ShowInfo(const QString& text) { Info->setText(text); }

void TSourceViewForm::keyPressEvent(QKeyEvent* event) {
  const bool plain = event->modifiers() == Qt::NoModifier;
  if (plain && event->key() == Qt::Key_F2) return ToggleBreakpointOnCursorLine();
  if (plain && event->key() == Qt::Key_F7) return DebugLineStep(false);
  if (plain && event->key() == Qt::Key_F8) return DebugLineStep(true);
  if (plain && event->key() == Qt::Key_F5) return DebugContinue();
  QWidget::keyPressEvent(event);
}

void ToggleSourceView() {
  if (!SourceViewForm) new TSourceViewForm();
  if (SourceViewForm->isVisible()) {
    SourceViewForm->hide();
  } else {
    // RefreshSourceView passes over a hidden window, so what it holds may be out of date until
    // this call.
    SourceViewForm->Refresh();
    SourceViewForm->show();
    SourceViewForm->raise();
  }
}

bool SourceViewActive() { return SourceViewForm && SourceViewForm->isActiveWindow(); }

void RefreshSourceView() {
  if (SourceViewForm && SourceViewForm->isVisible()) SourceViewForm->Refresh();
}
