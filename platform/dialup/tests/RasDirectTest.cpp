// The direct dial-up back end against the simulated card: the modem is
// found by its name in the card's device table, dialled with AT commands on
// its port, carries the data phase (both directions counted), and is hung
// up with "+++" and ATH; every answer of the network becomes its RAS error,
// and a drop, a removal and a hang-up during the dial end as they should.
// The back end's time-outs and guard times and the card's answer delay, guard
// time and data rate all run on a test clock that the tests move.
#include "RasTestSupport.h"

#include "cardsim/SimCard.h"
#include "cardsim_testing/DirectDialup.h"
#include "platform/Clock.h"
#include "platform/Ras.h"
#include "platform/SerialDevice.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using namespace platform;
using platform_testing::TempEnvironment;
using ras_test::DialRecorder;

namespace {

constexpr const char *kEntry = cardsim_testing::kDialEntry;
constexpr uint32_t kCommandTimeoutMs = 1000;
constexpr uint32_t kGuardMs = 80;          // the back end's silence around "+++"
constexpr uint32_t kIdleFillMs = 30;       // the back end's fill while the line is idle
constexpr int kCardAnswerDelayMs = 20;     // the network's answer to the dial
constexpr int kCardGuardMs = 40;           // the card's silence after "+++"
constexpr int kCardBytesPerSecond = 20000;

struct DirectFixture : ::testing::Test {
    TempEnvironment env;
    TestClock clock;
    std::unique_ptr<ScopedClock> scopedClock;
    std::unique_ptr<cardsim_testing::DirectDialup> dialup;
    cardsim::SimCard *card = nullptr;
    IRas *ras = nullptr;

    void SetUp() override
    {
        scopedClock = std::make_unique<ScopedClock>(clock);
        DirectRasOptions rasOptions;
        rasOptions.commandTimeoutMs = kCommandTimeoutMs;
        rasOptions.dialTimeoutMs = 2000;
        rasOptions.guardMs = kGuardMs;
        rasOptions.idleFillMs = kIdleFillMs;
        dialup = std::make_unique<cardsim_testing::DirectDialup>(env, rasOptions);
        ASSERT_TRUE(dialup->Start(kCardAnswerDelayMs, kCardGuardMs, kCardBytesPerSecond))
            << dialup->card->LastError();
        card = &dialup->card->Card();
        ras = dialup->ras.get();
    }
    void TearDown() override
    {
        // Links still up hang up on the system clock.
        scopedClock.reset();
        dialup.reset();
    }

    RasHandle Dial(DialRecorder &recorder, const std::string &password = "")
    {
        RasHandle handle = 0;
        EXPECT_EQ(ras->Dial({kEntry, "", "", "", password, ""}, recorder.Callback(), handle), kRasOk);
        return handle;
    }

    // The network answers the dial once its delay has passed.
    void AnswerDial()
    {
        ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 5000));
        clock.Advance(kCardAnswerDelayMs);
    }

    // Connected, and the back end in its data phase (waiting to send its
    // idle fill).
    bool Connected(DialRecorder &recorder)
    {
        if (!recorder.WaitState(kRasConnected)) return false;
        const bool filling = clock.WaitForDeadline(clock.NowMs() + kIdleFillMs);
        EXPECT_TRUE(filling) << "pending on the clock: " << Pending();
        return filling;
    }

    // The waits pending on the test clock, as times from now (for messages).
    std::string Pending()
    {
        std::string text;
        const uint64_t now = clock.NowMs();
        for (uint64_t deadline : clock.Deadlines()) text += std::to_string(deadline - now) + " ";
        return text;
    }

    // The card sends at least this much data (at its rate, in steps of
    // 20 ms, on the test clock), and the back end reads it.
    RasStatistics Receive(RasHandle handle, uint64_t bytes)
    {
        clock.Advance(std::max<uint64_t>(bytes * 1000 / kCardBytesPerSecond, 20));
        return WaitReceived(handle, bytes);
    }

    // Starts the hang-up of a connected link: the back end's silence before
    // "+++" and the card's after it pass on the test clock; "ATH" follows.
    void StartHangUp(RasHandle handle)
    {
        card->SetDataRate(0); // nothing more to pace: the card's next time is its guard
        const uint64_t start = clock.NowMs();
        EXPECT_EQ(ras->HangUp(handle), kRasOk);
        EXPECT_TRUE(clock.WaitForDeadline(start + kGuardMs)) << "the silence before \"+++\"";
        // The card has read the last idle fill before the silence starts, so
        // that its silence is counted from the same moment.
        RasStatistics statistics;
        EXPECT_EQ(ras->GetConnectionStatistics(handle, statistics), kRasOk);
        EXPECT_TRUE(card->WaitDataReceived(statistics.bytesXmited, 5000));
        clock.Advance(kGuardMs);
        EXPECT_TRUE(clock.WaitForDeadline(start + kGuardMs + kCardGuardMs))
            << "the card's silence after it; pending: " << Pending();
        clock.Advance(kCardGuardMs);
    }

    // Hangs up a connected link and waits until its handle is gone.
    bool HangUpConnected(RasHandle handle)
    {
        StartHangUp(handle);
        return ras_test::HangUpAndWait(*ras, handle);
    }

    // Waits until the back end has read at least this much of the data phase.
    RasStatistics WaitReceived(RasHandle handle, uint64_t bytes)
    {
        RasStatistics statistics;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ras->GetConnectionStatistics(handle, statistics) == kRasOk && statistics.bytesRcved < bytes &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return statistics;
    }
};

} // namespace

