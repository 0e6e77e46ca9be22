// Dialogs sized to the screen they open on: on a small screen, or at a large
// scale factor, a dialog is no larger than the screen's free room (its
// contents scroll), so its buttons stay within reach.
#pragma once

#include <QSize>

class QDialog;
class QWidget;

// Resizes the dialog to `wanted`, or to the free room of the screen `over` is
// on (AvailableScreenArea) less its frame when that is smaller, and never lets
// it grow past that room.
void FitDialogToScreen(QDialog& dialog, QSize wanted, const QWidget* over);
