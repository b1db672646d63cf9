// The direct dial-up back end against the simulated card: the modem is
// found by its name in the card's device table, dialled with AT commands on
// its port, carries the data phase (both directions counted), and is hung
// up with "+++" and ATH; every answer of the network becomes its RAS error,
// and a drop, a removal and a hang-up during the dial end as they should.
#include "RasTestSupport.h"

#include "cardsim/SimCard.h"
#include "platform/Ras.h"
#include "platform/SerialDevice.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
using platform_testing::TempEnvironment;
using ras_test::DialRecorder;

namespace {

constexpr const char *kEntry = "High Speed Data";

struct DirectFixture : ::testing::Test {
    TempEnvironment env;
    std::unique_ptr<cardsim::SimCard> card;
    std::unique_ptr<IRas> ras;

    void SetUp() override
    {
        const std::string table = env.root + "/devices.txt";
        env.Set("CARDDASH_DEVICE_TABLE", table);
        cardsim::Options options;
        options.runDir = env.root + "/card";
        options.deviceTablePath = table;
        card = std::make_unique<cardsim::SimCard>(options);
        ASSERT_TRUE(card->Start()) << card->LastError();
        card->SetDialTiming(20, 40);
        card->SetDataRate(20000);

        DirectRasOptions rasOptions;
        rasOptions.commandTimeoutMs = 2500; // generous: answers are slow on a loaded machine
        rasOptions.dialTimeoutMs = 5000;
        rasOptions.guardMs = 80;
        rasOptions.idleFillMs = 20;
        ras = CreateDirectRas(rasOptions);
        RasEntry entry;
        entry.options = 0x05200010;
        entry.localPhoneNumber = "#777";
        entry.deviceName = "Velmar USB Modem FFFE";
        ASSERT_EQ(ras->SetEntryProperties(kEntry, entry), kRasOk);
        ASSERT_EQ(ras->SetEntryDialParams({kEntry, "#777", "", "card", "secret", ""}, false), kRasOk);
    }
    void TearDown() override
    {
        ras.reset();
        card.reset();
    }

    RasHandle Dial(DialRecorder &recorder, const std::string &password = "")
    {
        RasHandle handle = 0;
        EXPECT_EQ(ras->Dial({kEntry, "", "", "", password, ""}, recorder.Callback(), handle), kRasOk);
        return handle;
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
    ASSERT_TRUE(recorder.WaitState(kRasConnected));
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

    RasStatistics statistics = WaitReceived(handle, 2000);
    EXPECT_GE(statistics.bytesRcved, 2000u);
    EXPECT_EQ(statistics.bps, 115200u); // the card's "CONNECT 115200"
    RasConnStatus status;
    ASSERT_EQ(ras->GetConnectStatus(handle, status), kRasOk);
    EXPECT_EQ(status.state, kRasConnected);
    EXPECT_EQ(status.deviceName, "Velmar USB Modem FFFE");

    ASSERT_EQ(ras->HangUp(handle), kRasOk);
    // "+++" put the card in command mode, then ATH ended the call.
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 3000));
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
        ASSERT_TRUE(recorder.WaitError()) << cardsim::DialAnswerName(c.answer);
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
    ASSERT_TRUE(wrong.WaitError());
    EXPECT_EQ(wrong.Last().error, kRasErrorAuthenticationFailure);
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));

    DialRecorder right;
    handle = Dial(right, "right");
    ASSERT_TRUE(right.WaitState(kRasConnected));
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
}

TEST_F(DirectFixture, LinkDropAndRemovalEndTheConnection)
{
    for (bool removal : {false, true}) {
        DialRecorder recorder;
        RasHandle handle = Dial(recorder);
        ASSERT_TRUE(recorder.WaitState(kRasConnected));
        WaitReceived(handle, 100);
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
    card->SetDialTiming(10000, 40);
    DialRecorder recorder;
    RasHandle handle = Dial(recorder);
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 3000));
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle, 3000));
    EXPECT_EQ(card->State().dataCall.state, cardsim::DataCallState::Idle);
    EXPECT_EQ(card->State().dataCall.failure, "Call aborted");
    EXPECT_EQ(recorder.Last().state, kRasConnectDevice);

    // The port is free and answers AT again.
    card->SetDialTiming(20, 40);
    DialRecorder again;
    handle = Dial(again);
    EXPECT_TRUE(again.WaitState(kRasConnected));
    EXPECT_TRUE(ras_test::HangUpAndWait(*ras, handle));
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
        handle = Dial(recorder);
        ASSERT_TRUE(recorder.WaitError(6000));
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
