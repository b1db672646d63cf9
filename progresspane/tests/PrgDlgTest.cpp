// The dialog's rules with a window of the test's own: the work runs on the
// worker thread between the bar's start and stop, the window closes only
// after the work, and calls reach a window only while it exists.
#include "PrgDlg.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <thread>
#include <vector>

using namespace progresspane;

namespace {

// A window whose modal run is a loop on the calling thread that runs posted
// tasks and, once the closing timer is on, keeps calling OnCancel.
class FakeWindow : public IPrgDlgWindow {
public:
    explicit FakeWindow(CPrgDlg &owner) : m_owner(owner) {}

    void RunModal() override
    {
        m_loopThread = std::this_thread::get_id();
        m_owner.OnInitDialog();
        std::unique_lock lock(m_lock);
        while (!m_ended) {
            if (!m_tasks.empty()) {
                auto task = std::move(m_tasks.front());
                m_tasks.pop_front();
                lock.unlock();
                task();
                lock.lock();
                continue;
            }
            if (m_closeTimer) {
                ++closeTimerTicks;
                lock.unlock();
                m_owner.OnCancel();
                lock.lock();
                continue;
            }
            m_changed.wait(lock);
        }
    }
    void EndDialog() override
    {
        std::lock_guard lock(m_lock);
        m_ended = true;
        Record("end");
    }
    void SetMessage(const std::u16string &text) override { Record("message " + std::string(text.begin(), text.end())); }
    void SetFont(const PaneFont &font) override
    {
        Record("font " + std::string(font.faceName, font.faceName + std::char_traits<char16_t>::length(font.faceName)) +
               " " + std::to_string(font.pointSize));
    }
    int MessageBox(const std::u16string &text, const std::u16string &, unsigned style) override
    {
        Record("box " + std::string(text.begin(), text.end()) + " " + std::to_string(style));
        return platform::IDNO;
    }
    void StartBarAnimation() override { Record("bar on"); }
    void StopBarAnimation() override { Record("bar off"); }
    void StartCloseTimer() override
    {
        std::lock_guard lock(m_lock);
        m_closeTimer = true;
        Record("close timer");
        m_changed.notify_all();
    }

    // Runs a task on the modal loop's thread and waits for it (from the worker).
    void RunOnLoop(std::function<void()> task)
    {
        std::mutex doneLock;
        std::condition_variable doneChanged;
        bool done = false;
        {
            std::lock_guard lock(m_lock);
            m_tasks.push_back([&] {
                task();
                std::lock_guard lockDone(doneLock);
                done = true;
                doneChanged.notify_all();
            });
            m_changed.notify_all();
        }
        std::unique_lock lockDone(doneLock);
        doneChanged.wait(lockDone, [&] { return done; });
    }

    bool Ended()
    {
        std::lock_guard lock(m_lock);
        return m_ended;
    }
    std::thread::id LoopThread() const { return m_loopThread; }

    std::vector<std::string> events; // guarded by m_eventsLock
    int closeTimerTicks = 0;

private:
    void Record(const std::string &event)
    {
        std::lock_guard lock(m_eventsLock);
        events.push_back(event);
    }

