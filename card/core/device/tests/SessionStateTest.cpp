// The device session's state shared between the owner's thread and the dial
// thread: timer 1004's polls never reach a service the dial thread releases
// (run these under ThreadSanitizer as well), and Shutdown ends the dial
// thread within its bound while the device is being opened again after a
// hang-up, measured on the test clock.
#include "card/MobileManager.h"
#include "card_testing/FakeRas.h"

#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace carddash;

namespace {

// What the session tells the main window.
struct Owner : IMobileManagerOwner {
    std::mutex mutex;
    std::vector<uint32_t> messages;
    void Post(DashEvent event) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(EventNumber(event));
    }
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int) override {}
    void ShowHangUpDisplay() override {}
    void ShowReconnectingDisplay() override {}
    void ShowDialError(const std::string &) override {}
    size_t Count(uint32_t message)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<size_t>(std::count(messages.begin(), messages.end(), message));
    }
    size_t Size()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return messages.size();
    }
};

// What the services of one test saw, and how they answer.
struct CardLog {
    std::mutex lock;
    std::condition_variable changed;
    int inside = 0;              // calls in progress
    int callsAfterRelease = 0;   // calls into a released service
    int releasedWhileInside = 0; // releases while a call was in progress
    int releases = 0;
    int attempts = 0;    // services asked for
    int ruimQueries = 0; // R-UIM queries answered
    // Behaviour.
    bool answers = true;       // the library gives services
    bool ruimAnswers = true;   // the R-UIM query succeeds
    uint32_t slowSignalMs = 0; // the next signal query takes so long on the clock

    template <class Predicate> bool WaitUntil(Predicate done)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return done(); });
    }
};

// A root service and its common service; every call is counted in and out.
class FakeService : public IDMService, public IDMCommon {
public:
    explicit FakeService(CardLog &log) : m_log(log) {}
    void MarkReleased()
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        m_released = true;
        ++m_log.releases;
        if (m_log.inside > 0) ++m_log.releasedWhileInside;
        m_log.changed.notify_all();
    }

    bool IsRUIMPresent(int *res) override
    {
        Enter();
        {
            std::lock_guard<std::mutex> guard(m_log.lock);
            ++m_log.ruimQueries;
            *res = m_log.ruimAnswers ? 0 : 2;
            m_log.changed.notify_all();
        }
        Leave();
        return false;
    }
    int QuerySignalLevel(int *res) override
    {
        Enter();
        uint32_t slow;
        {
            std::lock_guard<std::mutex> guard(m_log.lock);
            slow = std::exchange(m_log.slowSignalMs, 0);
        }
        if (slow) platform::Sleep(slow); // a card taking its time to answer
        Leave();
        *res = 0;
        return 4;
    }
    int QuerySystemMode(int *res) override { return Answer(res, 0, 1); }
    int QueryBaud(int *res) override { return Answer(res, 0, 115200); }
    int SetBaud(int, int *res) override { return Answer(res, 0, 0); }
    bool IsCallLocked(int, int *res) override { return Answer(res, 0, false); }
    void QueryAudioPath(int32_t *value, int *res) override { *value = Answer(res, 0, 0); }

    bool IsRUIMSupported(int *res) override { return Answer(res, 0, false); }
    bool IsRUIMLocked(int *res) override { return Answer(res, 0, false); }
    int InputPin(const std::string &, int *res) override { return Answer(res, 1, 1); }
    int QueryPinCount(int *res) override { return Answer(res, 1, 0); }
    int QueryPukCount(int *res) override { return Answer(res, 1, 0); }
    int UnlockPuk(const std::string &, const std::string &, int *res) override { return Answer(res, 1, 1); }
    int ModifyPin(const std::string &, const std::string &, int *res) override { return Answer(res, 1, 1); }
    int EnablePin(const std::string &, int, int *res) override { return Answer(res, 1, 1); }
    bool Reserved9(int *res) override { return Answer(res, 0, false); }
    TCDMATime QueryCDMATime(int *res) override { return Answer(res, 1, TCDMATime{}); }
    const char *QueryVersion(int *res) override { return Answer(res, 1, ""); }
    bool Reserved14(int *res) override { return Answer(res, 0, false); }
    void Reserved15(int, int *res) override { Answer(res, 1, 0); }
    int SetCallLock(int, bool, int *res) override { return Answer(res, 0, 0); }
    void PowerOff(bool, int *res) override { Answer(res, 0, 0); }
    int QueryNetworkMode(int *) override { return 0; }
    void SetNetworkMode(int, int *res) override { Answer(res, 0, 0); }
    void Reserved24(int32_t *, int *res) override { Answer(res, 0, 0); }
    uint16_t Reserved25(int) override { return 0; }
    int Reserved26(int, void *, int) override { return 0; }
    void SetEventHandler(void *) override {}

    IDMCommon *GetCommonService() override { return this; }
    IVoiceService *GetVoiceService() override { return nullptr; }
    ISMS *GetSMSService() override { return nullptr; }
    IPhonebookService *GetPhonebookService() override { return nullptr; }
    void EnableLog(bool) override {}

