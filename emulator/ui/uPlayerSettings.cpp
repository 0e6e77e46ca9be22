/*
 * Carries the player's settings between the settings file, the running program and the settings
 * dialog, with PlayerSettings as the common form. At the start they are read, checked and applied;
 * at closing they are collected from the globals and the window and written. The dialog starts
 * from the collected state, applies its edited copy, then collects again and writes the result.
 * Host keys have no other home than HostKeySettings, which is why collecting starts from that copy
 * and PlayerHostKey looks there. Gamepad bindings and the language travel beside the structure
 * through their own load and save calls.
 */
#include "uPlayerSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequenceEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSlider>

#include "core/uMachineSpeed.h"
#include "core/uProgramFolder.h"
#include "core/uRunCycles.h"
#include "input/uNaturalTyping.h"
#include "uDialogFit.h"
#include "uFolderLock.h"
#include "uGamepad.h"
#include "uMainFormEmu.h"
#include "uVirtualKeys.h"
#include "uMainFormEmuCdecl.h"
#include "uSettingsFile.h"
#include "uSoundMenu.h"
#include "uWindowSettings.h"
#include "video/uScreen.h"
#include "uWindowLanguage.h"

// Holds the whole structure last applied, not the keys alone. CurrentPlayerSettings falls back on
// its other fields where there is no window to ask, or where a fullscreen window has no useful
// place of its own.
PlayerSettings HostKeySettings;
// When set, it is called in place of exec. The dialog lives on ShowSettingsDialog's stack, so the
// pointer is good only during the call.
void (*SettingsDialogHook)(QDialog* dialog) = nullptr;

namespace {
// Pairs a key's name with a member pointer, so that reading, writing and the dialog can all loop
// over one table.
struct KeyEntry {
  const char* name;
  QKeySequence PlayerSettings::*key;
};
// The names become part of the settings keys ("HostKeys/Pause") and of the dialog's control names
// ("KeyPause"), so renaming one loses the key saved under it. The dialog's labels are matched to
// this table by position.
constexpr KeyEntry HostKeyEntries[] = {
    {"Pause", &PlayerSettings::PauseKey},         {"Fullscreen", &PlayerSettings::FullscreenKey},
    {"Turbo", &PlayerSettings::TurboKey},         {"QuickSave", &PlayerSettings::QuickSaveKey},
    {"QuickOpen", &PlayerSettings::QuickOpenKey}, {"TypingMode", &PlayerSettings::TypingModeKey},
};

// Compares the first chord of a sequence with the event. The keypad modifier is dropped, so a
// digit on the keypad matches the same digit in the main row; the other modifiers must agree
// exactly, and Ctrl+F5 does not serve a wanted F5. An empty sequence matches nothing.
bool SameKey(const QKeySequence& wanted, const QKeyEvent& event) {
  if (wanted.isEmpty()) return false;
  const QKeyCombination c = wanted[0];
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  return c.key() == event.key() && c.keyboardModifiers() == mods;
}

// The scaling's names in Settings.ini.
const char* const ScalingNames[] = {"integer", "aspect", "stretch"};
// The index in ScalingNames is the enum's value, here and in WritePlayerSettings, so the names
// must stay in the order of PictureScaling. "aspect" is found at index 1; an unknown or absent
// name gives the fallback.
PictureScaling ScalingByName(const QString& name, PictureScaling fallback) {
  for (int i = 0; i < 3; ++i)
    if (name == QLatin1String(ScalingNames[i])) return static_cast<PictureScaling>(i);
  return fallback;
}

// A saved place is used only when the window's top left lies on a screen now.
bool OnSomeScreen(const QPoint& p) {
  for (const QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().contains(p)) return true;
  return false;
}
}  // namespace

