// The dial thread end to end: the simulated card answers on its modem port,
// the direct dial-up back end dials it, and a stand-in of the device
// session receives the events, starts the traffic meter and records what
// the thread asks of the windows. Full cycle with the record and monthly
// totals, a drop with reconnection, a drop without it, a wrong password,
// a disconnect while dialling, Shutdown while connected, and no modem.
// Every wait runs on a test clock that the tests move: the thread's (300 ms
// polls, 5 s before a redial, 3 s of an error text, 5 s of Shutdown), the
// back end's (answers, guard times, idle fill) and the card's (the
// network's answer, guard time, data rate).
#include "card/DialThread.h"
#include "card/DialUpErrors.h"
#include "card_testing/FakeRas.h"

#include "cardsim/SimCard.h"
#include "cardsim_testing/DirectDialup.h"
#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

using namespace carddash;
using platform_testing::TempEnvironment;

namespace {

constexpr int kCardAnswerDelayMs = 20; // the network's answer to the dial
constexpr int kCardGuardMs = 30;       // the card's silence after "+++"
constexpr uint32_t kGuardMs = 60;      // the back end's silence before "+++"
constexpr uint32_t kIdleFillMs = 10;   // the back end's fill while the line is idle

// Waits for what another thread brings about and nothing announces (the
// back end's counters and status); a real-time guard against a hang only.
template <class Predicate> bool WaitUntil(Predicate done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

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
        if (modemFound) m_settings.modemDeviceName = cardsim_testing::kDialModemName;
        return modemFound;
    }
    void ShowErrorMessage(int textNumber) override { Note("ShowErrorMessage " + std::to_string(textNumber)); }
    bool UsesDevService() override { return devService; }
    void ReleaseServiceForDialing() override { Note("ReleaseService"); }
    void ShowHangUpDisplay() override { Note("HangUpDisplay"); }
    void ShowReconnectingDisplay() override { Note("ReconnectingDisplay"); }
    void ShowDialError(const std::string &text) override { Note("DialError " + text); }
    void ReopenDevice() override { Note("ReopenDevice"); }
    void PostDialEnded(bool errorStays) override { Note(errorStays ? "Post 1044, the error stays" : "Post 1044"); }

    // What CMobileManager::OnRasEvent does: post 1041, start the meter on
    // the connected state, then the dial thread's share.
    void OnRasEvent(uint32_t, uint32_t state, uint32_t error, uint32_t) override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            states.push_back(state);
        }
        if (state == platform::kRasConnected) m_connection.Meter().Start(std::time(nullptr));
        dial->OnRasEvent(state, error);
        m_changed.notify_all();
    }

    std::vector<std::string> Notes()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_notes;
    }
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
    platform::TestClock clock;
    std::unique_ptr<cardsim_testing::DirectDialup> dialup;
    cardsim::SimCard *card = nullptr;
    std::unique_ptr<card_testing::ScopedRas> scopedRas;
    std::unique_ptr<CConnectionSettings> settings;
    std::unique_ptr<CConnectionRecordList> records;
    std::unique_ptr<CRasConnection> connection;
    std::unique_ptr<SessionStandIn> session;
    std::unique_ptr<CDialThread> dial;
    std::unique_ptr<platform::ScopedClock> scopedClock;

    void SetUp() override
    {
        scopedClock = std::make_unique<platform::ScopedClock>(clock);
        platform::DirectRasOptions rasOptions;
        rasOptions.commandTimeoutMs = 1000;
        rasOptions.dialTimeoutMs = 3000;
        rasOptions.guardMs = kGuardMs;
        rasOptions.idleFillMs = kIdleFillMs;
        dialup = std::make_unique<cardsim_testing::DirectDialup>(env, rasOptions);
        ASSERT_TRUE(dialup->Start(kCardAnswerDelayMs, kCardGuardMs, 50000)) << dialup->card->LastError();
        card = &dialup->card->Card();
        scopedRas = std::make_unique<card_testing::ScopedRas>(*dialup->ras);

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
    }

    void TearDown() override
    {
        // A run still going ends on the system clock.
        scopedClock.reset();
        dial.reset();
        session.reset();
        connection.reset();
        records.reset();
        scopedRas.reset();
        dialup.reset();
    }

    // The waits pending on the test clock, as times from now (for messages).
    std::string Pending()
    {
        std::string text;
        const uint64_t now = clock.NowMs();
        for (uint64_t deadline : clock.Deadlines()) text += std::to_string(deadline - now) + " ";
        return text;
    }

    // The card is dialled; the network answers once its delay has passed.
    void AnswerDial()
    {
        ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 5000)) << "pending: " << Pending();
        clock.Advance(kCardAnswerDelayMs);
    }

    // Dials and waits for the connection (the count-th of the test) and for
    // the back end's data phase.
    void Connect(size_t count)
    {
        AnswerDial();
        ASSERT_TRUE(session->WaitConnections(count));
        ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kIdleFillMs)) << "idle fill; pending: " << Pending();
    }

    // A second of the card's data, read by the back end, then the window's
    // next one-second update of the meter.
    TTrafficBlock CarryTraffic()
    {
        clock.Advance(1000);
        uint64_t sent = 0, received = 0;
        EXPECT_TRUE(WaitUntil([&] { return connection->ReadCounters(sent, received) && received >= 1000; }));
        clock.Advance(1000);
        // The thread's status poll, woken by that second, is waiting again:
        // what the test does next is seen by its next poll.
        EXPECT_TRUE(clock.WaitForDeadline(clock.NowMs() + kStatusPollMs)) << "pending: " << Pending();
        return connection->Meter().Update();
    }

    // The hang-up of a connected call, begun at `start`: the back end's
    // silence before "+++" and the card's after it pass on the clock, then
    // "ATH" ends the call.
    void PassHangUpGuards(uint64_t start)
    {
        EXPECT_TRUE(clock.WaitForDeadline(start + kGuardMs)) << "the silence before +++; pending: " << Pending();
        // The card has read the last idle fill before the silence starts, so
        // that its silence is counted from the same moment.
        uint64_t sent = 0, received = 0;
        EXPECT_TRUE(connection->ReadCounters(sent, received));
        EXPECT_TRUE(card->WaitDataReceived(sent, 5000));
        clock.Advance(kGuardMs);
        EXPECT_TRUE(clock.WaitForDeadline(start + kGuardMs + kCardGuardMs))
            << "the card's silence after it; pending: " << Pending();
        clock.Advance(kCardGuardMs);
    }

    // The back end has seen the call drop.
    bool WaitDropSeen()
    {
        return WaitUntil([&] {
            uint32_t error = 0;
            return connection->GetStatus(error) != platform::kRasConnected;
        });
    }

    // Lets the dial thread's status poll due at this time run (by default
    // the one that began at the present time).
    void PassStatusPoll(std::optional<uint64_t> due = std::nullopt)
    {
        const uint64_t deadline = due ? *due : clock.NowMs() + kStatusPollMs;
        EXPECT_TRUE(clock.WaitForDeadline(deadline)) << "pending: " << Pending();
        clock.Advance(deadline - clock.NowMs());
    }

    // Shutdown on another thread (it waits on the clock for the run to end)
    // while the hang-up's guard times pass.
    void ShutdownConnected()
    {
        card->SetDataRate(0); // nothing more to pace: the card's next time is its guard
        const uint64_t start = clock.NowMs();
        auto shutdown = std::async(std::launch::async, [&] { dial->Shutdown(); });
        PassHangUpGuards(start);
        EXPECT_EQ(shutdown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_FALSE(dial->IsRunning());
    }

    bool WaitEnded()
    {
        return WaitUntil([&] { return !dial->IsRunning(); });
    }
};

} // namespace