TEST_F(DirectFixture, FullCycleCarriesDataAndHangsUp)
{
    DialRecorder recorder;
    RasHandle handle = Dial(recorder);
    AnswerDial();
    ASSERT_TRUE(Connected(recorder));
    EXPECT_EQ(recorder.States(),
              (std::vector<uint32_t>{kRasOpenPort, kRasPortOpened, kRasConnectDevice, kRasDeviceConnected,
                                     kRasAllDevicesConnected, kRasAuthenticate, kRasAuthNotify, kRasAuthProject,
                                     kRasAuthAck, kRasConnected}));
    const cardsim::DataCall call = card->State().dataCall;
    EXPECT_EQ(call.state, cardsim::DataCallState::Online);
    EXPECT_EQ(call.dialled, std::vector<std::string>{"#777"});
    EXPECT_EQ(call.givenUser, "card");
    EXPECT_EQ(call.givenPassword, "secret");
    // The card's record of lines keeps the password out.
    EXPECT_EQ(card->Received(cardsim::Port::Modem),
              (std::vector<std::string>{"AT", "AT+ZPPPAUTH=\"card\",<hidden>", "ATD#777"}));

    RasStatistics statistics = Receive(handle, 2000); // 100 ms: the idle fill went out too
    EXPECT_GE(statistics.bytesRcved, 2000u);
    EXPECT_EQ(statistics.bps, 115200u); // the card's "CONNECT 115200"
    RasConnStatus status;
    ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
    EXPECT_EQ(status.state, kRasConnected);
    EXPECT_EQ(status.deviceName, "Velmar USB Modem FFFE");

    StartHangUp(handle);
    // "+++" put the card in command mode, then ATH ended the call.
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 5000));
    // Until the status is asked for, the hung-up handle still counts.
    ASSERT_EQ(ras->GetConnectionStatistics(handle, statistics), kRasOk);
    const cardsim::DataCall ended = card->State().dataCall;
    EXPECT_GT(statistics.bytesXmited, 0u);
    EXPECT_EQ(statistics.bytesXmited, ended.bytesReceived); // the idle fill, byte for byte
    EXPECT_LE(statistics.bytesRcved, ended.bytesSent);
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    EXPECT_EQ(card->Received(cardsim::Port::Modem).back(), "ATH");
}

TEST_F(DirectFixture, NetworkAnswersBecomeRasErrors)
{
    struct Case {
        cardsim::DialAnswer answer;
        uint32_t error;
        uint32_t state;
    } cases[] = {
        {cardsim::DialAnswer::Busy, kRasErrorLineBusy, kRasConnectDevice},
        {cardsim::DialAnswer::NoDialtone, kRasErrorNoDialtone, kRasConnectDevice},
        {cardsim::DialAnswer::NoCarrier, kRasErrorNoCarrier, kRasConnectDevice},
        {cardsim::DialAnswer::NoAnswer, kRasErrorNoAnswer, kRasConnectDevice},
        {cardsim::DialAnswer::AuthFailure, kRasErrorAuthenticationFailure, kRasAuthNotify},
    };
    for (const Case &c : cases) {
        card->SetDialAnswer(c.answer);
        DialRecorder recorder;
        RasHandle handle = Dial(recorder);
        AnswerDial();
        ASSERT_TRUE(recorder.WaitError()) << cardsim::DialAnswerName(c.answer) << "; pending: " << Pending();
        EXPECT_EQ(recorder.Last().error, c.error) << cardsim::DialAnswerName(c.answer);
        EXPECT_EQ(recorder.Last().state, c.state) << cardsim::DialAnswerName(c.answer);
        RasConnStatus status;
        ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
        EXPECT_EQ(status.error, c.error);
        EXPECT_FALSE(RasErrorText(c.error).empty());
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    }
}

