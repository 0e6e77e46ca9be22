#include "uDialogFit.h"

#include <QDialog>

#include "uMainFormEmu.h"

namespace {
// A window manager's title bar and borders, at most, beside the dialog's own size.
constexpr int FrameWidth = 24, FrameHeight = 64;
}  // namespace

void FitDialogToScreen(QDialog& dialog, QSize wanted, const QWidget* over) {
  const QRect room = AvailableScreenArea ? AvailableScreenArea(over ? over : &dialog) : QRect();
  if (room.isValid()) {
    const QSize most = (room.size() - QSize(FrameWidth, FrameHeight)).expandedTo(QSize(100, 100));
    dialog.setMaximumSize(most);
    wanted = wanted.boundedTo(most);
  }
  dialog.resize(wanted);
}
