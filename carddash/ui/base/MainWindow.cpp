// The process-wide main window.
#include "carddash/ui/MainWindow.h"

#include <cstdio>
#include <cstdlib>

#include <QPointer>
#include <QWidget>

namespace carddash::ui {
namespace {

// A function-local static shared by the getter and setter. QPointer turns null once the widget is
// destroyed, so ApplicationMainWindow then returns null.
QPointer<QWidget> &MainWindowPointer()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

QWidget *ApplicationMainWindow()
{
    return MainWindowPointer().data();
}

void SetApplicationMainWindow(QWidget *window)
{
    MainWindowPointer() = window;
}

bool CheckDisplay(const char *program)
{
    // A variable counts only when present and non-empty.
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    // Any one of the three is enough. Otherwise the program name and a hint go to stderr and the
    // result is false.
    if (set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY")) return true;
    std::fprintf(stderr, "%s: no display to show the window on (set DISPLAY or WAYLAND_DISPLAY, or run it under "
                         "xvfb-run)\n",
                 program);
    return false;
}

} // namespace carddash::ui
