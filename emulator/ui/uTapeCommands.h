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
void TapeSaveRecordingCommand(const std::string& wavPath);

// The tape file dialogs; tests replace them. An empty answer is a cancel.
extern QString (*AskTapeFileName)(const QString& startFolder);
extern QString (*AskRecordingFileName)(const QString& startFolder);

// The label that shows the deck's state; null before the menu is built.
QLabel* TapeStatusLabel();
void UpdateTapeStatus();
