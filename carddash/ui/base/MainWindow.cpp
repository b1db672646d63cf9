// The process-wide main window.
#include "carddash/ui/MainWindow.h"

#include <QPointer>
#include <QWidget>

namespace carddash::ui {
namespace {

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

} // namespace carddash::ui
