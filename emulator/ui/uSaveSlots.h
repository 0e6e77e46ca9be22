// Nine named save slots: ProgramFolder + "Slots/SlotN.VokLVE" (N = 1..9), each
// with a thumbnail of its picture (SlotN.png beside it), its name (kept in
// Settings.ini) and the time it was saved. While paused, Shift+digit saves
// into a slot and Ctrl+digit loads it; the plain digits keep reopening the
// recent automatic snapshots. File / Save slot and Load slot, and the chooser
// window (File / Slots...), do the same with the mouse.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

class TMainFormEmu;
class QMenu;

constexpr int SaveSlotCount = 9;

std::string SlotPath(int slot);  // the snapshot
QString SlotThumbnailPath(int slot);

struct SlotInfo {
  bool used = false;
  QString name;
  QDateTime saved;
  QImage thumbnail;
};
SlotInfo ReadSlotInfo(int slot);

// In the pause bracket; failures reach the general error report.
void SaveSlot(int slot);
bool LoadSlot(int slot);
void RenameSlot(int slot, const QString& name);

// The paused-key handling: true when the key (a digit with Shift or Ctrl) served a slot.
bool SlotKey(uint16_t key, uint8_t shift);

void BuildSlotMenus(TMainFormEmu* form, QMenu* file);
void ShowSlotChooser(TMainFormEmu* form);