    CPrgDlg &m_owner;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_tasks;
    bool m_closeTimer = false;
    bool m_ended = false;
    std::thread::id m_loopThread;
    std::mutex m_eventsLock;
};

// The dialog destroys the window of each run; the fake stays with the test
// for the checks, and the dialog gets a stand-in that forwards to it.
class ForwardingWindow : public IPrgDlgWindow {
public:
    explicit ForwardingWindow(FakeWindow &window) : m_window(window) {}
    void RunModal() override { m_window.RunModal(); }
    void EndDialog() override { m_window.EndDialog(); }
    void SetMessage(const std::u16string &text) override { m_window.SetMessage(text); }
    void SetFont(const PaneFont &font) override { m_window.SetFont(font); }
    int MessageBox(const std::u16string &text, const std::u16string &caption, unsigned style) override
    {
        return m_window.MessageBox(text, caption, style);
    }
    void StartBarAnimation() override { m_window.StartBarAnimation(); }
    void StopBarAnimation() override { m_window.StopBarAnimation(); }
    void StartCloseTimer() override { m_window.StartCloseTimer(); }

private:
    FakeWindow &m_window;
};

struct Fixture {
    std::vector<std::unique_ptr<FakeWindow>> windows;
    FakeWindow *window = nullptr; // the window of the last run
    CPrgDlg dialog{[this](CPrgDlg &owner) {
        windows.push_back(std::make_unique<FakeWindow>(owner));
        window = windows.back().get();
        return std::make_unique<ForwardingWindow>(*window);
    }};
};

struct WorkContext {
    Fixture *fixture;
    std::thread::id workThread;
    bool endedDuringWork = true;
};

TEST(PrgDlgTest, WorkRunsOnTheWorkerBetweenTheBarsStartAndStopAndTheWindowClosesAfterIt)
{
    Fixture f;
    WorkContext context{&f, {}, true};
    std::vector<std::string> events;
    f.dialog.Excute(
        [](void *argument) {
            auto *context = static_cast<WorkContext *>(argument);
            context->workThread = std::this_thread::get_id();
            CPrgDlg &dialog = context->fixture->dialog;
            dialog.SetMessage(u"Copying files...");
            PaneFont font{u"Tahoma", 9, 400, 0};
            dialog.SetFont(&font);
            EXPECT_EQ(dialog.MessageBox(u"Unplug", u"Setup", platform::MB_ICONINFORMATION), platform::IDNO);
            // Enter, Escape and a close request while the work runs: no end.
            FakeWindow *window = context->fixture->window;
            window->RunOnLoop([&] {
                dialog.OnOK();
                dialog.OnCancel();
            });
            context->endedDuringWork = window->Ended();
        },
        &context);

    ASSERT_NE(f.window, nullptr);
    EXPECT_FALSE(context.endedDuringWork);
    EXPECT_NE(context.workThread, f.window->LoopThread());
    EXPECT_EQ(f.window->LoopThread(), std::this_thread::get_id());
    EXPECT_EQ(f.window->events, (std::vector<std::string>{"bar on", "message Copying files...", "font Tahoma 9",
                                                          "box Unplug 64", "bar off", "close timer", "end"}));
    EXPECT_GE(f.window->closeTimerTicks, 1);
    EXPECT_FALSE(f.dialog.IsRunning());
}

TEST(PrgDlgTest, WithoutWorkTheWindowOpensAndClosesAtOnce)
{
    Fixture f;
    f.dialog.Excute(nullptr, nullptr);
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->events, (std::vector<std::string>{"close timer", "end"}));
}

TEST(PrgDlgTest, CallsWithoutAWindowDoNothing)
{
    Fixture f;
    f.dialog.SetMessage(u"before");
    PaneFont font{u"Tahoma", 9, 400, 0};
    f.dialog.SetFont(&font);
    EXPECT_EQ(f.dialog.MessageBox(u"text", u"caption", platform::MB_ICONWARNING), platform::IDOK);
    EXPECT_EQ(f.window, nullptr);

    f.dialog.Excute([](void *) {}, nullptr);
    ASSERT_NE(f.window, nullptr);
    const size_t eventsOfTheRun = f.window->events.size();
    // The window is gone (a second run would make a new one); calls reach nothing.
    f.dialog.SetMessage(u"after");
    f.dialog.SetFont(nullptr);
    EXPECT_EQ(f.dialog.MessageBox(u"text", u"caption", 0), platform::IDOK);
    EXPECT_EQ(f.windows.size(), 1u);
    EXPECT_EQ(f.window->events.size(), eventsOfTheRun);
}

TEST(PrgDlgTest, TheFontIsCopiedSoTheCallerMayFreeItsOwn)
{
    Fixture f;
    struct Context {
        Fixture *fixture;
    } context{&f};
    f.dialog.Excute(
        [](void *argument) {
            CPrgDlg &dialog = static_cast<Context *>(argument)->fixture->dialog;
            auto font = std::make_unique<PaneFont>();
            std::u16string face(PANE_FACESIZE, u'W'); // no terminating zero of its own
            std::copy(face.begin(), face.end(), font->faceName);
            font->pointSize = 11;
            dialog.SetFont(font.get());
            font.reset();
            dialog.SetFont(nullptr);
        },
        &context);
    ASSERT_NE(f.window, nullptr);
    EXPECT_EQ(f.window->events[1], "font " + std::string(PANE_FACESIZE - 1, 'W') + " 11");
    EXPECT_EQ(f.window->events[2], "bar off");
}

} // namespace
