// The bound of the notification queue: a flood of unsolicited lines while a
// callback blocks keeps at most kMaxQueued events, drops the oldest, keeps
// the newest in order and says so once per burst in the engine's log.
#include "ATParserTable.h"
#include "LogFile.h"
#include "RoutingFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace modemkit;

namespace {

// Holds call-end callbacks while closed; records every value.
class BlockingListener : public RecordingListener {
public:
    void OnCallEnd(int value) override
    {
        {
            std::unique_lock<std::mutex> lock(m_gate);
            m_entered = true;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return m_open; });
        }
        RecordingListener::OnCallEnd(value);
    }
    // Waits until a callback is held at the gate.
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(m_gate);
        m_changed.wait(lock, [&] { return m_entered; });
    }
    void SetOpen(bool open)
    {
        std::lock_guard<std::mutex> lock(m_gate);
        m_open = open;
        m_entered = false;
        m_changed.notify_all();
    }

private:
    std::mutex m_gate;
    std::condition_variable m_changed;
    bool m_entered = false, m_open = false;
};

size_t CountLines(const std::string &path, const std::string &what)
{
    std::ifstream in(path);
    std::string line;
    size_t n = 0;
    while (std::getline(in, line)) n += line.find(what) != std::string::npos;
    return n;
}

class NotifyQueue : public RoutingTest {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/notify-queue-logXXXXXX";
        int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        log = pattern;
        CLogFile::Instance().Enable(true);
        CLogFile::Instance().SetFileName(log);
        table.SetListener(&listener);
        ASSERT_TRUE(thread.Start());
        table.SetNotifySink(&thread);
    }
    void TearDown() override
    {
        listener.SetOpen(true); // nothing may stay held when the thread ends
        thread.Stop();
        table.SetNotifySink(&delivery);
        CLogFile::Instance().Enable(false);
        std::filesystem::remove(log);
    }
    // Holds one call-end callback at the gate, then floods the queue.
    void Flood(size_t lines, const std::string &first)
    {
        listener.SetOpen(false);
        Feed("\r\n+ZCEND: " + first + "\r\n");
        listener.WaitEntered();
        for (size_t i = 1; i <= lines; ++i) Feed("\r\n+ZCEND: " + std::to_string(i) + "\r\n");
    }
    std::string log;
    BlockingListener listener;
    CNotifyThread thread; // the delivery of the channel, without its port
};

} // namespace

TEST_F(NotifyQueue, AFloodKeepsTheNewestEventsAndLogsOncePerBurst)
{
    const size_t bound = CNotifyThread::kMaxQueued;
    const size_t flood = 3 * bound;
    Flood(flood, "0");
    EXPECT_EQ(thread.QueuedCount(), bound);
    EXPECT_EQ(thread.DroppedCount(), flood - bound);
    listener.SetOpen(true);
    std::vector<std::string> events = listener.WaitFor(bound + 1);
    ASSERT_EQ(events.size(), bound + 1);
    EXPECT_EQ(events.front(), "end 0");
    EXPECT_EQ(events[1], "end " + std::to_string(flood - bound + 1)) << "the oldest went";
    EXPECT_EQ(events.back(), "end " + std::to_string(flood)) << "the newest stayed, in order";
    EXPECT_EQ(CountLines(log, "EVENTS:"), 1u) << "one log line for the burst";

    // Once the queue was emptied, the next flood is a burst of its own.
    listener.Clear();
    Flood(bound + 5, "again");
    EXPECT_EQ(thread.DroppedCount(), flood - bound + 5);
    listener.SetOpen(true);
    EXPECT_EQ(listener.WaitFor(bound + 1).size(), bound + 1);
    EXPECT_EQ(CountLines(log, "EVENTS:"), 2u);
}
