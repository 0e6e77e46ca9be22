/*
 * Builds the Tape menu and carries out its commands on the tape deck, from the file dialogs to the
 * messages shown afterwards. The commands entered through the local entry helper finish with
 * UpdateTapeStatus, which also goes to a timer, so the corner label follows both the user and the
 * running deck. TapeRecordingUnsaved ties the commands together: Record sets it, a successful
 * save, insert or eject clears it, and MayDropTheRecording consults it before a tape is replaced
 * or ejected. File names are asked for through replaceable function pointers, and the last folder
 * chosen is shared by the insert and save dialogs.
 */
#include "uTapeCommands.h"

#include <QActionGroup>
#include <QFileDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "core/uI8080.h"
#include "tape/uTapeDeck.h"
#include "uFileCommands.h"
#include "uFrameRiders.h"
#include "uMainFormEmu.h"

namespace {

// Null until BuildTapeMenu runs and again once the form is destroyed, so users of it must check
// first.
QLabel* StatusLabel = nullptr;
// Empty until a file has been picked, which leaves the first dialog to Qt's default folder.
QString LastFolder;

QString DialogTape(const QString& startFolder) {
  return QFileDialog::getOpenFileName(MainFormEmu, TMainFormEmu::tr("Insert tape"), startFolder,
                                      TMainFormEmu::tr("Tapes (*.lvt *.LVT *.wav *.WAV *.flac *.ogg);;All files (*)"));
}

QString DialogRecording(const QString& startFolder) {
  return QFileDialog::getSaveFileName(MainFormEmu, TMainFormEmu::tr("Save recording"), startFolder,
                                      TMainFormEmu::tr("WAV sound (*.wav *.WAV)"));
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

// Whatever is not Save or Discard counts as Cancel, including closing the box with Escape, so the
// recording is kept unless the user clearly gives it up.
UnsavedRecordingAnswer BoxUnsavedRecording() {
  const auto button = QMessageBox::question(
      MainFormEmu, TMainFormEmu::tr("Tape"), TMainFormEmu::tr("The tape holds a recording that has not been saved.\nSave it first?"),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (button == QMessageBox::Save) return UnsavedRecordingAnswer::Save;
  if (button == QMessageBox::Discard) return UnsavedRecordingAnswer::Discard;
  return UnsavedRecordingAnswer::Cancel;
}

// Returns true only when the file was written. An empty deck or a cancelled dialog gives false,
// which makes MayDropTheRecording stop the command that asked.
bool SaveRecordingFromDialog() {
  if (GetTapeState() == TapeState::Empty) {
    ShowUserMessage(TMainFormEmu::tr("There is no tape to save."), MessageKind::Warning);
    return false;
  }
  QString path = AskRecordingFileName(LastFolder);
  if (path.isEmpty()) return false;
  // A name without a suffix gets one: "demo" becomes "demo.wav", while "demo.x" stays as typed.
  if (QFileInfo(path).suffix().isEmpty()) path += ".wav";
  LastFolder = FolderOf(path);
  return TapeSaveRecordingCommand(NativePath(path));
}

}  // namespace

bool TapeRecordingUnsaved = false;
UnsavedRecordingAnswer (*AskUnsavedRecording)() = BoxUnsavedRecording;

bool MayDropTheRecording() {
  if (!TapeRecordingUnsaved) return true;
  // On Save the answer is that of the save itself, so a cancelled file dialog or a failed write
  // also blocks the caller. The flag is then cleared inside TapeSaveRecordingCommand, not here.
  switch (AskUnsavedRecording()) {
    case UnsavedRecordingAnswer::Save: return SaveRecordingFromDialog();
    case UnsavedRecordingAnswer::Discard: TapeRecordingUnsaved = false; return true;
    case UnsavedRecordingAnswer::Cancel: break;
  }
  return false;
}

QString (*AskTapeFileName)(const QString& startFolder) = DialogTape;
QString (*AskRecordingFileName)(const QString& startFolder) = DialogRecording;

QLabel* TapeStatusLabel() { return StatusLabel; }

void UpdateTapeStatus() {
  // The deck and the turbo state are served before the label is checked, so they are kept up to
  // date even when there is no label.
  TapeDeckIdle(RgPC);
  if (MainFormEmu) MainFormEmu->UpdateTurbo();  // fast load follows the deck
  if (!StatusLabel) return;
  const TapeState state = GetTapeState();
  QString text;
  if (state != TapeState::Empty) {
    // Short, so that it fits beside the menus of the smallest window.
    static const char* const Marks[] = {"", "\u25A0", "\u25B6", "\u25CF"};
    // Turns deck cycles into minutes and seconds, dropping the fraction: 125 seconds' worth of
    // cycles gives "2:05". The seconds are padded to two digits so that the width stays steady.
    const auto clock = [](uint64_t cycles) {
      const uint64_t s = cycles / TapeCyclesPerSecond;
      return QString("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QChar('0'));
    };
    // The numeric value of the state picks the mark, so Marks must keep the order of TapeState,
    // with Empty at index 0. A new state needs a new entry there.
    text = TMainFormEmu::tr("Tape %1 %2/%3 ")
               .arg(QString::fromUtf8(Marks[static_cast<int>(state)]), clock(TapePosition()), clock(TapeLength()));
    if (!TapeDamageNotice().empty()) text += QString::fromLocal8Bit(TapeDamageNotice().c_str()) + " ";
  }
  // Most calls find the same second still showing. Leaving here spares the menu bar a new layout;
  // the tooltip is therefore renewed only together with the text.
  if (text == StatusLabel->text()) return;
  StatusLabel->setText(text);
  StatusLabel->setToolTip(QString::fromLocal8Bit(TapeStatusText().c_str()));
  // The menu bar places its corner widget only when it is set.
  if (auto* bar = qobject_cast<QMenuBar*>(StatusLabel->parentWidget())) bar->setCornerWidget(StatusLabel);
}

bool TapeInsertCommand(const std::string& path) {
  std::string error;
  const bool ok = TapeInsertFile(path, error);
  if (!ok) ShowErrorReport(QString::fromLocal8Bit(error.c_str()));
  UpdateTapeStatus();
  return ok;
}

bool TapeSaveRecordingCommand(const std::string& wavPath) {
  // Set inside the callback after TapeSaveRecording has returned. If that call throws, the lines
  // after it are skipped, so the result stays false and the recording still counts as unsaved.
  bool saved = false;
  WithErrorReport([&wavPath, &saved] {
    const TapeSaveResult result = TapeSaveRecording(wavPath);
    QStringList lines;
    lines << TMainFormEmu::tr("Saved %1").arg(PathText(wavPath));
    for (const std::string& p : result.ImagePaths) lines << TMainFormEmu::tr("Tape image %1").arg(PathText(p));
    for (const std::string& m : result.Messages) lines << QString::fromLocal8Bit(m.c_str());
    saved = true;
    TapeRecordingUnsaved = false;
    ShowInformation(lines.join('\n'));
  });
  return saved;
}

void BuildTapeMenu(TMainFormEmu* form) {
  QMenu* menu = form->menuBar()->addMenu(TMainFormEmu::tr("Tape"));
  // The command is copied into the connection, so it may be a plain function or a lambda. Having
  // form as the context object ends the connection when the form goes.
  auto entry = [form, menu](const QString& text, auto command) {
    QAction* action = menu->addAction(text);
    QObject::connect(action, &QAction::triggered, form, [command] {
      command();
      UpdateTapeStatus();
    });
    return action;
  };
  entry(TMainFormEmu::tr("Insert tape..."), [] {
    // Asked before the file dialog, so a refusal costs the user no choice of file.
    if (!MayDropTheRecording()) return;
    const QString path = AskTapeFileName(LastFolder);
    if (path.isEmpty()) return;
    LastFolder = FolderOf(path);
    // A tape that could not be read leaves the flag as it was.
    if (TapeInsertCommand(NativePath(path))) TapeRecordingUnsaved = false;
  });
  menu->addSeparator();
  entry(TMainFormEmu::tr("Play"), TapePlay);
  entry(TMainFormEmu::tr("Stop"), TapeStop);
  entry(TMainFormEmu::tr("Rewind"), TapeRewind);
  entry(TMainFormEmu::tr("Record"), [] {
    TapeRecord();
    TapeRecordingUnsaved = true;
  });
  menu->addSeparator();
  entry(TMainFormEmu::tr("Save recording..."), [] { SaveRecordingFromDialog(); });
  entry(TMainFormEmu::tr("Eject"), [] {
    if (!MayDropTheRecording()) return;
    TapeEject();
    TapeRecordingUnsaved = false;
  });
  menu->addSeparator();
  QAction* automatic = menu->addAction(TMainFormEmu::tr("Automatic play and stop"));
  automatic->setCheckable(true);
  // The check mark is set before the signal is connected, so showing the current setting does not
  // write it back to the deck.
  automatic->setChecked(TapeAutomatic());
  QObject::connect(automatic, &QAction::toggled, form, [](bool on) { TapeSetAutomatic(on); });
  QAction* fast = menu->addAction(TMainFormEmu::tr("Fast load"));
  fast->setCheckable(true);
  fast->setChecked(TapeFastLoadOn());
  QObject::connect(fast, &QAction::toggled, form, [form](bool on) {
    TapeSetFastLoad(on);
    // Applies the change to turbo at once instead of at the next status update.
    form->UpdateTurbo();
  });
  QMenu* channels = menu->addMenu(TMainFormEmu::tr("Channel of a stereo recording"));
  // An action group is exclusive by default, so checking one channel unchecks the others.
  auto* channelGroup = new QActionGroup(channels);
  for (TapeChannel c : {TapeChannel::Best, TapeChannel::Left, TapeChannel::Right, TapeChannel::Mix}) {
    static const char* const Texts[] = {
        QT_TRANSLATE_NOOP("TMainFormEmu", "Best (chosen by decoding)"),
        QT_TRANSLATE_NOOP("TMainFormEmu", "Left"), QT_TRANSLATE_NOOP("TMainFormEmu", "Right"),
        QT_TRANSLATE_NOOP("TMainFormEmu", "Mix of both")};
    // Texts is indexed by the enum value and must follow the order of TapeChannel. The strings are
    // only marked for translation there; tr looks them up here, in the same context.
    QAction* a = channels->addAction(TMainFormEmu::tr(Texts[static_cast<int>(c)]));
    a->setCheckable(true);
    a->setChecked(c == TapeChannelSetting());
    channelGroup->addAction(a);
    // Uses triggered rather than toggled, so the channel that loses its check mark does not call
    // TapeSetChannel as well.
    QObject::connect(a, &QAction::triggered, form, [c] { TapeSetChannel(c); });
  }
  // The files on the tape, each a place to go to.
  QMenu* files = menu->addMenu(TMainFormEmu::tr("Files on the tape"));
  // The list is rebuilt each time the menu opens, since the tape may have changed. Clearing
  // deletes the old actions with their connections, so no entry keeps an index from an earlier
  // list.
  QObject::connect(files, &QMenu::aboutToShow, form, [files, form] {
    files->clear();
    const std::vector<TapeFileEntry>& list = TapeFiles();
    if (list.empty()) files->addAction(TMainFormEmu::tr("(none found)"))->setEnabled(false);
    for (size_t i = 0; i < list.size(); ++i) {
      const TapeFileEntry& f = list[i];
      const uint64_t s = f.Start / TapeCyclesPerSecond;
      // The type is shown as two upper-case hexadecimal digits, 10 as "0A", and the start as
      // minutes and seconds like the status label.
      const QString text = QString("%1  type %2  %3 bytes  at %4:%5%6")
                               .arg(QString::fromLocal8Bit(f.Name.c_str()))
                               .arg(QString("%1").arg(f.Type, 2, 16, QChar('0')).toUpper())
                               .arg(f.Length)
                               .arg(s / 60)
                               .arg(s % 60, 2, 10, QChar('0'))
                               .arg(f.Damaged ? "  damaged" : "");
      QObject::connect(files->addAction(text), &QAction::triggered, form, [i] {
        TapeGoToFile(i);
        UpdateTapeStatus();
      });
    }
  });

  // The menu bar must be the parent: UpdateTapeStatus finds the bar through parentWidget when it
  // places the label again.
  StatusLabel = new QLabel(form->menuBar());
  form->menuBar()->setCornerWidget(StatusLabel, Qt::TopRightCorner);
  auto* timer = new QTimer(form);
  timer->setInterval(250);
  RideFrameTimer(*timer, UpdateTapeStatus);
  timer->start();
  // After this UpdateTapeStatus returns at its null check instead of touching a deleted label.
  QObject::connect(form, &QObject::destroyed, [] { StatusLabel = nullptr; });
}