private:
    void Enter()
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        ++m_log.inside;
        if (m_released) ++m_log.callsAfterRelease;
    }
    void Leave()
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        --m_log.inside;
        m_log.changed.notify_all();
    }
    template <class T> T Answer(int *res, int code, T value)
    {
        Enter();
        *res = code;
        Leave();
        return value;
    }

    CardLog &m_log;
    bool m_released = false; // guarded by m_log.lock
};

// Gives a new service per attempt while the card answers; released
// services are kept (and marked), so that a late call is seen, not undefined.
class FakeLibrary : public IServiceLibrary {
public:
    explicit FakeLibrary(CardLog &log) : m_log(log) {}
    bool Load(const std::string &) override { return true; }
    bool IsLoaded() const override { return true; }
    IDMService *Create(const std::string &, int) override
    {
        std::lock_guard<std::mutex> guard(m_log.lock);
        ++m_log.attempts;
        m_log.changed.notify_all();
        if (!m_log.answers) return nullptr;
        m_services.push_back(std::make_unique<FakeService>(m_log));
        return m_services.back().get();
    }
    void Release(IDMService *service) override { static_cast<FakeService *>(service)->MarkReleased(); }
    void Free() override {}

private:
    CardLog &m_log;
    std::vector<std::unique_ptr<FakeService>> m_services; // guarded by m_log.lock
};

// The real device table source. While held, an enumeration (the dial
// thread's first step, when it looks for the modem's name) waits until the
// test lets it go on.
struct Devices : platform::IDeviceEnumerator {
    std::unique_ptr<platform::IDeviceEnumerator> real; // made once the table is in place
    std::atomic<bool> hold{false};
    platform::Event enumerating{true, false};
    platform::Event proceed{true, false};
    std::vector<platform::DeviceNode> EnumerateDevices(platform::DeviceClass c) override
    {
        if (hold.load()) {
            enumerating.Set();
            platform::WaitForObject(proceed, platform::kInfinite);
        }
        return real->EnumerateDevices(c);
    }
    bool GetNodeStatus(const std::string &id, uint32_t &status, int &problem) override
    {
        return real->GetNodeStatus(id, status, problem);
    }
    bool SetFriendlyName(const std::string &id, const std::string &name) override
    {
        return real->SetFriendlyName(id, name);
    }
    bool SetDeviceEnabled(const std::string &id, bool enabled) override { return real->SetDeviceEnabled(id, enabled); }
    bool SendScsiCommand(const std::string &path, const platform::ScsiRequest &r, int &error) override
    {
        return real->SendScsiCommand(path, r, error);
    }
    std::unique_ptr<platform::IDeviceMonitor> CreateMonitor() override { return real->CreateMonitor(); }
};

class SessionState : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string table = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, table);
        // A USB card with a modem and interface 2: the session uses DevService.
        ASSERT_TRUE(platform::WriteDeviceTable(
            table, {{"Modem", "USB\\VID_3A9C&PID_FFFE&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00\\7&1&0&0000",
                     "/tmp/none/modem", "Velmar USB Modem FFFE", true, 0},
                    {"Ports", "USB\\VID_3A9C&PID_FFFE&MI_02", "USB\\VID_3A9C&PID_FFFE&MI_02\\7&1&0&0002",
                     "/tmp/none/if2", "Velmar USB Port 2", true, 0}}));
        if (!devices.real) devices.real = platform::CreateDeviceEnumerator();
        {
            // Every case starts with a card that answers.
            std::lock_guard<std::mutex> guard(card.lock);
            card.answers = card.ruimAnswers = true;
        }
        session = std::make_unique<CMobileManager>(owner, devices, std::make_unique<FakeLibrary>(card), nullptr);
        // Opened at start-up on a clock that lets the audio probe's pauses pass.
        platform::ManualClock startup;
        platform::ScopedClock scoped(startup);
        ASSERT_TRUE(session->OpenDevice()) << session->ErrorText();
        ASSERT_FALSE(session->UsesRelayer());
    }
    void TearDown() override { session.reset(); }

    platform_testing::TempEnvironment env;
    CardLog card;
    Owner owner;
    card_testing::FakeRas ras;
    card_testing::ScopedRas scopedRas{ras};
    Devices devices;
    std::unique_ptr<CMobileManager> session;
};

} // namespace