// Builds the settings field by field, with a default-constructed structure as the source of the
// fallbacks, so a key that is absent leaves the default for that field and does not disturb the
// others.
PlayerSettings ReadPlayerSettings() {
  PlayerSettings s;
  const PlayerSettings d;
  const SettingsFile f = ReadSettings();
  // A number that does not parse or lies outside the range is replaced by the fallback, not moved
  // to the nearest limit: a volume of 150 gives the default 100, and so does -5. Both limits are
  // themselves accepted.
  const auto number = [&f](const char* key, int fallback, int low, int high) {
    bool ok = false;
    const int v = f.value(key, fallback).toInt(&ok);
    return ok && v >= low && v <= high ? v : fallback;
  };
  s.ModeWidth = number("Window/ModeWidth", d.ModeWidth, ScreenWidth, 4096);
  s.ModeHeight = number("Window/ModeHeight", d.ModeHeight, ScreenHeight, 4096);
  // A missing or unusable rectangle comes back invalid, and the field then keeps its own invalid
  // default, which means that no place was saved.
  const QRect g = f.value("Window/Geometry").toRect();
  if (g.isValid()) s.Geometry = g;
  s.Scaling = ScalingByName(f.value("Window/Scaling").toString(), d.Scaling);
  s.CrtLook = f.value("Window/CrtLook", d.CrtLook).toBool();
  s.RealSpeed = f.value("Window/RealSpeed", d.RealSpeed).toBool();
  s.RealMachine = f.value("Window/RealMachine", d.RealMachine).toBool();
  s.Sound = f.value("Window/Sound", d.Sound).toBool();
  s.Volume = number("Window/Volume", d.Volume, 0, 100);
  s.IntrBLBS = f.value("Window/IntrBLBS", d.IntrBLBS).toBool();
  s.AutoSnapshots = f.value("Window/AutoSnapshots", d.AutoSnapshots).toBool();
  s.Resume = f.value("Window/Resume", d.Resume).toBool();
  s.PasteVariant = number("Window/PasteVariant", d.PasteVariant, 1, 2);
  s.NaturalTyping = f.value("Window/NaturalTyping", d.NaturalTyping).toBool();
  for (const KeyEntry& k : HostKeyEntries)
    s.*k.key = QKeySequence(f.value(QString("HostKeys/") + k.name).toString(), QKeySequence::PortableText);
  return s;
}

// All values are set inside one ChangeSettings call. Keys and value forms must match those in
// ReadPlayerSettings, above all the scaling's name and the portable text of the host keys.
void WritePlayerSettings(const PlayerSettings& s) {
  ChangeSettings([&s](SettingsFile& f) {
    f.setValue("Window/ModeWidth", s.ModeWidth);
    f.setValue("Window/ModeHeight", s.ModeHeight);
    // An invalid rectangle is not written, so a place already in the file is kept.
    if (s.Geometry.isValid()) f.setValue("Window/Geometry", s.Geometry);
    f.setValue("Window/Scaling", ScalingNames[static_cast<int>(s.Scaling)]);
    f.setValue("Window/CrtLook", s.CrtLook);
    f.setValue("Window/RealSpeed", s.RealSpeed);
    f.setValue("Window/RealMachine", s.RealMachine);
    f.setValue("Window/Sound", s.Sound);
    f.setValue("Window/Volume", s.Volume);
    f.setValue("Window/IntrBLBS", s.IntrBLBS);
    f.setValue("Window/AutoSnapshots", s.AutoSnapshots);
    f.setValue("Window/Resume", s.Resume);
    f.setValue("Window/PasteVariant", s.PasteVariant);
    f.setValue("Window/NaturalTyping", s.NaturalTyping);
    for (const KeyEntry& k : HostKeyEntries)
      f.setValue(QString("HostKeys/") + k.name, (s.*k.key).toString(QKeySequence::PortableText));
  });
}

