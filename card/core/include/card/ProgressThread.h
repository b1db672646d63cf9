// Long card operations run on a worker thread while the window thread sits
// in a modal progress dialog. CPrgressThread is the base of every such
// worker: Run does the work and then asks the dialog to close; the worker
// reports its steps into the dialog and polls a cancel flag that the dialog
// sets. CProgressDialogCore is the dialog's behaviour without a window (the
// window layer and the headless runner share it), and CProgressRunner runs
// a worker modally without any window, for tests and console use.
#pragma once

#include "card/UserPrompts.h"
#include "platform/CThread.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace carddash {

// How long the dialog waits for the worker when it is asked to close.
constexpr uint32_t kProgressCloseWaitMs = 100;

// The dialog as its worker sees it.
class IProgressDialog {
public:
    virtual ~IProgressDialog() = default;
    // Called on the worker's thread and synchronous (the worker waits while
    // the dialog shows it): range 0..range (a 16-bit value), the position,
    // and the text unless it is empty (an empty text leaves the last one).
    virtual void SetProgress(int position, int range, const std::string &text) = 0;
    // The worker's last act: asks the dialog to close (the posted WM_CLOSE).
    virtual void PostClose() = 0;
};

class CPrgressThread : public CThread {
public:
    // The dialog and the cancel flag are set before the thread starts.
    void SetDialog(IProgressDialog *dialog) { m_dialog = dialog; }
    IProgressDialog *Dialog() const { return m_dialog; }
    // Set by the dialog's cancel handler; the worker reads it before each step.
    void SetCancel() { m_cancel.store(1, std::memory_order_release); }
    bool IsCancelled() const { return m_cancel.load(std::memory_order_acquire) != 0; }

    // Runs the work on the calling thread without a dialog (the loaders run
    // so when no progress is shown).
    void RunHere() { DoWork(); }

    // What the dialog says until the first step arrives: what the work
    // waits for. Empty: the dialog's general "please wait".
    virtual std::string WaitingText() const { return {}; }

protected:
    // The worker's job. Reports with SetProgress, checks IsCancelled between steps.
    virtual void DoWork() = 0;
    // Into the dialog, when there is one.
    void SetProgress(int position, int range, const std::string &text);

private:
    uint32_t Run() final;

    IProgressDialog *m_dialog = nullptr;
    std::atomic<int> m_cancel{0};
};

// The progress dialog's behaviour: it hands itself to the worker, starts
// it, and answers Cancel, Escape, Enter and the worker's close request.
class CProgressDialogCore {
public:
    // Writes face into the worker's dialog member.
    CProgressDialogCore(CPrgressThread &worker, IProgressDialog &face, bool cancellable);
    // Starts the worker. When the thread cannot be created the dialog has
    // nothing to wait for: false, and the caller closes it at once.
    bool Start();
    // The cancel handler (Cancel button, Escape, Enter, the posted
    // WM_CLOSE): sets the worker's cancel flag when cancellable, waits up to
    // 100 ms for the worker, and answers whether the dialog ends now. When
    // it does not, the worker's own close request comes later.
    bool OnCancel();
    bool Cancellable() const { return m_cancellable; }

private:
    CPrgressThread &m_worker;
    bool m_cancellable;
};

// One step as the dialog showed it.
struct ProgressStep {
    int position = 0;
    int range = 0;
    std::string text; // the text as given (empty: the previous one stayed)
};

// Runs workers modally without a window: the calling thread waits in a
// small event loop for the worker's close request and for presses of
// Cancel that another thread (a test) makes. Each run is recorded.
class CProgressRunner : public IProgressRunner {
public:
    // What one modal run showed.
    struct Run {
        bool cancellable = false;
        bool withParent = true;
        std::vector<ProgressStep> steps;
        std::string text;       // the text shown at the end
        int pressesHandled = 0; // Cancel/Escape/Enter presses that did not end the dialog
        bool ended = false;
    };

    void RunModal(CPrgressThread &worker, bool cancellable, bool withParent = true) override;

    // Presses Cancel (or Escape, Enter: the same handler) in the running
    // dialog; safe from any thread, also from a step hook on the worker.
    void PressCancel();
    // Called on the worker's thread after each step is shown (before the
    // worker goes on), with the number of the run (0-based) and the step.
    void SetStepHook(std::function<void(size_t run, const ProgressStep &step)> hook);
    // Waits (real time, up to guardMs) until presses in the current or last
    // run have been handled without ending the dialog; false on time-out.
    bool WaitForHandledPresses(int count, uint32_t guardMs = 10000);

    std::vector<Run> Runs() const;
    size_t RunCount() const;

private:
    class Face;
    enum class Event { Close, Press };
    void Post(Event event);
    void ShowStep(const ProgressStep &step);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Event> m_events;                                   // guarded by m_lock
    std::vector<Run> m_runs;                                      // guarded by m_lock
    std::function<void(size_t, const ProgressStep &)> m_stepHook; // guarded by m_lock
};

} // namespace carddash