TEST_F(DialThreadFixture, FullCycleStoresTheRecordAndTheMonthlyTotals)
{
    ASSERT_TRUE(dial->StartDialThread());
    EXPECT_FALSE(dial->StartDialThread()); // already running
    Connect(1);
    EXPECT_EQ(session->states.front(), platform::kRasOpenPort);
    EXPECT_TRUE(dial->WasConnected());
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Online);
    EXPECT_EQ(card->State().dataCall.givenUser, "card");

    TTrafficBlock block = CarryTraffic();
    EXPECT_GE(block.received, 1000u);
    EXPECT_EQ(block.elapsed, 2u);

    card->SetDataRate(0); // nothing more to pace: the card's next time is its guard
    const uint64_t start = clock.NowMs();
    dial->Stop(); // the connect panel's disconnect
    PassHangUpGuards(start);
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(dial->DialState(), kDialIdle);
    EXPECT_FALSE(dial->WasConnected());
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", "HangUpDisplay",
                                                          "ReopenDevice", "Post 1044"}));
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(connection->Handle(), 0u);

    ASSERT_EQ(records->Count(), 1u);
    TConnectionRecord record;
    ASSERT_TRUE(records->At(0, record));
    EXPECT_EQ(record.duration, block.elapsed);
    EXPECT_GE(record.received, block.received);
    EXPECT_GT(record.sent, 0u); // the idle fill the back end sent
    EXPECT_EQ(records->MonthCount(), 1);
    std::string month, duration, traffic;
    ASSERT_TRUE(records->MonthSummary(0, month, duration, traffic));
    EXPECT_EQ(traffic, std::to_string(record.sent + record.received));

    // A new run may start once the last one is over.
    card->SetDataRate(50000);
    EXPECT_TRUE(dial->StartDialThread());
    Connect(2);
    ShutdownConnected();
}

