#include "uSaveSlots.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QVBoxLayout>
#include <filesystem>

#include "core/uProgramFolder.h"
#include "files/uFileIo.h"
#include "files/uSaveToFile.h"
#include "uFileCommands.h"
#include "uDialogFit.h"
#include "uMainFormEmu.h"
#include "video/uScreen.h"

namespace {
QSettings File() { return QSettings(QString::fromLocal8Bit(SettingsFilePath().c_str()), QSettings::IniFormat); }
std::string SlotFolder() { return ProgramFolder + "Slots/"; }
constexpr int ThumbnailSide = 128;

void Fill(QListWidget* list) {
  list->clear();
  for (int slot = 1; slot <= SaveSlotCount; ++slot) {
    const SlotInfo info = ReadSlotInfo(slot);
    QString text = QString("%1: ").arg(slot);
    text += info.used ? info.name + "\n" + info.saved.toString("yyyy-MM-dd hh:mm") : QString("(empty)");
    auto* item = new QListWidgetItem(text, list);
    if (info.used && !info.thumbnail.isNull()) item->setIcon(QIcon(QPixmap::fromImage(info.thumbnail)));
  }
}
}  // namespace

std::string SlotPath(int slot) { return SlotFolder() + "Slot" + std::to_string(slot) + ".VokLVE"; }
QString SlotThumbnailPath(int slot) {
  return QString::fromLocal8Bit((SlotFolder() + "Slot" + std::to_string(slot) + ".png").c_str());
}

SlotInfo ReadSlotInfo(int slot) {
  SlotInfo info;
  const QFileInfo file(QString::fromLocal8Bit(SlotPath(slot).c_str()));
  if (!file.isFile()) return info;
  info.used = true;
  info.saved = file.lastModified();
  info.name = File().value(QString("Slots/Name%1").arg(slot)).toString();
  if (info.name.isEmpty()) info.name = QString("Slot %1").arg(slot);
  info.thumbnail = QImage(SlotThumbnailPath(slot));
  return info;
}

void SaveSlot(int slot) {
  if (slot < 1 || slot > SaveSlotCount) return;
  InPauseBracket([slot] {
    std::error_code ec;
    std::filesystem::create_directories(SlotFolder(), ec);
    SaveSnapshotFile(SlotPath(slot), 0, PathKind::ProgramOwn);
    UpdatePicture();
    const QImage picture(reinterpret_cast<const uchar*>(ScreenBitmap), ScreenWidth, ScreenHeight,
                         ScreenWidth * 4, QImage::Format_RGBX8888);
    QSaveFile thumb(SlotThumbnailPath(slot));
    // The snapshot is what counts; a thumbnail that cannot be written is left out.
    if (thumb.open(QIODevice::WriteOnly) &&
        picture.scaled(ThumbnailSide, ThumbnailSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(&thumb, "PNG"))
      thumb.commit();
    if (MainFormEmu) MainFormEmu->ShowNote(QString("Saved into slot %1").arg(slot));
  });
}

bool LoadSlot(int slot) {
  if (slot < 1 || slot > SaveSlotCount) return false;
  bool loaded = false;
  InPauseBracket([slot, &loaded] {
    if (!ReadSlotInfo(slot).used) {
      if (MainFormEmu) MainFormEmu->ShowNote(QString("Slot %1 is empty").arg(slot));
      return;
    }
    loaded = LoadWithReport(SlotPath(slot), PathKind::ProgramOwn);
    RefreshScreen();
    if (loaded && MainFormEmu) MainFormEmu->ShowNote(QString("Loaded slot %1").arg(slot));
  });
  return loaded;
}

void RenameSlot(int slot, const QString& name) {
  QSettings f = File();
  f.setValue(QString("Slots/Name%1").arg(slot), name);
  f.sync();
}

bool SlotKey(uint16_t key, uint8_t shift) {
  if (key < 0x31 || key > 0x39) return false;
  const int slot = key - 0x30;
  if (shift == 0x01) {
    SaveSlot(slot);
    return true;
  }
  if (shift == 0x04) {
    LoadSlot(slot);
    return true;
  }
  return false;
}

void BuildSlotMenus(TMainFormEmu* form, QMenu* file) {
  QMenu* save = file->addMenu("Save slot");
  QMenu* load = file->addMenu("Load slot");
  auto fill = [](QMenu* menu, bool saving) {
    menu->clear();
    for (int slot = 1; slot <= SaveSlotCount; ++slot) {
      const SlotInfo info = ReadSlotInfo(slot);
      const QString text = QString("&%1  %2\t%3+%1")
                               .arg(slot)
                               .arg(info.used ? info.name + "  " + info.saved.toString("yyyy-MM-dd hh:mm")
                                              : QString("(empty)"))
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
  QObject::connect(save, &QMenu::aboutToShow, save, [save, fill] { fill(save, true); });
  QObject::connect(load, &QMenu::aboutToShow, load, [load, fill] { fill(load, false); });
  QAction* chooser = file->addAction("Slots...");
  QObject::connect(chooser, &QAction::triggered, form, [form] { WithErrorReport([form] { ShowSlotChooser(form); }); });
}

void ShowSlotChooser(TMainFormEmu* form) {
  QDialog dialog(form);
  dialog.setObjectName("SlotChooser");
  dialog.setWindowTitle("Save slots");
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
  QPushButton* save = buttons->addButton("Save here", QDialogButtonBox::ActionRole);
  QPushButton* rename = buttons->addButton("Rename...", QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  layout->addWidget(buttons);
  const auto slot = [list] { return list->currentRow() + 1; };
  QObject::connect(load, &QPushButton::clicked, &dialog, [&] {
    if (LoadSlot(slot())) dialog.accept();
  });
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, [&] {
    if (LoadSlot(slot())) dialog.accept();
  });
  QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
    const int row = list->currentRow();
    SaveSlot(slot());
    Fill(list);
    list->setCurrentRow(row);
  });
  QObject::connect(rename, &QPushButton::clicked, &dialog, [&] {
    bool ok = false;
    const QString name = QInputDialog::getText(&dialog, "Rename slot", "Name:", QLineEdit::Normal,
                                               ReadSlotInfo(slot()).name, &ok);
    if (!ok) return;
    const int row = list->currentRow();
    RenameSlot(slot(), name);
    Fill(list);
    list->setCurrentRow(row);
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  FitDialogToScreen(dialog, QSize(4 * (ThumbnailSide + 40) + 40, 3 * (ThumbnailSide + 50) + 80), form);
  dialog.exec();
}
