// The assembler view: a listing of all 64 KB as 8080 instructions, built on
// the "Reassembling" command and otherwise a snapshot; beside it the debugger's
// marks, the row of RgPC while the machine stands and the breakpoints.
#pragma once

#include <QAbstractTableModel>
#include <QMainWindow>
#include <QTableView>
#include <cstdint>

class QAction;

// The listing's rows, produced cell by cell when shown.
class TAsmListingModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  using QAbstractTableModel::QAbstractTableModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void BeginReload() { beginResetModel(); }  // a new listing replaces the old
  void EndReload() { endResetModel(); }
  void RefreshRows(int first, int last);    // the marks of these rows changed
};

class TAsmViewForm : public QMainWindow {
  Q_OBJECT
 public:
  TAsmViewForm();  // OnCreate: applies AsmViewMode, so it starts hidden and empty
  ~TAsmViewForm() override;

  QAction* N1 = nullptr;  // "Reassembling"
  QTableView* StringGridAss = nullptr;
  TAsmListingModel* Model = nullptr;

  void N1Click();
  void AssFromTo(int first, int last);
  // The address of the selected row (Run to cursor), -1 without one.
  int SelectedAddress() const;
  void ToggleBreakpointOnSelectedRow();
  void GoToAddress(uint16_t address);
  void GoToAddressCommand();  // asks for the address
  // The marks of the shown rows again, and the row of RgPC brought into view.
  void RefreshMarks(bool showPcRow);
  void ScrollToPc();
  void ShowPcRow();
  // Lists memory again, keeping the selected address.
  void Relist();
  // The labels changed: the rows show them, the first column fits them.
  void LabelsChanged();
  QAction* ActionLoadLabels = nullptr;  // "Load labels..."
  // The debugger's info line at the bottom of the window.
  void ShowInfo(const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowRowMenu(const QPoint& at);
  bool placed_ = false;
};

extern TAsmViewForm* AsmViewForm;

// What SetAsmView does once it has stored AsmViewMode (uToolWindows): 0 hides
// and closes the window, 1 shows it, other values change nothing.
void ApplyAsmViewMode();
