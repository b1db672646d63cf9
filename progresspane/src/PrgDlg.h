// CPrgDlg: the progress dialog object. It owns the worker thread that runs
// the caller's work function, and during ProgressDlg_Excute a window that
// shows the message and the bar. The window is behind IPrgDlgWindow, so the
// dialog's rules (what runs when, when it may close, what reaches the window)
// hold for any window, the real one or a test's.
#pragma once

#include <ProgressPane.h>

#include "platform/CThread.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace progresspane {

class CPrgDlg;

// The window of a running dialog. Created and run on the caller's thread;
// the Set/Start/Stop/MessageBox operations are called from the worker thread
// and act on the window's thread.
class IPrgDlgWindow {
public:
    virtual ~IPrgDlgWindow() = default;
    // Shows the window modally and returns once it has ended. The window
    // calls CPrgDlg::OnInitDialog when it is set up and CPrgDlg::OnOK or
    // OnCancel for Enter, Escape, a close request and the closing timer.
    virtual void RunModal() = 0;
    // Ends the modal run (called by CPrgDlg from OnOK/OnCancel on the window's thread).
    virtual void EndDialog() = 0;
    virtual void SetMessage(const std::u16string &text) = 0;
    virtual void SetFont(const PaneFont &font) = 0;
    virtual int MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style) = 0;
    virtual void StartBarAnimation() = 0;
    virtual void StopBarAnimation() = 0;
    // Starts the dialog's timer 123 every 30 ms, which calls OnCancel.
    virtual void StartCloseTimer() = 0;
};

using PrgDlgWindowFactory = std::function<std::unique_ptr<IPrgDlgWindow>(CPrgDlg &)>;

class CPrgDlg : public CThread {
public:
    // The factory makes the window of each modal run (the Qt window unless a test gives another).
    explicit CPrgDlg(PrgDlgWindowFactory factory = {});
    ~CPrgDlg() override;

    // Runs the dialog modally with the work function; returns after the work
    // function has returned and the window has closed.
    void Excute(ProgressWorkFunction work, void *argument);

    // Act only while the window exists; otherwise nothing happens.
    void SetMessage(const char16_t *text);
    void SetFont(HPANEFONT font);
    // 1 (IDOK) when there is no window to own the box.
    int MessageBox(const char16_t *text, const char16_t *caption, unsigned style);

    // Called by the window on its thread.
    void OnInitDialog();
    void OnOK();
    void OnCancel();

protected:
    uint32_t Run() override;

private:
    bool WorkerHasEnded();
    // The window, while the modal run lasts; the lock keeps it alive for a
    // call that reaches it from the worker thread.
    template <typename Call> bool WithWindow(Call call);

    PrgDlgWindowFactory m_factory;
    ProgressWorkFunction m_work = nullptr;
    void *m_argument = nullptr;
    std::mutex m_windowLock;
    IPrgDlgWindow *m_window = nullptr; // guarded by m_windowLock
};

// The factory of the Qt window.
std::unique_ptr<IPrgDlgWindow> CreateQtPrgDlgWindow(CPrgDlg &dialog);

} // namespace progresspane