TEST_F(DirectFixture, TheNetworkChecksTheCredentials)
{
    card->SetDialCredentials("card", "right");
    DialRecorder wrong;
    RasHandle handle = Dial(wrong, "wrong");
    AnswerDial();
    ASSERT_TRUE(wrong.WaitError());
    EXPECT_EQ(wrong.Last().error, kRasErrorAuthenticationFailure);
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));

    DialRecorder right;
    handle = Dial(right, "right");
    AnswerDial();
    ASSERT_TRUE(right.WaitState(kRasConnected));
    EXPECT_TRUE(HangUpConnected(handle));
}

TEST_F(DirectFixture, LinkDropAndRemovalEndTheConnection)
{
    for (bool removal : {false, true}) {
        card->SetDataRate(kCardBytesPerSecond);
        DialRecorder recorder;
        RasHandle handle = Dial(recorder);
        AnswerDial();
        ASSERT_TRUE(Connected(recorder));
        Receive(handle, 100);
        if (removal)
            card->Remove();
        else
            ASSERT_TRUE(card->DropDataCall());
        ASSERT_TRUE(ras_test::WaitStatus(*ras, handle, kRasDisconnected)) << removal;
        RasConnStatus status;
        ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
        EXPECT_EQ(status.error, 0u);
        RasStatistics statistics;
        ASSERT_EQ(ras->GetConnectionStatistics(handle, statistics), kRasOk);
        EXPECT_GE(statistics.bytesRcved, 100u);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    }
    EXPECT_EQ(card->State().dataCall.drops, 1);
}

TEST_F(DirectFixture, HangUpWhileDiallingAbortsTheDial)
{
    card->SetDialTiming(10000, kCardGuardMs);
    DialRecorder recorder;
    RasHandle handle = Dial(recorder);
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 5000));
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(card->State().dataCall.failure, "Call aborted");
    EXPECT_EQ(recorder.Last().state, kRasConnectDevice);

    // The port is free and answers AT again.
    card->SetDialTiming(kCardAnswerDelayMs, kCardGuardMs);
    DialRecorder again;
    handle = Dial(again);
    AnswerDial();
    EXPECT_TRUE(again.WaitState(kRasConnected));
    EXPECT_TRUE(HangUpConnected(handle));
}

TEST_F(DirectFixture, PortAndDeviceProblems)
{
    RasHandle handle = 0;
    DialRecorder none;
    EXPECT_EQ(ras->Dial({"No Entry", "", "", "", "", ""}, none.Callback(), handle), kRasErrorCannotFindEntry);
    EXPECT_EQ(handle, 0u);

    {
        // Someone else holds the modem port.
        SerialDevice holder;
        ASSERT_EQ(holder.Open(card->PortPath(cardsim::Port::Modem)), 0);
        DialRecorder recorder;
        handle = Dial(recorder);
        ASSERT_TRUE(recorder.WaitError());
        EXPECT_EQ(recorder.Last().error, kRasErrorPortNotAvailable);
        EXPECT_EQ(recorder.Last().state, kRasOpenPort);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    }
    {
        // A card that does not answer.
        card->SetFault(cardsim::Fault::Silent);
        DialRecorder recorder;
        const uint64_t start = clock.NowMs();
        handle = Dial(recorder);
        EXPECT_TRUE(clock.WaitForDeadline(start + kCommandTimeoutMs)) << "\"AT\" waits for its answer";
        clock.Advance(kCommandTimeoutMs);
        ASSERT_TRUE(recorder.WaitError());
        EXPECT_EQ(recorder.Last().error, kRasErrorPortOrDevice);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
        card->SetFault(cardsim::Fault::None);
    }
    {
        RasEntry entry;
        entry.localPhoneNumber = "#777";
        entry.deviceName = "Velmar USB Modem 0000";
        ASSERT_EQ(ras->SetEntryProperties("Other", entry), kRasOk);
        DialRecorder recorder;
        ASSERT_EQ(ras->Dial({"Other", "", "", "", "", ""}, recorder.Callback(), handle), kRasOk);
        ASSERT_TRUE(recorder.WaitError());
        EXPECT_EQ(recorder.Last().error, kRasErrorDeviceDoesNotExist);
        EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
    }
}
