// The dial thread end to end: the simulated card answers on its modem port,
// the direct dial-up back end dials it, and a stand-in of the device
// session receives the events, starts the traffic meter and records what
// the thread asks of the windows. Full cycle with the record and monthly
// totals, a drop with reconnection, a drop without it, a wrong password,
// a disconnect while dialling, Shutdown while connected, and no modem.
// The thread's waits (300 ms polls, 5 s before a redial, 3 s of an error
// text) run on a test clock that lets them pass at once.
#include "carddash/DialThread.h"
#include "carddash_testing/FakeRas.h"

#include "cardsim/SimCard.h"
#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <ctime>
#include <mutex>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

// Time passes as fast as the thread waits: every wait that times out moves
// the clock by its whole length after a real pause of a millisecond.
class FastClock : public platform::IClock {
public:
    uint64_t NowMs() override { return m_now.load(); }
    void SleepMs(uint32_t milliseconds) override
    {
        m_slept.fetch_add(milliseconds);
        m_now.fetch_add(milliseconds);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Objects are checked with a real 1 ms wait. Only when none is signalled does the clock jump
    // by the whole timeout, so an event that arrives later is seen by the next wait.
    uint32_t WaitAnyMs(platform::Waitable *const *objects, size_t count, uint32_t milliseconds) override
    {
        uint32_t result = platform::WaitForObjects(objects, count, 1);
        if (result != platform::kWaitTimeout) return result;
        m_slept.fetch_add(milliseconds);
        m_now.fetch_add(milliseconds);
        return platform::kWaitTimeout;
    }
    // Counts only simulated waits, which lets a test measure how long the thread held back, such
    // as the delay before a redial.
    uint64_t SleptMs() const { return m_slept.load(); }

private:
    std::atomic<uint64_t> m_now{1000000};
    std::atomic<uint64_t> m_slept{0};
};

// The device session as the dial thread sees it.
class SessionStandIn : public IDialHost, public IRasListener {
public:
    SessionStandIn(CConnectionSettings &settings, CRasConnection &connection)
        : m_settings(settings), m_connection(connection)
    {
    }

    CDialThread *dial = nullptr;
    bool modemFound = true;
    bool devService = true;

    bool FindModemName() override
    {
        Note("FindModemName");
        // Only a found modem writes a device name into the shared settings; modemFound set to
        // false drives the no-modem test.
        if (modemFound) m_settings.modemDeviceName = "Velmar USB Modem FFFE";
        return modemFound;
    }
    void ShowErrorMessage(int textNumber) override { Note("ShowErrorMessage " + std::to_string(textNumber)); }
    // Set to false in the drop-without-reconnection test, whose expected notes then hold no
    // ReleaseService or ReopenDevice.
    bool UsesDevService() override { return devService; }
    void ReleaseServiceForDialing() override { Note("ReleaseService"); }
    void ShowHangUpDisplay() override { Note("HangUpDisplay"); }
    void ShowReconnectingDisplay() override { Note("ReconnectingDisplay"); }
    void ShowDialError(const std::string &text) override { Note("DialError " + text); }
    void ReopenDevice() override { Note("ReopenDevice"); }
    void PostToMainWindow(uint32_t message) override { Note("Post " + std::to_string(message)); }

    // What CMobileManager::OnRasEvent does: post 1041, start the meter on
    // the connected state, then the dial thread's share.
    void OnRasEvent(uint32_t, uint32_t state, uint32_t error, uint32_t) override
    {
        {
            // states is updated under the lock that WaitConnections waits with, so a woken waiter
            // always sees the new state.
            std::lock_guard<std::mutex> guard(m_lock);
            states.push_back(state);
        }
        // No window message is posted here, so the notes list holds only what the dial thread
        // itself asks for.
        if (state == platform::kRasConnected) m_connection.Meter().Start(std::time(nullptr));
        dial->OnRasEvent(state, error);
        // Waiters are woken only after the dial thread's OnRasEvent has returned.
        m_changed.notify_all();
    }

    std::vector<std::string> Notes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notes;
    }
    // Counts exact matches, so two "Post 1044" notes give 2.
    size_t CountOf(const std::string &note)
    {
        auto notes = Notes();
        return static_cast<size_t>(std::count(notes.begin(), notes.end(), note));
    }
    size_t Connections()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return static_cast<size_t>(std::count(states.begin(), states.end(), platform::kRasConnected));
    }
    // Waits up to five real seconds. The predicate is checked only on a notification or at the
    // timeout, so a DialState change that no RAS event follows is seen only at the timeout.
    bool WaitConnections(size_t count)
    {
        std::unique_lock<std::mutex> guard(m_lock);
        return m_changed.wait_for(guard, std::chrono::seconds(5), [&] {
            return static_cast<size_t>(std::count(states.begin(), states.end(), platform::kRasConnected)) >= count &&
                   dial->DialState() == kDialConnected;
        });
    }

    std::vector<uint32_t> states;

private:
    void Note(const std::string &note)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_notes.push_back(note);
    }

    CConnectionSettings &m_settings;
    CRasConnection &m_connection;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_notes;
};

