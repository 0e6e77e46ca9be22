// The window's Tape menu: insert a tape (.lvt or a sound recording), play,
// stop, rewind, record, save the recording; and the deck's state at the right
// of the menu bar.
#pragma once

#include <QString>

class TMainFormEmu;
class QLabel;

void BuildTapeMenu(TMainFormEmu* form);

// The commands, also for tests. A failure to read is shown as a message.
bool TapeInsertCommand(const std::string& path);
// True when the recording was written.
bool TapeSaveRecordingCommand(const std::string& wavPath);

// Record was pressed since the tape was last saved, inserted or ejected: Eject,
// Insert and closing the window ask before the recording is thrown away.
extern bool TapeRecordingUnsaved;
enum class UnsavedRecordingAnswer { Save, Discard, Cancel };
extern UnsavedRecordingAnswer (*AskUnsavedRecording)();  // tests replace the box
// True when the recording may go: nothing unsaved, saved now, or given up.
bool MayDropTheRecording();

// The tape file dialogs; tests replace them. An empty answer is a cancel.
extern QString (*AskTapeFileName)(const QString& startFolder);
extern QString (*AskRecordingFileName)(const QString& startFolder);

// The label that shows the deck's state; null before the menu is built.
QLabel* TapeStatusLabel();
void UpdateTapeStatus();