// Starts from the last applied structure for the sake of the host keys, then overwrites the fields
// that have a live source. Without a form, the geometry, scaling and CRT look remain as last
// applied; in fullscreen only the geometry does, so the screen-filling size is not saved as the
// window's.
PlayerSettings CurrentPlayerSettings(const TMainFormEmu* form) {
  PlayerSettings s = HostKeySettings;
  // Once applied, the drawing area holds the toolbar above the picture.
  const bool applied = AppliedDrawWidth == DrawWidth && AppliedDrawHeight == DrawHeight;
  s.ModeWidth = DrawWidth;
  // ModeHeight means the picture alone. With a toolbar of 40, for example, an applied drawing
  // height of 552 gives 512; before it is applied, DrawHeight is taken as it stands.
  s.ModeHeight = applied ? DrawHeight - ToolBarHeight : DrawHeight;
  if (form && !form->IsFullscreen()) s.Geometry = QRect(form->pos(), form->size());
  if (form) s.Scaling = form->Scaling;
  if (form) s.CrtLook = form->CrtLook;
  // Both flags are derived from the one preset in force, so at most one of them is true here,
  // whatever the file held.
  s.RealSpeed = SpeedPresetInForce() == SpeedPreset::RealSpeed;
  s.RealMachine = SpeedPresetInForce() == SpeedPreset::RealMachine;
  s.Sound = WindowSettings.Sound;
  s.Volume = WindowSettings.Volume;
  s.IntrBLBS = IntrBLBSEnabled != 0;
  s.AutoSnapshots = WindowSettings.SaveOnTimer;
  s.Resume = WindowSettings.OpenOnClose;
  s.PasteVariant = WindowSettings.PasteVariant;
  s.NaturalTyping = NaturalTyping;
  return s;
}

// Puts the settings into force, globals first and the window after them. HostKeySettings is
// replaced at once, so PlayerHostKey sees the new keys from here on. The form may be null: the
// globals are then set, and the window's share waits in HostKeySettings.
void ApplyPlayerSettings(TMainFormEmu* form, const PlayerSettings& s) {
  HostKeySettings = s;
  WindowSettings.Sound = s.Sound;
  WindowSettings.Volume = s.Volume;
  IntrBLBSEnabled = s.IntrBLBS ? 1 : 0;
  WindowSettings.SaveOnTimer = s.AutoSnapshots;
  // Resuming needs the snapshot written at closing; without resumption it is
  // not written either.
  WindowSettings.OpenOnClose = s.Resume;
  WindowSettings.SaveOnClose = s.Resume;
  WindowSettings.PasteVariant = static_cast<uint8_t>(s.PasteVariant);
  // RealMachine is tested first, so it wins when a settings file has both flags set; with neither
  // set the default timing returns.
  SetSpeedPreset(s.RealMachine ? SpeedPreset::RealMachine
                 : s.RealSpeed ? SpeedPreset::RealSpeed
                               : SpeedPreset::Default);
  if (!form) {
    NaturalTyping = s.NaturalTyping;
    return;
  }
  // The form's setter runs only on a real change; without a form the flag itself is assigned
  // above.
  if (s.NaturalTyping != NaturalTyping) form->SetNaturalTyping(s.NaturalTyping);
  form->MenuIntrBLBS->setChecked(IntrBLBSEnabled != 0);
  form->SetScaling(s.Scaling);
  form->SetCrtLook(s.CrtLook);
  // In fullscreen neither the mode nor the saved place is applied.
  if (!form->IsFullscreen()) {
    // The size compared here comes from the drawing area, not from the structure just stored, so
    // it still tells the old size. An unchanged size skips the mode switch.
    const PlayerSettings now = CurrentPlayerSettings(form);
    if (s.ModeWidth != now.ModeWidth || s.ModeHeight != now.ModeHeight)
      SetPictureMode(static_cast<uint16_t>(s.ModeWidth), static_cast<uint16_t>(s.ModeHeight));
    // An invalid geometry leaves WindowLeft and WindowTop alone, which is how a mode chosen in the
    // dialog keeps the window's place. The position is set before form->ApplySettings below.
    if (s.Geometry.isValid() && OnSomeScreen(s.Geometry.topLeft())) {
      WindowSettings.WindowLeft = s.Geometry.x();
      WindowSettings.WindowTop = s.Geometry.y();
    }
  }
  form->ApplySettings();
  if (Paused != 0 && WindowSettings.QuickKeys != 0) form->ApplyQuickKeys(1);
  UpdateSoundMenu(form);
}

// The gamepad bindings are not part of PlayerSettings and need their own load; the dialog saves
// them separately too.
void LoadPlayerSettings(TMainFormEmu* form) {
  ApplyPlayerSettings(form, ReadPlayerSettings());
  LoadPadBindings();
}

