// Unsolicited events through the exported interface: callback records, the
// order of delivery, and callbacks that call back into the engine while
// other threads issue commands.
#include "ModemKit.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects events from both records as text lines.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    // Set in SetUp once the module has started; the message callbacks compare the handle they
    // receive against it. Nothing clears wrongModule, so a single mismatch stays visible to the
    // checks at the end of a test.
    MODULE_HANDLE expectedModule = nullptr;
    bool wrongModule = false;

    // Called from the callbacks. The event is appended under the lock and every waiter is woken,
    // so a WaitFor that is blocked re-checks its count at once.
    void Add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        changed.notify_all();
    }
    // Returns once at least count events are recorded or ms milliseconds have passed, whichever
    // comes first. It returns a copy of everything recorded so far, which may be fewer than count
    // after a time-out. For example, WaitFor(10) after seven events and 5 s returns those seven,
    // and the whole-vector comparison then fails.
    std::vector<std::string> WaitFor(size_t count, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return events.size() >= count; });
        return events;
    }
};

// The callbacks are lambdas without captures, so they convert to plain function pointers. The
// userData integer each record carries is their only way back to the Recorder.
Recorder *From(uintptr_t data) { return reinterpret_cast<Recorder *>(data); }

// Builds a message record. The fields that are not set stay zero from the braces. A new message
// becomes "new <index>" and a full store becomes "full".
TModuleSMSListener SmsRecord(Recorder &r)
{
    TModuleSMSListener record{};
    record.userData = reinterpret_cast<uintptr_t>(&r);
    record.onNewMessage = [](MODULE_HANDLE m, int index, uintptr_t d) {
        if (m != From(d)->expectedModule) From(d)->wrongModule = true;
        From(d)->Add("new " + std::to_string(index));
    };
    record.onStorageFull = [](MODULE_HANDLE, uintptr_t d) { From(d)->Add("full"); };
    return record;
}

// Unlike the plain message record, this one puts the storage name in the line: index 0 in "VM"
// becomes "new VM 0".
TModuleSMSStorageListener StorageRecord(Recorder &r)
{
    TModuleSMSStorageListener record{};
    record.userData = reinterpret_cast<uintptr_t>(&r);
    record.onNewMessage = [](MODULE_HANDLE m, const char *storage, int index, uintptr_t d) {
        if (m != From(d)->expectedModule) From(d)->wrongModule = true;
        From(d)->Add("new " + std::string(storage) + " " + std::to_string(index));
    };
    return record;
}

// Each call event becomes a word followed by its value or number. These callbacks receive no
// module handle, so only the message records check expectedModule.
TModuleCallListener CallRecord(Recorder &r)
{
    TModuleCallListener record{};
    record.userData = reinterpret_cast<uintptr_t>(&r);
    record.onOriginating = [](const char *t, uintptr_t d) { From(d)->Add(std::string("originating ") + t); };
    record.onConnected = [](int v, uintptr_t d) { From(d)->Add("connected " + std::to_string(v)); };
    record.onIncoming = [](const char *n, uintptr_t d) { From(d)->Add(std::string("incoming ") + n); };
    record.onRing = [](uintptr_t d) { From(d)->Add("ring"); };
    record.onEnded = [](int v, uintptr_t d) { From(d)->Add("ended " + std::to_string(v)); };
    record.onFlash = [](uintptr_t d) { From(d)->Add("flash"); };
    record.onWaiting = [](const char *n, uintptr_t d) { From(d)->Add(std::string("waiting ") + n); };
    return record;
}

// Every test gets a module started on the simulated card's port at 115200 baud, with the recorder
// pointed at that module's handle.
class Listener : public SimCardTest {
protected:
    void SetUp() override
    {
        SimCardTest::SetUp();
        h = Module_Create();
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
        recorder.expectedModule = h;
    }
    void TearDown() override
    {
        // Tests that destroy the module themselves set h to null, so TearDown skips the destroy.
        if (h) Module_Destroy(h);
        SimCardTest::TearDown();
    }
    // Frames the line with CR LF and writes it on the card's first interface, as though the card
    // had sent it unsolicited.
    void Send(const std::string &line) { ASSERT_TRUE(card->SendRaw(cardsim::Port::Interface1, "\r\n" + line + "\r\n")); }

