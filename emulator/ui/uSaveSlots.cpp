/*
 * Keeps the save slots on disk and offers them by key, by menu and in a chooser window. Whether a
 * slot is used is read from its snapshot file each time, so no list of slots is held in memory and
 * the menus and the window are refilled from ReadSlotInfo. All three ways in end in SaveSlot or
 * LoadSlot, which check the slot number and do their work inside a pause. A save writes the
 * snapshot first and its thumbnail second, so that a picture never announces a snapshot that was
 * not written.
 */
#include "uSaveSlots.h"

#include <QBuffer>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/IoError.h"
#include "core/uProgramFolder.h"
#include "io/uFileIo.h"
#include "files/uSaveToFile.h"
#include "texts/uTextCatalogue.h"
#include "uFileCommands.h"
#include "uDialogFit.h"
#include "uMainFormEmu.h"
#include "uSettingsFile.h"
#include "video/uScreen.h"
#include "texts/uIoErrorText.h"

namespace {
// "Slots/" is appended as it stands, so ProgramFolder has to end with a separator. Made anew at
// each call, the path follows the value ProgramFolder has then.
std::string SlotFolder() { return ProgramFolder + "Slots/"; }
constexpr int ThumbnailSide = 128;
// Far more than a 128 x 128 PNG takes; a larger file is no thumbnail of ours.
constexpr size_t ThumbnailMaxBytes = size_t{1} << 20;

// The thumbnail as read without following a link and only from a regular
// file; none when it is missing or refused (saving into the slot says why).
QImage ReadThumbnail(int slot) {
  std::string bytes;
  try {
    if (!ReadBoundedFile(NativePath(SlotThumbnailPath(slot)), bytes, ThumbnailMaxBytes, PathKind::ProgramOwn))
      return {};
  } catch (const IoError&) {
    return {};
  }
  // Bytes that are no readable PNG give a null image, which Fill takes as "no icon".
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG");
}

void WriteThumbnail(int slot) {
  UpdatePicture();
  // This QImage is only a view of ScreenBitmap, four bytes a pixel, without a copy; scaled() below
  // makes the image that is kept. The picture must not outlive the bitmap.
  const QImage picture(reinterpret_cast<const uchar*>(ScreenBitmap), ScreenWidth, ScreenHeight,
                       ScreenWidth * 4, QImage::Format_RGBX8888);
  QByteArray png;
  QBuffer buffer(&png);
  const std::string path = NativePath(SlotThumbnailPath(slot));
  // The PNG is encoded completely in memory before the file is touched, so a failed encoding
  // throws while the old file is still whole. The aspect ratio is ignored: the result is a 128 x
  // 128 square whatever the screen's shape.
  if (!buffer.open(QIODevice::WriteOnly) ||
      !picture.scaled(ThumbnailSide, ThumbnailSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
           .save(&buffer, "PNG"))
    throw IoError(path, Text(TextId::PictureNotEncoded));
  ReplaceFile(path, png.constData(), static_cast<size_t>(png.size()), PathKind::ProgramOwn);
}

// Every slot gets an item, empty ones too, so row 0 is slot 1 and row 8 is slot 9; the chooser
// relies on this. Clearing loses the current row, which callers have to set again.
void Fill(QListWidget* list) {
  list->clear();
  for (int slot = 1; slot <= SaveSlotCount; ++slot) {
    const SlotInfo info = ReadSlotInfo(slot);
    QString text = QString("%1: ").arg(slot);
    text += info.used ? info.name + "\n" + info.saved.toString("yyyy-MM-dd hh:mm") : TMainFormEmu::tr("(empty)");
    auto* item = new QListWidgetItem(text, list);
    if (info.used && !info.thumbnail.isNull()) item->setIcon(QIcon(QPixmap::fromImage(info.thumbnail)));
  }
}
}  // namespace

std::string SlotPath(int slot) { return SlotFolder() + "Slot" + std::to_string(slot) + ".VokLVE"; }
QString SlotThumbnailPath(int slot) {
  return QString::fromLocal8Bit((SlotFolder() + "Slot" + std::to_string(slot) + ".png").c_str());
}

// The existence of the snapshot file alone decides whether a slot is used; its content is not
// looked at. The time is the file's modification time, not a stored value. A name left in the
// settings without a snapshot is not returned, but shows again once the slot is saved.
SlotInfo ReadSlotInfo(int slot) {
  SlotInfo info;
  const QFileInfo file(QString::fromLocal8Bit(SlotPath(slot).c_str()));
  if (!file.isFile()) return info;
  info.used = true;
  info.saved = file.lastModified();
  info.name = ReadSettings().value(QString("Slots/Name%1").arg(slot)).toString();
  if (info.name.isEmpty()) info.name = TMainFormEmu::tr("Slot %1").arg(slot);
  info.thumbnail = ReadThumbnail(slot);
  return info;
}

void SaveSlot(int slot) {
  if (slot < 1 || slot > SaveSlotCount) return;
  InSavingPause([slot] {
    std::error_code ec;
    // The first save makes the folder; when it exists already this does nothing.
    std::filesystem::create_directories(SlotFolder(), ec);
    // A failed snapshot keeps the old one and its picture, and is reported.
    SaveSnapshotFile(SlotPath(slot), 0, PathKind::ProgramOwn);
    try {
      WriteThumbnail(slot);
    } catch (const IoError& e) {
      // The picture of an earlier save beside the new snapshot would show
      // what the slot no longer holds.
      const std::string old = NativePath(SlotThumbnailPath(slot));
      // A picture that was never there (ENOENT) counts as removed, since all that matters is that
      // no outdated one is left.
      const bool removed = ::unlink(old.c_str()) == 0 || errno == ENOENT;
      // Taken at once, before the calls that build the message can change errno.
      const int unlinkError = errno;
      const std::string number = std::to_string(slot);
      const std::string text = removed ? Text(TextId::SlotPictureRemoved, {number, e.what()})
                                       : Text(TextId::SlotPictureKept, {number, e.what(), IoErrorText(unlinkError)});
      ShowUserMessage(QString::fromStdString(text), MessageKind::Warning);
      // The snapshot itself is saved at this point; the warning takes the place of the note.
      return;
    }
    if (MainFormEmu) MainFormEmu->ShowNote(TMainFormEmu::tr("Saved into slot %1").arg(slot));
  });
}

// False for a number out of range, an empty slot or a failed load; the chooser stays open on
// false. The result comes out of the lambda through a reference to a local, so the bracket must
// run it before returning.
bool LoadSlot(int slot) {
  if (slot < 1 || slot > SaveSlotCount) return false;
  bool loaded = false;
  InPauseBracket([slot, &loaded] {
    if (!ReadSlotInfo(slot).used) {
      if (MainFormEmu) MainFormEmu->ShowNote(TMainFormEmu::tr("Slot %1 is empty").arg(slot));
      return;
    }
    loaded = LoadWithReport(SlotPath(slot), PathKind::ProgramOwn);
    // Runs after a failed load as well as after a good one.
    RefreshScreen();
    if (loaded && MainFormEmu) MainFormEmu->ShowNote(TMainFormEmu::tr("Loaded slot %1").arg(slot));
  });
  return loaded;
}

// Changes only the setting; the slot's files keep their names. An empty slot can be named in
// advance.
void RenameSlot(int slot, const QString& name) {
  ChangeSettings([slot, &name](SettingsFile& f) { f.setValue(QString("Slots/Name%1").arg(slot), name); });
}

bool SlotKey(uint16_t key, uint8_t shift) {
  if (key < 0x31 || key > 0x39) return false;
  // The digit's character code gives the slot: 0x33 - 0x30 = 3.
  const int slot = key - 0x30;
  // Compared as a whole, not bit by bit: Shift and Ctrl together (0x05) serve no slot.
  if (shift == 0x01) {
    SaveSlot(slot);
    return true;
  }
  if (shift == 0x04) {
    // The result is dropped on purpose of the return value's meaning: true says the key was used,
    // even if the slot was empty.
    LoadSlot(slot);
    return true;
  }
  return false;
}

void BuildSlotMenus(TMainFormEmu* form, QMenu* file) {
  QMenu* save = file->addMenu(TMainFormEmu::tr("Save slot"));
  QMenu* load = file->addMenu(TMainFormEmu::tr("Load slot"));
  auto fill = [](QMenu* menu, bool saving) {
    menu->clear();
    for (int slot = 1; slot <= SaveSlotCount; ++slot) {
      const SlotInfo info = ReadSlotInfo(slot);
      // The part after the tab is shown in the menu's shortcut column but registers no shortcut;
      // the keys go through SlotKey. An empty slot 3 in the save menu reads "&3  (empty)", tab,
      // "Shift+3".
      const QString text = QString("&%1  %2\t%3+%1")
                               .arg(slot)
                               .arg(info.used ? info.name + "  " + info.saved.toString("yyyy-MM-dd hh:mm")
                                              : TMainFormEmu::tr("(empty)"))
                               .arg(saving ? "Shift" : "Ctrl");
      QAction* a = menu->addAction(text);
      a->setEnabled(saving || info.used);
      QObject::connect(a, &QAction::triggered, menu, [slot, saving] {
        WithErrorReport([slot, saving] {
          if (saving)
            SaveSlot(slot);
          else
            LoadSlot(slot);
        });
      });
    }
  };
  // Filled at each opening, so names, times and enabled entries are current. The lambda fill is
  // captured by copy because the local one is gone by then.
  QObject::connect(save, &QMenu::aboutToShow, save, [save, fill] { fill(save, true); });
  QObject::connect(load, &QMenu::aboutToShow, load, [load, fill] { fill(load, false); });
  QAction* chooser = file->addAction(TMainFormEmu::tr("Slots..."));
  QObject::connect(chooser, &QAction::triggered, form, [form] { WithErrorReport([form] { ShowSlotChooser(form); }); });
}

void ShowSlotChooser(TMainFormEmu* form) {
  QDialog dialog(form);
  dialog.setObjectName("SlotChooser");
  dialog.setWindowTitle(TMainFormEmu::tr("Save slots"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* list = new QListWidget(&dialog);
  list->setObjectName("Slots");
  list->setViewMode(QListView::IconMode);
  list->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
  list->setGridSize(QSize(ThumbnailSide + 40, ThumbnailSide + 50));
  list->setResizeMode(QListView::Adjust);
  list->setMovement(QListView::Static);
  Fill(list);
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* load = buttons->addButton("Load", QDialogButtonBox::AcceptRole);
  QPushButton* save = buttons->addButton(TMainFormEmu::tr("Save here"), QDialogButtonBox::ActionRole);
  QPushButton* rename = buttons->addButton(TMainFormEmu::tr("Rename..."), QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  // Row 0 is slot 1. Without a current row (-1) this gives 0, which SaveSlot and LoadSlot refuse.
  const auto slot = [list] { return list->currentRow() + 1; };
  QObject::connect(load, &QPushButton::clicked, &dialog, [&] {
    if (LoadSlot(slot())) dialog.accept();
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&] {
    if (LoadSlot(slot())) dialog.accept();
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    // Remembered first, because Fill clears the list and its current row with it.
    const int row = list->currentRow();
    WithErrorReport([&] { SaveSlot(slot()); });
    Fill(list);
    list->setCurrentRow(row);
  });
  QObject::connect(rename, &QPushButton::clicked, &dialog, [&] {
    bool ok = false;
    const QString name = QInputDialog::getText(&dialog, TMainFormEmu::tr("Rename slot"), TMainFormEmu::tr("Name:"), QLineEdit::Normal,
                                               ReadSlotInfo(slot()).name, &ok);
    if (!ok) return;
    const int row = list->currentRow();
    WithErrorReport([&] { RenameSlot(slot(), name); });
    Fill(list);
    list->setCurrentRow(row);
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // Room for four columns and three rows, enough for nine slots: 4 * 168 + 40 = 712 wide and 3 *
  // 178 + 80 = 614 high.
  FitDialogToScreen(dialog, QSize(4 * (ThumbnailSide + 40) + 40, 3 * (ThumbnailSide + 50) + 80), form);
  // Blocks until the window closes, which keeps the locals alive that the lambdas above hold by
  // reference.
  dialog.exec();
}
