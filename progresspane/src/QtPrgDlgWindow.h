// The Qt window of the progress dialog: template 3000 (a captionless popup
// with a centred message 3000) and the bar 1234 below the message. Calls
// from the worker thread are carried to the window's thread and wait there,
// as messages sent to a window of another thread do.
#pragma once

#include "PrgDlg.h"

#include <QDialog>
#include <QTimer>

#include <functional>

class QLabel;
class QMessageBox;

namespace progresspane {

class CMyProgressBar;

class CQtPrgDlgWindow : public QDialog, public IPrgDlgWindow {
public:
    explicit CQtPrgDlgWindow(CPrgDlg &owner);
    ~CQtPrgDlgWindow() override;

    void RunModal() override;
    void EndDialog() override;
    void SetMessage(const std::u16string &text) override;
    void SetFont(const PaneFont &font) override;
    int MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style) override;
    void StartBarAnimation() override;
    void StopBarAnimation() override;
    void StartCloseTimer() override;

    // Enter, Escape and a close request: OK and Cancel.
    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Runs a call on the window's thread and waits for it.
    void OnWindowThread(const std::function<void()> &call);

    CPrgDlg &m_owner;
    QLabel *m_message;
    CMyProgressBar *m_bar;
    QTimer m_closeTimer;
    bool m_ending = false;
};

// For tests: called with each message box (built, with its owner, not yet
// shown) instead of running it; returns the button to answer (IDOK, IDYES...).
using MessageBoxHook = std::function<int(QMessageBox &box)>;
void SetMessageBoxHook(MessageBoxHook hook);

// Without a display (a console session, a package's maintainer script) the
// window runs on the offscreen platform, where nobody could press a button:
// message boxes then go to the console and answer their default button.
void SetConsoleMessageBoxes(bool console);

// For tests: called on the window's thread once the window is shown.
using WindowShownHook = std::function<void(QDialog &window)>;
void SetWindowShownHook(WindowShownHook hook);

// The Qt message box for the platform's message-box type and the result code of a pressed button.
void ConfigureMessageBox(QMessageBox &box, unsigned style);
int MessageBoxResult(QMessageBox &box);

} // namespace progresspane
