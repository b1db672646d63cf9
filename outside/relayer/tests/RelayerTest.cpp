// The Relayer stand-in (libRelayer.so) loaded as the programs load it: the
// DevService behaviour on the interface-1 port, the audio-path and
// network-mode slots answered by the card, and service while the modem port
// carries a dial-up connection.
#include "RawClient.h"
#include "ServiceFixture.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

using servicetest::EventLog;
using servicetest::LoadedLibrary;
using servicetest::ServiceTest;

namespace {

constexpr int kRelayerBaud = 230400;
// How long the stand-in waits for the card's answer to its own two commands.
constexpr uint64_t kRelayerWaitMs = 1000;
// The waits that ran out on the test clock, in order.
using Waits = std::vector<uint64_t>;

class RelayerTest : public ServiceTest {
protected:
    const char *LibraryName() const override { return "Relayer.dll"; }
    IDMCommon *OpenCommon()
    {
        IDMService *service = Open(nullptr, kRelayerBaud);
        return service ? service->GetCommonService() : nullptr;
    }
};

class Handler : public IVoiceEventHandler {
public:
    void OnCallOriginating(const std::string &) override {}
    void OnCallIncoming(const std::string &number, int) override { log.Add("incoming:" + number); }
    void OnCallWaiting(const std::string &) override {}
    void OnCallConnect(int) override {}
    void OnCallEnd() override { log.Add("end"); }
    void OnFlash() override {}
    void OnCallText(const std::string &) override {}
    EventLog log;
};

} // namespace

// The card powers up in mode 2; each set is followed by a query, so a mode that was only cached
// and never sent would show up here.
TEST_F(RelayerTest, NetworkModeIsAskedOfTheCard)
{
    IDMCommon *common = OpenCommon();
    ASSERT_NE(common, nullptr);
    // Starts at a value no result code uses here, so a query that never wrote it would fail the
    // check below.
    int res = 7;
    EXPECT_EQ(common->QueryNetworkMode(&res), 2) << "hybrid at power-up";
    EXPECT_EQ(res, kDMResultOk);
    for (int mode : {0, 1, 2, 1}) {
        res = -1;
        common->SetNetworkMode(mode, &res);
        EXPECT_EQ(res, kDMResultOk) << mode;
        EXPECT_EQ(common->QueryNetworkMode(&res), mode);
        EXPECT_EQ(res, kDMResultOk);
    }
    // The loop sets mode 1 twice, and each set must reach the card as its own command.
    EXPECT_EQ(CountReceived("AT+ZNETMODE=1"), 2u);
    common->SetNetworkMode(3, &res);
    // A refused set maps to kDMResultFailed because it is neither MODULE_OK nor MODULE_NO_ANSWER.
    EXPECT_EQ(res, kDMResultFailed) << "the card refuses a mode it does not know";
    // The refused set left the card on the last mode it took, 1.
    EXPECT_EQ(common->QueryNetworkMode(&res), 1);
}

TEST_F(RelayerTest, AudioPathSitsInTheSecondByte)
{
    IDMCommon *common = OpenCommon();
    ASSERT_NE(common, nullptr);
    int32_t value = 0;
    int res = -1;
    common->QueryAudioPath(&value, &res);
    EXPECT_EQ(res, kDMResultOk);
    // The card answers 2; QueryAudioPath keeps the low byte and shifts it left by 8, giving 512.
    EXPECT_EQ(value, 2 << 8) << "call audio through the PC";
    // Only one command goes out per query, so the answer is asked of the card each time.
    EXPECT_EQ(CountReceived("AT+ZAUDIO?"), 1u);

    // Switched on the card (through its other command port) to its own jack.
    cardsim::test::RawClient other(card->PortPath(cardsim::Port::Interface2));
    ASSERT_TRUE(other.IsOpen());
    ASSERT_NE(other.Command("AT+ZAUDIO=1").find("OK"), std::string::npos);
    value = 0;
    common->QueryAudioPath(&value, &res);
    EXPECT_EQ(res, kDMResultOk);
    // The path set on interface 2 (1) comes back through interface 1 as 1 << 8, or 256.
    EXPECT_EQ(value, 1 << 8);
}

TEST_F(RelayerTest, SilentCardLeavesTheValuesAndReportsNoAnswer)
{
    IDMCommon *common = OpenCommon();
    ASSERT_NE(common, nullptr);
    Control("fault silent");
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    int32_t value = 0x77;
    int res = -1;
    EXPECT_EQ(clock.AdvanceThrough([&] { common->QueryAudioPath(&value, &res); }), Waits{kRelayerWaitMs});
    EXPECT_EQ(res, kDMResultNoAnswer);
    // QueryAudioPath writes the value only on MODULE_OK, so the 0x77 that was there survives.
    EXPECT_EQ(value, 0x77);
    res = -1;
    int mode = -1;
    EXPECT_EQ(clock.AdvanceThrough([&] { mode = common->QueryNetworkMode(&res); }), Waits{kRelayerWaitMs});
    // QueryNetworkMode returns 0 whenever the card's answer is missing.
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(res, kDMResultNoAnswer);
}

TEST_F(RelayerTest, TheOtherSlotsAreThoseOfDevService)
{
    // Start fails on an absent port, so create releases the service and returns null.
    EXPECT_EQ(lib.create(dir + "/no-such-port", kRelayerBaud), nullptr);
    // Release must accept null without doing anything.
    lib.release(nullptr);
    Control("signal 31");
    IDMService *service = Open(nullptr, kRelayerBaud);
    ASSERT_NE(service, nullptr);
    int res = -1;
    EXPECT_EQ(service->GetCommonService()->QuerySignalLevel(&res), 5);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_STREQ(service->GetCommonService()->QueryVersion(&res), "KT640_V1.0.3");
    EXPECT_FALSE(service->GetCommonService()->IsCallLocked(1, &res));
    EXPECT_EQ(res, kDMResultOk);

    Handler handler;
    service->GetVoiceService()->SetEventHandler(&handler);
    ASSERT_TRUE(SendLines("\r\n+CLIP: \"13800000000\",129\r\n\r\n+ZCEND\r\n"));
    ASSERT_TRUE(handler.log.WaitFor(2));
    EXPECT_EQ(handler.log.Events(), (std::vector<std::string>{"incoming:13800000000", "end"}));
}

TEST_F(RelayerTest, ServesWhileTheModemPortCarriesADialUpConnection)
{
    Control("pb add SM 1 13800000001 alice");
    ASSERT_TRUE(Start());
    platform::SerialDevice dialup;
    // The dial-up connection now holds the modem port.
    ASSERT_EQ(dialup.Open(card->PortPath(cardsim::Port::Modem)), 0);

    LoadedLibrary devService;
    ASSERT_TRUE(devService.Load("DevService.dll")) << devService.library.LastError();
    // DevService cannot open because the modem port is busy.
    EXPECT_EQ(devService.create(card->PortPath(cardsim::Port::Modem), 230400), nullptr)
        << "DevService needs the modem port";

    IDMService *service = Open(nullptr, kRelayerBaud);
    ASSERT_NE(service, nullptr);
    int res = -1;
    IPhonebook *ruim = service->GetPhonebookService()->GetRUIMPhonebook();
    EXPECT_EQ(ruim->Load(nullptr, &res), kDMResultOk);
    ASSERT_EQ(ruim->GetCount(), 1);
    EXPECT_EQ(ruim->GetItem(0)->name, "alice");
    EXPECT_EQ(service->GetCommonService()->QueryNetworkMode(&res), 2);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(service->GetVoiceService()->Call("112", &res), kDMResultOk);
}
