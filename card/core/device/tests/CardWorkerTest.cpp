// The session's card worker: jobs in order on one thread, keyed jobs not
// piled up behind a slow one, Drain, and Stop dropping what waits.
#include "card/CardWorker.h"
#include "card/DashEvents.h"

#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace carddash;

namespace {

// A job that holds the worker until the test lets it go.
struct Gate {
    platform::Event entered{true, false}, release{true, false};
    // The job signals entered as soon as the worker runs it, then blocks the worker thread until
    // release is set. This lets a test know the worker is busy before it posts more.
    std::function<void()> Job()
    {
        return [this] {
            entered.Set();
            platform::WaitForObject(release, platform::kInfinite);
        };
    }
};

} // namespace

// Twenty jobs record their index and their thread under a mutex. After Drain the indices must read
// 0 to 19 in order, and no job may have run on the test thread.
TEST(CardWorker, RunsJobsInOrderOnItsOwnThread)
{
    CCardWorker worker;
    std::mutex lock;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(worker.Post([&, i] {
            std::lock_guard<std::mutex> guard(lock);
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            EXPECT_TRUE(worker.IsWorkerThread());
        }));
    ASSERT_TRUE(worker.Drain());
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    for (auto id : threads) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(worker.Pending(), 0u);
}

TEST(CardWorker, AKeyedJobIsQueuedOnceWhileOneOfItsKeyWaits)
{
    CCardWorker worker;
    Gate gate;
    worker.Post(gate.Job());
    // Waits until the gate job holds the worker, so the keyed posts below all queue behind it
    // instead of one of them running at once.
    ASSERT_EQ(platform::WaitForObject(gate.entered, 5000), platform::kWaitObject0);
    int polls = 0, others = 0;
    for (int i = 0; i < 5; ++i) {
        // Key 7: while one key-7 job waits, the next four key-7 posts are not queued. The unkeyed
        // posts between them are all queued, which gives polls 1 and others 5.
        worker.Post([&] { ++polls; }, 7);
        worker.Post([&] { ++others; });
    }
    gate.release.Set();
    ASSERT_TRUE(worker.Drain());
    EXPECT_EQ(polls, 1) << "the later polls found one waiting";
    EXPECT_EQ(others, 5);
    // Once it ran, the key may be queued again.
    worker.Post([&] { ++polls; }, 7);
    ASSERT_TRUE(worker.Drain());
    EXPECT_EQ(polls, 2);
}

// The first job blocks in the gate and the second still waits in the queue when Stop is called.
// The second is therefore dropped, and dropped stays true.
TEST(CardWorker, StopDropsWaitingJobsAndLetsTheRunningOneFinish)
{
    Gate gate;
    bool finished = false, dropped = true;
    {
        CCardWorker worker;
        worker.Post([&] {
            gate.entered.Set();
            platform::WaitForObject(gate.release, platform::kInfinite);
            finished = true;
        });
        ASSERT_EQ(platform::WaitForObject(gate.entered, 5000), platform::kWaitObject0);
        worker.Post([&] { dropped = false; });
        worker.Stop();
        EXPECT_FALSE(worker.Post([] {})) << "nothing is taken after Stop";
        EXPECT_FALSE(worker.Drain()) << "a drain after Stop does not wait for what was dropped";
        gate.release.Set();
        // Join waits for the running job, which ends only after release is set, so finished is
        // true once the scope closes.
        worker.Join();
    }
    EXPECT_TRUE(finished);
    EXPECT_TRUE(dropped);
}

TEST(DashEvents, EveryEventKeepsItsWindowMessageNumber)
{
    struct Case {
        DashEvent event;
        uint32_t number;
    } cases[] = {
        {events::NewMessages{}, 1038},  {events::StorageFull{}, 1039}, {events::MessageArrived{}, 1040},
        {events::DialState{}, 1041},    {events::Signal{}, 1042},      {events::Clock{}, 1043},
        {events::DialEnded{}, 1044},    {events::Connected{}, 1045},   {events::VoiceMessage{}, 1048},
        {events::NetworkName{}, 1050},  {events::Suspend{}, 1051},     {events::NamesChanged{}, 1053},
        {events::DeviceRemoved{}, 1059}, {events::NetworkType{}, 1061},
    };
    // Each event type must map to its fixed number. The static_assert also checks at compile time
    // that no two event numbers are equal.
    for (const auto &c : cases) EXPECT_EQ(EventNumber(c.event), c.number);
    static_assert(WindowMessageNumbersAreDistinct());
    EXPECT_STREQ(CardStorageName(CardStorage::Inbox), "MT");
    EXPECT_STREQ(CardStorageName(CardStorage::VoiceMail), "VM");
    EXPECT_STREQ(CardStorageName(CardStorage::Outbox), "MO");
}