void SavePlayerSettings(const TMainFormEmu* form) { WritePlayerSettings(CurrentPlayerSettings(form)); }

// Returns true for every event that belongs to a host key, including releases and repeats on which
// nothing is done, so the caller can keep both halves of the keystroke from the emulated keyboard.
// Turbo is tested first and returns, so it wins over another job on the same key; the remaining
// jobs are independent, and one key given to two of them does both.
bool PlayerHostKey(TMainFormEmu* form, const QKeyEvent& event, bool pressed) {
  const PlayerSettings& s = HostKeySettings;
  if (SameKey(s.TurboKey, event)) {
    // Turbo lasts as long as the key is down, so press and release both count, while auto-repeat
    // would just repeat the same state.
    if (!event.isAutoRepeat()) {
      form->TurboHeld = pressed;
      form->UpdateTurbo();
    }
    return true;
  }
  const bool pause = SameKey(s.PauseKey, event), full = SameKey(s.FullscreenKey, event);
  const bool save = SameKey(s.QuickSaveKey, event), open = SameKey(s.QuickOpenKey, event);
  const bool typing = SameKey(s.TypingModeKey, event);
  if (!pause && !full && !save && !open && !typing) return false;
  // These jobs act once, on the first press. Without this test a held fullscreen key would switch
  // back and forth with each repeat.
  if (!pressed || event.isAutoRepeat()) return true;
  if (pause) mPause();
  if (full) form->SetFullscreen(!form->IsFullscreen());
  if (save) mQuickSave();
  if (open) mQuickOpen();
  if (typing) form->SetNaturalTyping(!NaturalTyping);
  return true;
}

