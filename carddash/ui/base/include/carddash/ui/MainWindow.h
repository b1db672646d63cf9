// The application's main window as the other windows find it: message
// boxes, progress dialogs, notices and the splash are owned by it or
// centred over it.
#pragma once

class QWidget;

namespace carddash::ui {

// Null until the program sets it (and after that window is destroyed).
QWidget *ApplicationMainWindow();
void SetApplicationMainWindow(QWidget *window);

// Whether Qt has somewhere to show a window (a platform named by the user,
// an X display or a Wayland display); without one, says so on stderr in
// one line for the program named and answers false.
bool CheckDisplay(const char *program);

} // namespace carddash::ui
