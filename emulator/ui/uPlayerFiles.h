// File / Recent files (the last ten files opened, kept in Settings.ini) and
// File / Save screenshot... (a PNG of the 256 x 256 picture or of the window's
// picture as it is shown).
#pragma once

#include <QString>
#include <QStringList>

class QMenu;
class TMainFormEmu;

constexpr int RecentFilesKept = 10;

// The list, newest first; a file opened again moves to the top.
QStringList RecentFiles();
void RememberRecentFile(const QString& path);
// Fills the submenu from the list (each entry opens its file).
void FillRecentFilesMenu(QMenu* menu);

// Writes the picture as PNG: the computer's 256 x 256 pixels, or the picture
// as the window shows it now. The file is replaced only once complete; false
// with the reason when it cannot be written.
bool SaveScreenshot(TMainFormEmu* form, const QString& path, bool asShown, QString& error);
void SaveScreenshotCommand();
// The dialog; tests replace it. Returns the path (empty: cancelled) and whether
// the window's picture as shown was chosen.
extern QString (*AskScreenshotFileName)(bool& asShown);
