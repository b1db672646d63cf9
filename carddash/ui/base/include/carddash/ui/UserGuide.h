// The user guide of the Help menu: an HTML file opened in the desktop's
// browser through the desktop's launcher ("xdg-open" with the file as its
// one argument, never through a shell). When the desktop has no launcher,
// or the launcher finds no program for the file, the guide opens in a
// window of our own (a text browser over the same HTML), so that Help
// always shows something.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <string>

class QTextBrowser;

namespace carddash::ui {

class CUserGuide {
public:
    // Opens the guide; returns at once (the launcher runs on its own). A
    // missing file is said in a message box (text 642 with the path).
    static void Open(const std::string &path, QWidget *parent);
    // Opens the guide in our own window at once (one window per process,
    // raised again when it is open) and returns it.
    static QWidget *ShowOwnWindow(const QString &path, QWidget *parent);
    // The window of our own while it is open, or null.
    static QWidget *OwnWindow();
    // Launchers started whose end has not been taken yet (tests wait for 0).
    static int WatchedLaunchers();
    // The launcher program: "xdg-open" unless a test names another.
    static void SetLauncher(const QString &program);
    static QString Launcher();
};

} // namespace carddash::ui
