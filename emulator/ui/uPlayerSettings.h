// The player's settings kept between runs in Settings.ini (SettingsFilePath):
// graphic mode, window place and size, integer scaling, the speed, sound and
// volume, "Intr BL/BS", the automatic snapshots and the resumption, the paste
// variant, natural or positional typing, and host keys for pause, fullscreen,
// turbo, quick save, quick open and the typing mode (for keyboards without
// Pause, Menu or Print Screen). Tools / Settings... edits them.
#pragma once

#include <QKeySequence>
#include <QRect>
#include <QString>

#include "uMainFormEmu.h"

class TMainFormEmu;
class QKeyEvent;

struct PlayerSettings {
  int ModeWidth = 512, ModeHeight = 512;
  QRect Geometry;  // the window's place and size; invalid: where the mode puts it
  PictureScaling Scaling = PictureScaling::Integer;
  bool CrtLook = false;
  bool RealSpeed = false;
  bool RealMachine = false;  // wins over RealSpeed
  bool Sound = true;
  int Volume = 100;  // per cent
  bool IntrBLBS = false;
  bool AutoSnapshots = true;  // the minute's snapshot
  bool Resume = true;         // the on-close snapshot, resumed at the next start
  int PasteVariant = 2;       // the variant of the paste shortcut
  bool NaturalTyping = true;  // a host key types its character, not its place
  QKeySequence PauseKey, FullscreenKey, TurboKey, QuickSaveKey, QuickOpenKey, TypingModeKey;  // empty: none
};

// The host keys in force (empty until settings are loaded).
extern PlayerSettings HostKeySettings;

// Read from and written to the settings file; a missing or unreadable file
// gives the defaults, values out of range are replaced by them.
PlayerSettings ReadPlayerSettings();
void WritePlayerSettings(const PlayerSettings& settings);

// The settings as the window has them now, and put into force.
PlayerSettings CurrentPlayerSettings(const TMainFormEmu* form);
void ApplyPlayerSettings(TMainFormEmu* form, const PlayerSettings& settings);

// At the stand-alone start: read and apply. At closing: write what is in force.
void LoadPlayerSettings(TMainFormEmu* form);
void SavePlayerSettings(const TMainFormEmu* form);

// A key event that is one of the settings' host keys; true when it served.
bool PlayerHostKey(TMainFormEmu* form, const QKeyEvent& event, bool pressed);

// Tools / Settings...: the dialog; OK applies and writes the file.
void ShowSettingsDialog(TMainFormEmu* form);
// Tests: takes the dialog (its controls are named) in place of showing it.
class QDialog;
extern void (*SettingsDialogHook)(QDialog* dialog);
