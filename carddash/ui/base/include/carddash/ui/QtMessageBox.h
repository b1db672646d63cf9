// The message box of the window system: a QMessageBox with the icon, the
// buttons (in the user's language), the default button and the Escape
// answer of the Windows type flags, answering IDOK, IDYES, ... Installed as
// the platform's message-box host (platform/MessageBox.h), it shows every
// box of the text table (carddash::ShowMessage). Boxes asked for on another
// thread (a worker reporting a failure) are shown on the window thread
// while the asking thread waits for the answer.
#pragma once

#include "platform/MessageBox.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>

class QMessageBox;

namespace carddash::ui {

// Builds the box: texts in the ANSI code page; each button carries its
// result (ResultOf). Not shown yet.
std::unique_ptr<QMessageBox> BuildMessageBox(const std::string &text, const std::string &caption, unsigned type,
                                             QWidget *parent = nullptr);
// The result of the box's clicked button (IDOK, ...); 0 when none was clicked.
int ResultOf(const QMessageBox &box);

class CQtMessageBoxHost : public platform::IMessageBoxHost {
public:
    // Boxes are owned by this window when given, else by the application's
    // main window (MainWindow.h), else by the active window.
    void SetOwner(QWidget *owner) { m_owner = owner; }
    int ShowMessageBox(const std::string &text, const std::string &caption, unsigned type) override;

private:
    int ShowHere(const std::string &text, const std::string &caption, unsigned type);
    QPointer<QWidget> m_owner;
};

// Installs a CQtMessageBoxHost as the platform's host for the lifetime of
// the object (the programs' main function holds one).
class CScopedQtMessageBoxHost {
public:
    explicit CScopedQtMessageBoxHost(QWidget *owner = nullptr);
    ~CScopedQtMessageBoxHost();
    CQtMessageBoxHost &Host() { return m_host; }

private:
    CQtMessageBoxHost m_host;
};

} // namespace carddash::ui