struct DialThreadFixture : ::testing::Test {
    TempEnvironment env;
    FastClock clock;
    std::unique_ptr<cardsim::SimCard> card;
    std::unique_ptr<platform::IRas> ras;
    std::unique_ptr<carddash_testing::ScopedRas> scopedRas;
    std::unique_ptr<CConnectionSettings> settings;
    std::unique_ptr<CConnectionRecordList> records;
    std::unique_ptr<CRasConnection> connection;
    std::unique_ptr<SessionStandIn> session;
    std::unique_ptr<CDialThread> dial;
    std::unique_ptr<platform::ScopedClock> scopedClock;

    void SetUp() override
    {
        const std::string table = env.root + "/devices.txt";
        // The variable and the simulated card name the same file, so the card and any code reading
        // the variable share one device table.
        env.Set("CARDDASH_DEVICE_TABLE", table);
        cardsim::Options options;
        options.runDir = env.root + "/card";
        options.deviceTablePath = table;
        card = std::make_unique<cardsim::SimCard>(options);
        ASSERT_TRUE(card->Start()) << card->LastError();
        // The disconnect-while-dialling test raises the first value to 10000, so the card stays in
        // Dialling long enough for Stop.
        card->SetDialTiming(20, 30);
        card->SetDataRate(50000);

        platform::DirectRasOptions rasOptions;
        rasOptions.commandTimeoutMs = 1000;
        rasOptions.dialTimeoutMs = 3000;
        rasOptions.guardMs = 60;
        rasOptions.idleFillMs = 10;
        ras = platform::CreateDirectRas(rasOptions);
        scopedRas = std::make_unique<carddash_testing::ScopedRas>(*ras);

        settings = std::make_unique<CConnectionSettings>();
        settings->phoneNumber = "#777";
        settings->userName = "card";
        settings->password = "secret";
        records = std::make_unique<CConnectionRecordList>(env.root + "/ConnectRecord.txt");
        connection = std::make_unique<CRasConnection>();
        session = std::make_unique<SessionStandIn>(*settings, *connection);
        dial = std::make_unique<CDialThread>(*session, *settings, *connection, *records);
        session->dial = dial.get();
        connection->SetListener(session.get());
        // The clock is installed after everything it could affect exists, and TearDown removes it
        // right after the dial thread is destroyed.
        scopedClock = std::make_unique<platform::ScopedClock>(clock);
    }

    void TearDown() override
    {
        // The dial thread goes first, while the session, connection, records, back end and card it
        // uses still exist.
        dial.reset();
        scopedClock.reset();
        session.reset();
        connection.reset();
        records.reset();
        scopedRas.reset();
        ras.reset();
        card.reset();
    }

    // Lets traffic flow until the meter (as the window's one-second timer
    // would) has counted some of it.
    TTrafficBlock CarryTraffic()
    {
        TTrafficBlock block;
        // Each round moves the fast clock by a second, as the window's timer would, and reads the
        // meter. The loop ends after 500 rounds or once 1000 bytes were received and some time was
        // counted.
        for (int i = 0; i < 500 && (block.received < 1000 || block.elapsed == 0); ++i) {
            clock.SleepMs(1000);
            block = connection->Meter().Update();
        }
        return block;
    }

    bool WaitEnded()
    {
        // Polls IsRunning once per real millisecond and gives up after 5000 tries.
        for (int i = 0; i < 5000 && dial->IsRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !dial->IsRunning();
    }
};

} // namespace

TEST_F(DialThreadFixture, FullCycleStoresTheRecordAndTheMonthlyTotals)
{
    ASSERT_TRUE(dial->StartDialThread());
    EXPECT_FALSE(dial->StartDialThread()); // already running
    ASSERT_TRUE(session->WaitConnections(1));
    EXPECT_EQ(session->states.front(), platform::kRasOpenPort);
    EXPECT_TRUE(dial->WasConnected());
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Online);
    EXPECT_EQ(card->State().dataCall.givenUser, "card");

    TTrafficBlock block = CarryTraffic();
    EXPECT_GE(block.received, 1000u);
    EXPECT_GT(block.elapsed, 0u);

    dial->Stop(); // the connect panel's disconnect
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(dial->DialState(), kDialIdle);
    EXPECT_FALSE(dial->WasConnected());
    // The exact order pins the end of a run with the device service: release before dialling, the
    // hang-up display, the reopen, then message 1044 to the main window.
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", "HangUpDisplay",
                                                          "ReopenDevice", "Post 1044"}));
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(connection->Handle(), 0u);

    ASSERT_EQ(records->Count(), 1u);
    TConnectionRecord record;
    ASSERT_TRUE(records->At(0, record));
    // Compared with GE, since the record covers the whole connection, including time and traffic
    // after the meter's last Update.
    EXPECT_GE(record.duration, block.elapsed);
    EXPECT_GE(record.received, block.received);
    EXPECT_GT(record.sent, 0u); // the idle fill the back end sent
    EXPECT_EQ(records->MonthCount(), 1);
    std::string month, duration, traffic;
    ASSERT_TRUE(records->MonthSummary(0, month, duration, traffic));
    // With one record this month, the month's traffic text equals that record's sent plus
    // received.
    EXPECT_EQ(traffic, std::to_string(record.sent + record.received));

    // A new run may start once the last one is over.
    EXPECT_TRUE(dial->StartDialThread());
    // States are never cleared, so the count of 2 includes the first run's connected state.
    ASSERT_TRUE(session->WaitConnections(2));
    dial->Shutdown();
}