// Builds the controls from the settings in force, and changes nothing until the dialog is
// accepted. The controls are created with the dialog as parent and move under the scrolled widget
// when added to its layout. Their object names are how a SettingsDialogHook can find them.
void ShowSettingsDialog(TMainFormEmu* form) {
  const PlayerSettings now = CurrentPlayerSettings(form);
  QDialog dialog(form);
  dialog.setObjectName("SettingsDialog");
  dialog.setWindowTitle(TMainFormEmu::tr("Settings"));
  // The rows scroll, the buttons stay: on a small screen (or a large scale)
  // OK and Cancel are always within reach.
  auto* outer = new QVBoxLayout(&dialog);
  auto* scroll = new QScrollArea(&dialog);
  scroll->setObjectName("SettingsRows");
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* rows = new QWidget(scroll);
  auto* layout = new QFormLayout(rows);
  scroll->setWidget(rows);
  outer->addWidget(scroll);

  auto* mode = new QComboBox(&dialog);
  mode->setObjectName("GraphicMode");
  for (const GraphicModeEntry& m : GraphicModes) mode->addItem(QString("%1 x %2").arg(m.width).arg(m.height));
  // This extra entry follows the table, so its index is GraphicModeCount, and the accept handler
  // tells it from a real mode by that. In fullscreen there is no such entry.
  if (!form->IsFullscreen()) mode->addItem(QString("%1 x %2 (as the window is now)").arg(now.ModeWidth).arg(now.ModeHeight));
  mode->setCurrentIndex(mode->count() - 1);
  // The last entry is selected first and stays so when no table mode has the present size;
  // otherwise the matching mode replaces it.
  for (int i = 0; i < GraphicModeCount; ++i)
    if (GraphicModes[i].width == now.ModeWidth && GraphicModes[i].height == now.ModeHeight) mode->setCurrentIndex(i);
  layout->addRow(TMainFormEmu::tr("Graphic mode"), mode);

  auto check = [&dialog, layout](const char* name, const QString& text, bool on) {
    auto* box = new QCheckBox(text, &dialog);
    box->setObjectName(name);
    box->setChecked(on);
    layout->addRow(box);
    return box;
  };
  auto* scaling = new QComboBox(&dialog);
  scaling->setObjectName("Scaling");
  scaling->addItems({TMainFormEmu::tr("Square pixels (whole factor, centred)"),
                     TMainFormEmu::tr("Keep aspect (as large as fits)"), TMainFormEmu::tr("Stretch to the window")});
  scaling->setCurrentIndex(static_cast<int>(now.Scaling));
  layout->addRow(TMainFormEmu::tr("Picture"), scaling);
  QCheckBox* crt = check("CrtLook", TMainFormEmu::tr("CRT look (scanlines and glow)"), now.CrtLook);
  QCheckBox* real = check("RealSpeed", TMainFormEmu::tr("Real speed (2.22 MHz)"), now.RealSpeed);
  QCheckBox* machine = check("RealMachine", TMainFormEmu::tr("Real machine (48.8 frames/s, RAM wait states)"), now.RealMachine);
  // One speed preset at a time; neither is the default timing.
  QObject::connect(real, &QCheckBox::toggled, machine, [machine](bool on) {
    if (on) machine->setChecked(false);
  });
  QObject::connect(machine, &QCheckBox::toggled, real, [real](bool on) {
    if (on) real->setChecked(false);
  });
  QCheckBox* sound = check("Sound", TMainFormEmu::tr("Sound"), now.Sound);
  auto* volume = new QSlider(Qt::Horizontal, &dialog);
  volume->setObjectName("Volume");
  volume->setRange(0, 100);
  volume->setValue(now.Volume);
  layout->addRow(TMainFormEmu::tr("Volume"), volume);
  QCheckBox* intr = check("IntrBLBS", TMainFormEmu::tr("Intr BL/BS (BLOAD and BSAVE use the BloadBsave folder)"), now.IntrBLBS);
  QCheckBox* autoSave = check("AutoSnapshots", TMainFormEmu::tr("A snapshot every minute (AutoSave.VokLVE)"), now.AutoSnapshots);
  QCheckBox* resume = check("Resume", TMainFormEmu::tr("Resume where the last run ended"), now.Resume);
  auto* paste = new QComboBox(&dialog);
  paste->setObjectName("PasteVariant");
  paste->addItems({TMainFormEmu::tr("1: keys paced by time"), TMainFormEmu::tr("2: each key waits for the ROM (never loses one)")});
  // Variants count from 1 and list positions from 0: variant 2 is index 1, and the accept handler
  // adds the 1 back.
  paste->setCurrentIndex(now.PasteVariant - 1);
  layout->addRow(TMainFormEmu::tr("Paste (Ctrl+V while paused)"), paste);
  QCheckBox* natural = check("NaturalTyping", TMainFormEmu::tr("Natural typing: a key types its character (off: the key at its place)"),
                             now.NaturalTyping);

  // The language: the system's, or one chosen; the menus follow at the next start.
  auto* language = new QComboBox(&dialog);
  language->setObjectName("Language");
  const QString languageNow = LanguageSetting();
  const std::pair<const char*, QString> languages[] = {
      {"auto", TMainFormEmu::tr("As the system")}, {"en", "English"}, {"uk", "Українська"},
      {"ru", "Русский"}, {"original", TMainFormEmu::tr("The original program's texts")}};
  // The code is stored as item data, so the choice is read back by code and not by the shown name.
  // If no code matches, the first entry stays selected.
  for (const auto& [code, name] : languages) {
    language->addItem(name, QString(code));
    if (languageNow == code) language->setCurrentIndex(language->count() - 1);
  }
  language->setToolTip(TMainFormEmu::tr("Messages change at once, the menus at the next start"));
  layout->addRow(TMainFormEmu::tr("Language"), language);

  QKeySequenceEdit* keys[std::size(HostKeyEntries)];
  // Must stay in the order of HostKeyEntries, since the loop below pairs the two by index; a new
  // host key needs a label here as well.
  const QString labels[] = {TMainFormEmu::tr("Pause key"),      TMainFormEmu::tr("Fullscreen key"), TMainFormEmu::tr("Turbo key (held)"),
                            TMainFormEmu::tr("Quick Save key"), TMainFormEmu::tr("Quick Open key"), TMainFormEmu::tr("Typing mode key")};
  for (size_t i = 0; i < std::size(HostKeyEntries); ++i) {
    keys[i] = new QKeySequenceEdit(now.*HostKeyEntries[i].key, &dialog);
    keys[i]->setObjectName(QString("Key") + HostKeyEntries[i].name);
    keys[i]->setToolTip(TMainFormEmu::tr("A host key for the job, besides the built-in one; it no longer reaches the Lvov"));
    layout->addRow(labels[i], keys[i]);
  }
  // The gamepad's controls: the host key each presses on the Lvov.
  QKeySequenceEdit* pad[PadControlCount];
  for (int c = 0; c < PadControlCount; ++c) {
    pad[c] = new QKeySequenceEdit(&dialog);
    pad[c]->setObjectName(QString("Pad") + PadControlName(c));
    // Bindings are stored as virtual key codes while the editor works with Qt keys. A result of 0
    // leaves the field empty.
    const int qt = QtKeyOfVirtualKey(PadBindings[c]);
    if (qt != 0) pad[c]->setKeySequence(QKeySequence(qt));
    layout->addRow(TMainFormEmu::tr("Gamepad %1").arg(PadControlName(c)), pad[c]);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  outer->addWidget(buttons);
  // As large as its rows when the screen has the room, else they scroll.
  const QSize rowsSize = rows->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width() + 24, 0);
  FitDialogToScreen(dialog, QSize(rowsSize.width(), rowsSize.height() + buttons->sizeHint().height() + 30), form);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Remembers the selection as first shown, so that accepting can tell a chosen mode from one that
  // was merely preselected.
  const int shownMode = mode->currentIndex();
  // The handler captures locals by reference and must run before this function returns; exec and
  // the hook are both called inside it. It begins with a copy of the opening state, so an
  // untouched mode keeps its size and geometry.
  QObject::connect(&dialog, &QDialog::accepted, form, [&] {
    PlayerSettings s = now;
    // Only a mode chosen here changes the window's size; the window's own
    // size otherwise stays as it is.
    if (mode->currentIndex() != shownMode && mode->currentIndex() < GraphicModeCount) {
      s.ModeWidth = GraphicModes[mode->currentIndex()].width;
      s.ModeHeight = GraphicModes[mode->currentIndex()].height;
      s.Geometry = QRect();  // the mode decides the size; the place stays
    }
    s.Scaling = static_cast<PictureScaling>(scaling->currentIndex());
    s.CrtLook = crt->isChecked();
    s.RealSpeed = real->isChecked();
    s.RealMachine = machine->isChecked();
    s.Sound = sound->isChecked();
    s.Volume = volume->value();
    s.IntrBLBS = intr->isChecked();
    s.AutoSnapshots = autoSave->isChecked();
    s.Resume = resume->isChecked();
    s.PasteVariant = paste->currentIndex() + 1;
    s.NaturalTyping = natural->isChecked();
    for (size_t i = 0; i < std::size(HostKeyEntries); ++i) {
      const QKeySequence k = keys[i]->keySequence();
      // The editor can record several chords, but SameKey looks at the first alone, so only that
      // one is kept: "Ctrl+K, Ctrl+P" becomes Ctrl+K.
      s.*HostKeyEntries[i].key = k.isEmpty() ? QKeySequence() : QKeySequence(k[0]);
    }
    for (int c = 0; c < PadControlCount; ++c) {
      const QKeySequence k = pad[c]->keySequence();
      // A binding is a single key without modifiers, so Ctrl+Space binds Space; an emptied field
      // stores 0, which the dialog shows as empty again.
      PadBindings[c] = k.isEmpty() ? 0 : VirtualKeyFromQtKey(k[0].key(), false);
    }
    ApplyPlayerSettings(form, s);
    // In a read-only folder the settings hold for this run without being written. Otherwise the
    // state is collected again after applying, so the file gets what is in force, including the
    // size and place the window now has.
    if (!FolderReadOnly) WithErrorReport([form] {
        WritePlayerSettings(CurrentPlayerSettings(form));
        SavePadBindings();
      });
    const QString chosen = language->currentData().toString();
    // An unchanged choice is neither written nor installed again.
    if (chosen != languageNow) {
      WithErrorReport([&chosen] { WriteLanguageSetting(chosen); });
      InstallWindowLanguage(chosen);
    }
  });
  if (SettingsDialogHook)
    SettingsDialogHook(&dialog);
  else
    dialog.exec();
}
