// The application's main window as the other windows find it: message
// boxes, progress dialogs, notices and the splash are owned by it or
// centred over it.
#pragma once

class QWidget;

namespace carddash::ui {

// Null until the program sets it (and after that window is destroyed).
QWidget *ApplicationMainWindow();
void SetApplicationMainWindow(QWidget *window);

} // namespace carddash::ui