TEST_F(SessionState, PollsNeverReachTheServiceTheDialThreadReleases)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    platform::Event released{true, false};
    platform::Event firstPollDone{true, false};
    {
        std::lock_guard<std::mutex> guard(card.lock);
        card.slowSignalMs = 1000;
    }
    // The dial thread starts and is held at its first step.
    devices.hold = true;
    ASSERT_TRUE(session->StartDialThread());
    ASSERT_EQ(platform::WaitForObject(devices.enumerating, 10000), platform::kWaitObject0);

    // Timer 1004: a poll that takes a second of the card's time, then more
    // polls once the service is gone.
    std::thread poller([&] {
        session->PollNetwork();
        firstPollDone.Set();
        platform::WaitForObject(released, platform::kInfinite);
        for (int i = 0; i < 3; ++i)
            session->PollNetwork();
    });
    ASSERT_TRUE(clock.WaitForWaiters(1)) << "the poll waits for the signal answer";

    // The dial thread comes to release the service while the poll is in it.
    devices.proceed.Set();
    clock.Advance(1000);
    ASSERT_TRUE(card.WaitUntil([&] { return card.releases == 1; }));
    // The first poll posts what it read once it is out of the service.
    ASSERT_EQ(platform::WaitForObject(firstPollDone, 10000), platform::kWaitObject0);
    const size_t posted = owner.Size();
    released.Set();
    poller.join();

    EXPECT_EQ(owner.Count(events::Signal::kNumber), 1u) << "the first poll came through";
    EXPECT_EQ(owner.Size(), posted) << "the later polls did nothing";
    EXPECT_EQ(session->Service(), nullptr);
    std::lock_guard<std::mutex> guard(card.lock);
    EXPECT_EQ(card.releasedWhileInside, 0);
    EXPECT_EQ(card.callsAfterRelease, 0);
    EXPECT_EQ(card.inside, 0);
}

TEST_F(SessionState, ShutdownDuringTheReopenAfterAHangUpEndsAtOnce)
{
    struct Case {
        const char *what;
        bool libraryAnswers, ruimAnswers;
    };
    const Case cases[] = {
        {"the service windows: no service on either speed", false, true},
        {"the card wait: the R-UIM query keeps failing", true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (!session) SetUp();
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        ASSERT_TRUE(session->StartDialThread());
        ASSERT_TRUE(clock.WaitForWaiters(1)) << "the dial thread follows the connection";
        int attempts, queries;
        {
            std::lock_guard<std::mutex> guard(card.lock);
            card.answers = c.libraryAnswers;
            card.ruimAnswers = c.ruimAnswers;
            attempts = card.attempts;
            queries = card.ruimQueries;
        }

        // The disconnect hangs up and opens the device again, which retries.
        session->Disconnect();
        if (c.libraryAnswers)
            ASSERT_TRUE(card.WaitUntil([&] { return card.ruimQueries > queries; }));
        else
            ASSERT_TRUE(card.WaitUntil([&] { return card.attempts == attempts + 2; })) << "115200, then 230400";
        ASSERT_TRUE(clock.WaitForWaiters(1)) << "the pause before the next attempt";
        int retries;
        {
            std::lock_guard<std::mutex> guard(card.lock);
            retries = card.attempts + card.ruimQueries;
        }

        const uint64_t start = clock.NowMs();
        auto shutdown = std::async(std::launch::async, [&] { session->Shutdown(); });
        const bool ended = shutdown.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(ended) << "Shutdown waits for the retries";
        while (!ended && shutdown.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            clock.AdvanceToNextDeadline(); // let the retries run out, to end the test
        shutdown.get();
        EXPECT_LE(clock.NowMs() - start, kShutdownWaitMs);
        EXPECT_EQ(clock.NowMs(), start) << "nothing had to time out";
        EXPECT_EQ(session->DialState(), kDialIdle);
        EXPECT_EQ(owner.Count(events::DialEnded::kNumber), 0u) << "a shutdown ends the run quietly";
        {
            std::lock_guard<std::mutex> guard(card.lock);
            EXPECT_EQ(card.attempts + card.ruimQueries, retries) << "no attempt after the shutdown";
        }
        session.reset();
    }
}