TEST_F(DialThreadFixture, DropWithAutomaticReconnectionRedialsAfterFiveSeconds)
{
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(session->WaitConnections(1));
    CarryTraffic();
    // Taken after traffic has flowed, so only the waits after the drop count toward the redial
    // delay.
    const uint64_t sleptBefore = clock.SleptMs();
    ASSERT_TRUE(card->DropDataCall());
    ASSERT_TRUE(session->WaitConnections(2));
    EXPECT_GE(clock.SleptMs() - sleptBefore, kReconnectDelayMs);
    EXPECT_EQ(session->CountOf("HangUpDisplay"), 1u);
    EXPECT_EQ(session->CountOf("ReconnectingDisplay"), 1u);
    // Two dials reached the card: the first connection and the redial.
    EXPECT_EQ(card->State().dataCall.dialled.size(), 2u);
    EXPECT_EQ(records->Count(), 1u); // the dropped connection's record

    // Program end while connected: hang-up without displays, reopen or 1044.
    dial->Shutdown();
    // Shutdown returns with the thread already ended, while Stop is followed by WaitEnded in the
    // other tests.
    EXPECT_FALSE(dial->IsRunning());
    EXPECT_TRUE(dial->UserCancelled());
    EXPECT_EQ(session->CountOf("Post 1044"), 0u);
    EXPECT_EQ(session->CountOf("ReopenDevice"), 0u);
    EXPECT_EQ(session->CountOf("HangUpDisplay"), 1u);
    // The hang-up reaches the simulated card on its own time, hence the wait rather than a direct
    // state check.
    EXPECT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 2000));
    EXPECT_EQ(dial->DialState(), kDialIdle);
}

TEST_F(DialThreadFixture, DropWithoutAutomaticReconnectionEndsTheRun)
{
    settings->reconnectAutomatically = false;
    session->devService = false; // Relayer: the device is not reopened
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(session->WaitConnections(1));
    CarryTraffic();
    ASSERT_TRUE(card->DropDataCall());
    ASSERT_TRUE(WaitEnded());
    // A single dial and no ReconnectingDisplay: without automatic reconnection, the drop ends the
    // run.
    EXPECT_EQ(session->Notes(),
              (std::vector<std::string>{"FindModemName", "HangUpDisplay", "Post 1044"}));
    EXPECT_EQ(card->State().dataCall.dialled.size(), 1u);
    EXPECT_EQ(records->Count(), 1u);
}

TEST_F(DialThreadFixture, WrongPasswordShowsTheErrorTextAndEnds)
{
    // The card now expects a password other than the settings' "secret", so authentication fails.
    card->SetDialCredentials("card", "other");
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(WaitEnded());
    const std::string errorNote = "DialError " + platform::RasErrorText(platform::kRasErrorAuthenticationFailure);
    // The error text comes before the hang-up display, and since no connection was made, no record
    // is written and no connected state is seen.
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", errorNote,
                                                          "HangUpDisplay", "ReopenDevice", "Post 1044"}));
    EXPECT_EQ(dial->LastDialError(), platform::kRasErrorAuthenticationFailure);
    EXPECT_EQ(dial->DialState(), kDialIdle);
    EXPECT_EQ(records->Count(), 0u);
    EXPECT_EQ(session->Connections(), 0u);
}

TEST_F(DialThreadFixture, DisconnectWhileDiallingHangsUpAndReturnsToIdle)
{
    // Dialling now outlasts the test's wait, so Stop arrives while the card is still dialling.
    card->SetDialTiming(10000, 30);
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 3000));
    EXPECT_EQ(dial->DialState(), kDialDialing);
    dial->Stop();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    // The card reports the aborted call, which shows the hang-up reached it mid-dial.
    EXPECT_EQ(card->State().dataCall.failure, "Call aborted");
    EXPECT_EQ(session->CountOf("ReopenDevice"), 1u);
    EXPECT_EQ(session->CountOf("Post 1044"), 1u);
    EXPECT_EQ(records->Count(), 0u);
}

TEST_F(DialThreadFixture, NoModemNameShowsText243AndDialsNothing)
{
    session->modemFound = false;
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(WaitEnded());
    // The run ends after text 243, before any service release, so no ReleaseService, HangUpDisplay
    // or ReopenDevice note follows.
    EXPECT_EQ(session->Notes(),
              (std::vector<std::string>{"FindModemName", "ShowErrorMessage 243", "Post 1044"}));
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
    dial->Shutdown(); // no thread: nothing happens
    EXPECT_FALSE(dial->UserCancelled());
}