TEST_F(DialThreadFixture, DropWithAutomaticReconnectionRedialsAfterFiveSeconds)
{
    ASSERT_TRUE(dial->StartDialThread());
    Connect(1);
    CarryTraffic();
    ASSERT_TRUE(card->DropDataCall());
    ASSERT_TRUE(WaitDropSeen());
    PassStatusPoll(); // the thread sees the drop, stores the record and waits to redial
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kReconnectDelayMs)) << "pending: " << Pending();
    EXPECT_EQ(session->CountOf("HangUpDisplay"), 1u);
    EXPECT_EQ(session->CountOf("ReconnectingDisplay"), 1u);
    EXPECT_EQ(records->Count(), 1u); // the dropped connection's record
    clock.Advance(kReconnectDelayMs - 1);
    EXPECT_EQ(card->State().dataCall.dialled.size(), 1u) << "not redialled a millisecond early";
    clock.Advance(1);
    Connect(2);
    EXPECT_EQ(card->State().dataCall.dialled.size(), 2u);

    // Program end while connected: hang-up without displays, reopen or 1044.
    ShutdownConnected();
    EXPECT_TRUE(dial->UserCancelled());
    EXPECT_EQ(session->CountOf("Post 1044"), 0u);
    EXPECT_EQ(session->CountOf("ReopenDevice"), 0u);
    EXPECT_EQ(session->CountOf("HangUpDisplay"), 1u);
    EXPECT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 5000));
    EXPECT_EQ(dial->DialState(), kDialIdle);
}

TEST_F(DialThreadFixture, DropWithoutAutomaticReconnectionEndsTheRun)
{
    settings->reconnectAutomatically = false;
    session->devService = false; // Relayer: the device is not reopened
    ASSERT_TRUE(dial->StartDialThread());
    Connect(1);
    CarryTraffic();
    ASSERT_TRUE(card->DropDataCall());
    ASSERT_TRUE(WaitDropSeen());
    PassStatusPoll();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(session->Notes(),
              (std::vector<std::string>{"FindModemName", "HangUpDisplay", "Post 1044"}));
    EXPECT_EQ(card->State().dataCall.dialled.size(), 1u);
    EXPECT_EQ(records->Count(), 1u);
}

TEST_F(DialThreadFixture, WrongPasswordShowsTheErrorTextAndEnds)
{
    card->SetDialCredentials("card", "other");
    // The card answers the commands at once: the thread's first status poll
    // begins at the start, and the network's answer comes before it is due.
    const uint64_t start = clock.NowMs();
    ASSERT_TRUE(dial->StartDialThread());
    AnswerDial();
    ASSERT_TRUE(WaitUntil([&] { return dial->LastDialError() != 0; }));
    PassStatusPoll(start + kStatusPollMs); // the thread sees the error and shows its text
    const std::string errorNote = "DialError " + DialUpErrorText(platform::kRasErrorAuthenticationFailure);
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kDialErrorShowMs)) << "pending: " << Pending();
    EXPECT_EQ(session->CountOf(errorNote), 1u);
    EXPECT_EQ(session->CountOf("HangUpDisplay"), 0u) << "the text stays for its time";
    clock.Advance(kDialErrorShowMs);
    ASSERT_TRUE(WaitEnded());
    // Never connected: nothing to hang up on the screen, no redial; the
    // error stays until the user acts.
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", errorNote, "ReopenDevice",
                                                          "Post 1044, the error stays"}));
    EXPECT_EQ(dial->LastDialError(), platform::kRasErrorAuthenticationFailure);
    EXPECT_EQ(dial->DialState(), kDialIdle);
    EXPECT_EQ(records->Count(), 0u);
    EXPECT_EQ(session->Connections(), 0u);
}

TEST_F(DialThreadFixture, DisconnectWhileDiallingHangsUpAndReturnsToIdle)
{
    card->SetDialTiming(10000, kCardGuardMs);
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 5000));
    EXPECT_EQ(dial->DialState(), kDialDialing);
    dial->Stop();
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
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
    EXPECT_EQ(session->Notes(),
              (std::vector<std::string>{"FindModemName", "ShowErrorMessage 243", "Post 1044"}));
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
    dial->Shutdown(); // no thread: nothing happens
    EXPECT_FALSE(dial->UserCancelled());
}

TEST_F(DialThreadFixture, ADialThatCannotStartShowsItsErrorAndEnds)
{
    // The back end refuses the dial at once, as pppd's does without PPP in
    // the kernel.
    card_testing::FakeRas refusing;
    refusing.dialResult = platform::kRasErrorNoPppProtocols;
    card_testing::ScopedRas scoped(refusing);
    const uint64_t start = clock.NowMs();
    ASSERT_TRUE(dial->StartDialThread());
    ASSERT_TRUE(clock.WaitForDeadline(start + kDialErrorShowMs)) << "pending: " << Pending();
    const std::string errorNote = "DialError " + DialUpErrorText(platform::kRasErrorNoPppProtocols);
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", errorNote}));
    EXPECT_EQ(dial->DialState(), kDialDialing);
    clock.Advance(kDialErrorShowMs);
    ASSERT_TRUE(WaitEnded());
    EXPECT_EQ(session->Notes(), (std::vector<std::string>{"FindModemName", "ReleaseService", errorNote, "ReopenDevice",
                                                          "Post 1044, the error stays"}));
    EXPECT_EQ(dial->DialState(), kDialIdle);
    EXPECT_EQ(records->Count(), 0u);
    EXPECT_TRUE(card->State().dataCall.dialled.empty());
}