    MODULE_HANDLE h = nullptr;
    // A member of the fixture, so it outlives the module that TearDown destroys before the members
    // go.
    Recorder recorder;
};

} // namespace

TEST_F(Listener, ConfigurationResults)
{
    TModuleCallListener call = CallRecord(recorder);
    TModuleSMSListener sms = SmsRecord(recorder);
    // A null call record is refused as a null argument, but a null message record is accepted (see
    // 111).
    EXPECT_EQ(Module_ConfigCallListener(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_ConfigCallListener(nullptr, &call), MODULE_BAD_HANDLE);
    EXPECT_EQ(Module_ConfigSMSListener(nullptr, &sms), MODULE_BAD_HANDLE);
    EXPECT_EQ(Module_ConfigSMSListener(h, nullptr), MODULE_OK) << "null switches message callbacks off";
    EXPECT_EQ(Module_ConfigCallListener(h, &call), MODULE_OK);
    EXPECT_EQ(Module_ConfigSMSListener(h, &sms), MODULE_OK);
}

TEST_F(Listener, EventsArriveInOrderWithTheirValues)
{
    TModuleCallListener call = CallRecord(recorder);
    TModuleSMSListener sms = SmsRecord(recorder);
    Module_ConfigCallListener(h, &call);
    Module_ConfigSMSListener(h, &sms);
    // Each line raises exactly one callback, in the order sent. A bare "+ZCEND" reports 0, and
    // "+ZCEND: 3" reports 3.
    Send("+CMTI: \"SM\",7");
    Send("RING");
    Send("+CLIP: \"13800138000\",129");
    Send("+ZCEND: 3");
    Send("+ZCEND");
    Send("+ZMGF");
    Send("+ZCORG: 10086");
    Send("+ZCCNT: 1");
    Send("+ZFLSH");
    Send("+CCWA: \"10010\",129");
    std::vector<std::string> expected = {"new 7",   "ring",           "incoming 13800138000", "ended 3",
                                         "ended 0", "full",           "originating 10086",    "connected 1",
                                         "flash",   "waiting 10010"};
    // Ten lines sent give ten events; a missing or reordered one fails the comparison.
    EXPECT_EQ(recorder.WaitFor(expected.size()), expected);
    EXPECT_FALSE(recorder.wrongModule) << "message callbacks get the module handle";
}

TEST_F(Listener, NewMessagesNameTheirStorageToTheStorageRecord)
{
    TModuleSMSListener sms = SmsRecord(recorder);
    TModuleSMSStorageListener storage = StorageRecord(recorder);
    EXPECT_EQ(Module_ConfigSMSStorageListener(nullptr, &storage), MODULE_BAD_HANDLE);
    ASSERT_EQ(Module_ConfigSMSStorageListener(h, &storage), MODULE_OK);
    ASSERT_EQ(Module_ConfigSMSListener(h, &sms), MODULE_OK);
    // The card answers "OK <index>". The VM store and the MT store each start at index 0, so the
    // second MT message gets 1. Each message reaches the message record first and then the storage
    // record, giving pairs such as "new 0" then "new VM 0".
    ASSERT_EQ(card->Control("sms inject VM 13800000000 call me back"), "OK 0");
    ASSERT_EQ(card->Control("sms inject MT 13800000001 hello"), "OK 0");
    ASSERT_EQ(card->Control("sms inject MT 13800000002 again"), "OK 1");
    std::vector<std::string> expected = {"new 0", "new VM 0", "new 0", "new MT 0", "new 1", "new MT 1"};
    EXPECT_EQ(recorder.WaitFor(expected.size()), expected);

    // Switched off, only the message record hears of new messages; the
    // storage-full event that follows shows that nothing else came first.
    ASSERT_EQ(Module_ConfigSMSStorageListener(h, nullptr), MODULE_OK);
    // With the storage record switched off, this gives only "new 4" from the message record.
    Send("+CMTI: \"VM\",4");
    Send("+ZMGF");
    expected.insert(expected.end(), {"new 4", "full"});
    EXPECT_EQ(recorder.WaitFor(expected.size()), expected);
    EXPECT_FALSE(recorder.wrongModule) << "the storage record gets the module handle";
}

TEST_F(Listener, WithheldCallerIdentityIsAnEmptyNumber)
{
    TModuleCallListener call = CallRecord(recorder);
    Module_ConfigCallListener(h, &call);
    ASSERT_TRUE(card->IncomingCall(""));
    std::vector<std::string> events = recorder.WaitFor(2);
    // Guards the indexing below when WaitFor timed out with fewer than two events.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], "ring");
    EXPECT_EQ(events[1], "incoming ") << "+CLIP: \"\",128 carries no number; 128 is its type";
    // Stops the card's incoming call.
    card->CancelIncomingCall();
}

TEST_F(Listener, WithoutRecordsEventsAreConsumedAndCommandsStillComplete)
{
    // Neither line has a record to go to; the engine consumes both, and the signal query after
    // them still gets its answer.
    Send("RING");
    Send("+CMTI: \"SM\",1");
    int signal = 0;
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    // 20 is what the card reports when no test has set a signal.
    EXPECT_EQ(signal, 20);
    TModuleCallListener call = CallRecord(recorder);
    call.onRing = nullptr; // a null function skips that event
    Module_ConfigCallListener(h, &call);
    Send("RING");
    Send("+ZCEND: 9");
    // The RING finds onRing null and is skipped, so only the call end arrives.
    EXPECT_EQ(recorder.WaitFor(1), std::vector<std::string>{"ended 9"});
}

TEST_F(Listener, DestroyWithQueuedNotificationsReleasesThemUndelivered)
{
    struct Gate {
        MODULE_HANDLE h;
        // Counts deliveries of onRing; the test expects only the first of the eleven.
        std::atomic<int> calls{0};
        // Set when the first callback starts, so the test knows the notification thread is held.
        std::atomic<bool> entered{false};
    } gate{h};
    TModuleCallListener call{};
    call.userData = reinterpret_cast<uintptr_t>(&gate);
    // The first callback holds the notification thread until the handle is
    // refused, that is until Module_Destroy has begun.
    call.onRing = [](uintptr_t d) {
        auto *g = reinterpret_cast<Gate *>(d);
        ++g->calls;
        g->entered = true;
        int signal;
        while (Module_QuerySignal(g->h, &signal) != MODULE_BAD_HANDLE) std::this_thread::yield();
    };
    Module_ConfigCallListener(h, &call);
    // The first RING enters the callback and holds it; the other ten queue behind it.
    for (int i = 0; i < 11; ++i) Send("RING");
    while (!gate.entered) std::this_thread::yield();
    // A command after the rings: once it is answered, all eleven have arrived.
    int baud;
    // The callback still holds the notification thread, yet this command is answered, so command
    // answers do not pass through that thread.
    ASSERT_EQ(Module_QueryBaud(h, &baud), MODULE_OK);
    // Once the destroy has begun, the spinning callback sees MODULE_BAD_HANDLE and returns. The
    // ten queued rings are released without being delivered, so calls stays 1.
    EXPECT_EQ(Module_Destroy(h), MODULE_OK);
    // Keeps TearDown from destroying the handle a second time.
    h = nullptr;
    EXPECT_EQ(gate.calls.load(), 1);
}

// A destroy from inside a callback: it returns, ends the call another thread
// waits in, refuses the handle to the callback's next call and delivers
// nothing after the callback.
TEST_F(Listener, DestroyFromACallbackEndsWaitingCallsAndRefusesTheHandle)
{
    struct Shared {
        MODULE_HANDLE h;
        std::atomic<int> rings{0};
        // Set once, from the first ring only, because later rings return before reaching it.
        std::promise<std::pair<int, int>> results; // the destroy's, then a query's after it
    } shared;
    shared.h = h;
    TModuleCallListener call{};
    call.userData = reinterpret_cast<uintptr_t>(&shared);
    call.onRing = [](uintptr_t d) {
        auto *s = reinterpret_cast<Shared *>(d);
        // Only the first ring destroys. A second ring that was delivered would return here, but
        // the test expects it never is (rings == 1).
        if (++s->rings > 1) return;
        // The destroy runs on the notification thread itself and must return to that callback.
        int destroyed = Module_Destroy(s->h);
        int signal = 0;
        // The query runs on the already destroyed handle and is expected to give
        // MODULE_BAD_HANDLE.
        s->results.set_value({destroyed, Module_QuerySignal(s->h, &signal)});
    };
    ASSERT_EQ(Module_ConfigCallListener(h, &call), MODULE_OK);
    char version[32];
    // Completed while the card still answers, before the silent fault is set.
    ASSERT_EQ(Module_QueryVersion(h, version, sizeof version), MODULE_OK);
    // Time on this clock moves only when a test moves it, so a wait on it can end only by the
    // destroy.
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    const uint64_t start = clock.NowMs();
    card->SetFault(cardsim::Fault::Silent);
    auto waiting = std::async(std::launch::async, [this] {
        TModuleSMSItem item{};
        return Module_ReadSMS(h, "MT", 1, &item); // 30 s for the storage selection
    });
    // Returns once the read waits on the clock for a deadline 30 s after start, that is, for the
    // storage selection's answer.
    ASSERT_TRUE(clock.WaitForDeadline(start + 30000));
    Send("RING");
    // The first RING's callback destroys the module; this one is queued behind it.
    Send("RING");
    auto results = shared.results.get_future();
    // A real 10 s bound, so a destroy that never returns fails the test instead of hanging it.
    ASSERT_EQ(results.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the destroy returned";
    h = nullptr;
    EXPECT_EQ(results.get(), std::make_pair(MODULE_OK, MODULE_BAD_HANDLE));
    EXPECT_EQ(waiting.get(), MODULE_NO_ANSWER);
    // The test clock never moved, so the read ended through the destroy and not through its
    // time-out.
    EXPECT_EQ(clock.NowMs(), start) << "the read ended without running out its time";
    EXPECT_EQ(shared.rings.load(), 1) << "the ring queued behind the destroying callback is not delivered";
}

TEST_F(Listener, CallbacksMayCallTheEngineWhileOtherThreadsIssueCommands)
{
    struct Shared {
        MODULE_HANDLE h;
        std::atomic<int> rings{0};
        std::atomic<int> messages{0};
        std::atomic<int> failures{0};
    } shared{h};
    TModuleCallListener call{};
    call.userData = reinterpret_cast<uintptr_t>(&shared);
    call.onRing = [](uintptr_t d) {
        auto *s = reinterpret_cast<Shared *>(d);
        int signal = 0;
        // MODULE_NO_ANSWER from the signal poll is tolerated. The version query that follows must
        // succeed, or it counts as a failure.
        if (Module_QuerySignal(s->h, &signal) == MODULE_NO_ANSWER) {
            // A poll may be dropped while others wait; a version query may not.
            char version[32];
            if (Module_QueryVersion(s->h, version, sizeof version) != MODULE_OK) ++s->failures;
        }
        ++s->rings;
    };
    TModuleSMSListener sms{};
    sms.userData = reinterpret_cast<uintptr_t>(&shared);
    sms.onNewMessage = [](MODULE_HANDLE m, int, uintptr_t d) {
        int present = 0;
        // Uses the handle passed in rather than the one stored in Shared; any result other than
        // MODULE_OK is counted.
        if (Module_RUIMPresent(m, &present) != MODULE_OK) ++reinterpret_cast<Shared *>(d)->failures;
        ++reinterpret_cast<Shared *>(d)->messages;
    };
    Module_ConfigCallListener(h, &call);
    Module_ConfigSMSListener(h, &sms);

    std::vector<std::thread> workers;
    std::atomic<int> workerFailures{0};
    // Three workers issue 30 commands each, 90 in all: worker 0 queries the baud rate, and the
    // other two query RUIM support.
    for (int t = 0; t < 3; ++t)
        workers.emplace_back([&, t] {
            for (int i = 0; i < 30; ++i) {
                int value = 0;
                int rc = t == 0 ? Module_QueryBaud(h, &value) : Module_IsRUIMSupported(h, &value);
                if (rc != MODULE_OK) ++workerFailures;
            }
        });
    // Interleaves 20 rings with 20 new-message lines, indices 0 through 19, so 40 callbacks are
    // expected.
    for (int i = 0; i < 20; ++i) {
        Send("RING");
        Send("+CMTI: \"MT\"," + std::to_string(i));
    }
    for (auto &w : workers) w.join();
    // Waits up to 10 s of real time for all 40 callbacks before destroying.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((shared.rings < 20 || shared.messages < 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The records live on this stack: no callback may run after it is gone.
    Module_Destroy(h);
    h = nullptr;
    EXPECT_EQ(shared.rings.load(), 20);
    EXPECT_EQ(shared.messages.load(), 20);
    EXPECT_EQ(shared.failures.load(), 0);
    EXPECT_EQ(workerFailures.load(), 0);
}
