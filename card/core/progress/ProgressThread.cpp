// The progress worker base, the dialog's behaviour and the windowless runner.
#include "card/ProgressThread.h"

#include <chrono>

namespace carddash {

// After DoWork returns on the worker's thread, the close request wakes the dialog's modal loop;
// with no dialog attached the work just ends.
uint32_t CPrgressThread::Run()
{
    DoWork();
    if (m_dialog) m_dialog->PostClose();
    return 0;
}

void CPrgressThread::SetProgress(int position, int range, const std::string &text)
{
    if (m_dialog) m_dialog->SetProgress(position, range, text);
}

// Attached before Start, so every SetProgress and the final close of this run reach this face.
CProgressDialogCore::CProgressDialogCore(CPrgressThread &worker, IProgressDialog &face, bool cancellable)
    : m_worker(worker), m_cancellable(cancellable)
{
    m_worker.SetDialog(&face);
}

bool CProgressDialogCore::Start()
{
    return m_worker.Start();
}

// Serves presses and the worker's close alike: only a cancellable dialog sets the flag, then the
// worker gets kProgressCloseWaitMs to end; false keeps the dialog open.
bool CProgressDialogCore::OnCancel()
{
    if (m_cancellable) m_worker.SetCancel();
    // A worker that never started counts as ended (CThread::Wait without a thread).
    return m_worker.Wait(kProgressCloseWaitMs) == platform::kWaitObject0;
}

// The dialog face one modal run hands to its worker.
class CProgressRunner::Face : public IProgressDialog {
public:
    explicit Face(CProgressRunner &runner) : m_runner(runner) {}
    // Example: a range of 70000 keeps its low 16 bits and shows as 4464.
    void SetProgress(int position, int range, const std::string &text) override
    {
        // The bar's range is a 16-bit value.
        m_runner.ShowStep({position, static_cast<int>(static_cast<uint16_t>(range)), text});
    }
    void PostClose() override { m_runner.Post(Event::Close); }

private:
    CProgressRunner &m_runner;
};

// The run is recorded before the worker starts, so its first ShowStep finds a current run.
void CProgressRunner::RunModal(CPrgressThread &worker, bool cancellable, bool withParent)
{
    Face face(*this);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_events.clear();
        Run run;
        run.cancellable = cancellable;
        run.withParent = withParent;
        m_runs.push_back(run);
    }
    CProgressDialogCore dialog(worker, face, cancellable);
    // A worker that fails to start gets one Close, which OnCancel reports as ended, so the loop
    // leaves on its first pass.
    if (!dialog.Start()) Post(Event::Close);
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(m_lock);
            m_changed.wait(guard, [&] { return !m_events.empty(); });
            m_events.pop_front();
        }
        // Close request and presses take the same handler.
        if (dialog.OnCancel()) break;
        // An event that did not end the run counts as a handled press; the notify wakes
        // WaitForHandledPresses.
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_runs.back().pressesHandled;
        m_changed.notify_all();
    }
    // The worker has ended; its thread handle is closed with the worker object.
    worker.Wait(platform::kInfinite);
    // Events posted after the ending one are dropped.
    std::lock_guard<std::mutex> guard(m_lock);
    m_runs.back().ended = true;
    m_events.clear();
    m_changed.notify_all();
}

void CProgressRunner::PressCancel()
{
    Post(Event::Press);
}

void CProgressRunner::Post(Event event)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back(event);
    m_changed.notify_all();
}

// The hook is called after the lock is released, so it may call PressCancel without deadlock.
// Steps that arrive before any run are dropped, and an empty text keeps the last one.
void CProgressRunner::ShowStep(const ProgressStep &step)
{
    std::function<void(size_t, const ProgressStep &)> hook;
    size_t run = 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_runs.empty()) return;
        Run &current = m_runs.back();
        current.steps.push_back(step);
        if (!step.text.empty()) current.text = step.text;
        hook = m_stepHook;
        run = m_runs.size() - 1;
    }
    if (hook) hook(run, step);
}

void CProgressRunner::SetStepHook(std::function<void(size_t, const ProgressStep &)> hook)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stepHook = std::move(hook);
}

// Counts presses of the latest run only; returns false if guardMs pass first.
bool CProgressRunner::WaitForHandledPresses(int count, uint32_t guardMs)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_changed.wait_for(guard, std::chrono::milliseconds(guardMs),
                              [&] { return !m_runs.empty() && m_runs.back().pressesHandled >= count; });
}

std::vector<CProgressRunner::Run> CProgressRunner::Runs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_runs;
}

size_t CProgressRunner::RunCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_runs.size();
}

} // namespace carddash
