// The Qt window of the progress dialog: template 3000 (a captionless popup
// with a centred message 3000) and the bar 1234 below the message. Calls
// from the worker thread are carried to the window's thread and wait there,
// as messages sent to a window of another thread do.
#pragma once

#include "PrgDlg.h"

#include <QDialog>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QLabel;
class QMessageBox;
class QSocketNotifier;

namespace progresspane {

class CMyProgressBar;

// Calls handed from other threads to the thread of a window, each waited for
// by its caller. The hand-over is a locked queue and an eventfd watched on
// the window's thread, so that no Qt object crosses threads.
class CWindowCallQueue {
public:
    explicit CWindowCallQueue(QObject *window);
    ~CWindowCallQueue();
    // Runs the call on the window's thread and returns when it has run.
    void RunAndWait(const std::function<void()> &call);

private:
    struct PendingCall;
    void RunPending();

    int m_eventFd;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::mutex m_lock;
    std::condition_variable m_callDone;
    std::deque<PendingCall *> m_pending; // guarded by m_lock
};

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
    CWindowCallQueue m_calls;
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
