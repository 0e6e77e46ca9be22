// The memory view: all 64 KB of MainMemory as a hexadecimal dump with the
// characters of each row, the rows on screen kept up to date from a timer.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QTimer>
#include <QWidget>

class QAction;
#include <cstdint>
#include <vector>

// The dump below the fixed row and column: model row r is grid row r + 1,
// model column c is grid column c + 1 (the fixed ones are the headers). It
// holds the text each cell shows, so that a refresh changes only what differs.
class TMemoryDumpModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TMemoryDumpModel(QObject* parent);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The text a grid cell shows now (grid rows 1..4096, columns 1..17).
  QString Cell(int gridRow, int gridColumn) const;
  // Sets a grid cell's text when it differs; true when it did.
  bool SetCell(int gridRow, int gridColumn, const QString& text);

  // In the edit mode a byte typed into a cell (one or two hexadecimal digits)
  // is written to memory, and the bytes written are shown in red until the mode
  // is switched off. Without it the view only shows.
  bool EditMode = false;
  void SetEditMode(bool on);
  bool Edited(uint16_t address) const { return edited_[address]; }

 private:
  QString& Shown(int gridRow, int gridColumn) const;
  mutable std::vector<QString> shown_;  // null until a cell is first produced
  std::vector<bool> edited_ = std::vector<bool>(65536);
};

class TMemoryViewForm : public QWidget {
  Q_OBJECT
 public:
  TMemoryViewForm();  // OnCreate: applies MemoryViewMode, fills the fixed cells
  ~TMemoryViewForm() override;

  QTableView* StringGrid1 = nullptr;
  TMemoryDumpModel* Model = nullptr;
  QTimer TimerMemoryView;

  void RefreshMemoryView();
  int TopRow() const;       // the first scrollable grid row shown (1 at the start)
  int VisibleRows() const;  // rows shown whole
  void GoToAddress(uint16_t address);
  void GoToAddressCommand();
  QAction* ActionEditMode = nullptr;  // "Edit memory", Ctrl+E and the context menu

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool placed_ = false;
};

extern TMemoryViewForm* MemoryViewForm;

// What SetMemoryView and SetFPSMemoryView do once they have stored their value
// (uToolWindows): the mode 0 hides the window and stops its timer, 1 starts the
// timer, shows it and refreshes it at once; the timer's interval follows the
// frame rate, round(1000 / FramesPerSecond).
void ApplyMemoryViewMode();
void ApplyMemoryViewInterval();
