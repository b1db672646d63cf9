// The dashboard's dialog font: the classic 8-point "MS Sans Serif" of its
// dialogs, which on Linux is the desktop's sans font (with a Chinese face
// behind it) at the size that reads like it on screen.
#pragma once

#include <QFont>

class QWidget;

namespace carddash::ui {

// The process-wide dialog font, made on first use.
const QFont &DialogFont();
// Gives every child window of the dialog the dialog font and redraws it.
void ApplyDialogFont(QWidget *dialog);

} // namespace carddash::ui
