// The breakpoint list: each breakpoint with its switch, hit count and
// condition, and the memory watchpoints; add, remove, clear all.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

class QTableWidget;
class QPushButton;

class TBreakpointsForm : public QWidget {
  Q_OBJECT
 public:
  TBreakpointsForm();
  ~TBreakpointsForm() override;

  QTableWidget* Breakpoints = nullptr;  // address, enabled, hits, condition
  QTableWidget* Watches = nullptr;      // start, length, kind
  QPushButton* ButtonAdd = nullptr;
  QPushButton* ButtonRemove = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* ButtonAddWatch = nullptr;
  QPushButton* ButtonClearWatches = nullptr;

  void RefreshList();
  // "C000", "0105 A==3": an address, then the condition. False with the reason.
  bool AddFromText(const QString& text, QString& error);
  // "9000 10 w": start, length (both hexadecimal), r, w or rw.
  bool AddWatchFromText(const QString& text, QString& error);

 private:
  void AddCommand();
  void AddWatchCommand();
  void RemoveSelected();
  bool refreshing_ = false;
};

extern TBreakpointsForm* BreakpointsForm;

void ToggleBreakpointsView();
// The list shows the breakpoints as they are now, when it is open.
void RefreshBreakpointsView();
