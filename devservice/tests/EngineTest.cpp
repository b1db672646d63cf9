// The service classes linked statically with the engine: what depends on the
// injectable clock (the engine's long waits, the network time) and on the
// process-wide state, and services whose engine instance could not be made.
#include "DMService.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace devservice;

namespace {

class EngineTest : public SimCardTest {
protected:
    void TearDown() override
    {
        // The service is destroyed before the simulated card is torn down, so its engine never
        // talks to a card that is gone.
        service.reset();
        SimCardTest::TearDown();
    }
    CDevService &Service()
    {
        // Each call makes a fresh started service and replaces the previous one. Tests call it
        // once, after any clock is installed, so the engine uses that clock.
        service = std::make_unique<CDevService>();
        EXPECT_TRUE(service->Start(port, 115200));
        return *service;
    }

    std::unique_ptr<CDevService> service;
};

bool Equal(const TCDMATime &a, const TCDMATime &b)
{
    // Compares only the six date and time fields of the two times.
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

// First in the file: the process-wide last time is still the initial one.
TEST_F(EngineTest, LastNetworkTimeIsSharedByTheProcessAndKeptWhenAQueryFails)
{
    // A null engine instance: every query fails, but the network time still comes from the
    // process-wide last time.
    CCommonService orphan(nullptr); // a service whose engine instance could not be made
    int res = -1;
    // The initial process-wide value, seen only because no service has yet captured a card time;
    // this is why the test must run first.
    EXPECT_TRUE(Equal(orphan.QueryCDMATime(&res), TCDMATime{2000, 1, 1, 12, 1, 1}));
    EXPECT_EQ(res, kDMResultFailed);

    IDMCommon *common = Service().GetCommonService();
    common->QuerySignalLevel(&res); // captures the card's time
    TCDMATime cardTime = common->QueryCDMATime(&res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(cardTime.year, 2007);
    // The orphan shares the last time captured by another service, not a time of its own.
    EXPECT_TRUE(Equal(orphan.QueryCDMATime(&res), cardTime)) << "the last time of any service";
}

TEST_F(EngineTest, NetworkTimeRunsOnFromItsCaptureByTheClock)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    IDMCommon *common = Service().GetCommonService();
    int res = -1;
    common->QuerySignalLevel(&res);
    // Advances 3665 s (1 h 1 min 5 s), so the captured 10:20:30 becomes 11:21:35.
    clock.Advance((3600 + 65) * 1000);
    EXPECT_TRUE(Equal(common->QueryCDMATime(&res), TCDMATime{2007, 5, 14, 11, 21, 35}));
    EXPECT_EQ(res, kDMResultOk);
}

TEST_F(EngineTest, NoStatusReportCountsAsSentAfterTheReportWait)
{
    platform::ManualClock clock;
    platform::ScopedClock scoped(clock);
    // The simulated card is told to send no status report, so the send can finish only when the
    // report wait runs out.
    ASSERT_EQ(card->Control("sms report none"), "OK");
    ISMSAPI *api = Service().GetSMSService()->GetSMSAPI();
    TSMSItem *item = api->NewSMSItem();
    item->number = "13900000000";
    item->text = "no report";
    int res = -1;
    EXPECT_EQ(api->SendSMS(item, 2, &res), kDMResultOk);
    EXPECT_EQ(res, kDMResultOk);
    // The 20 s wait passes on the manual clock, so the test does not wait in real time.
    EXPECT_GE(clock.SleptMs(), 20000u) << "the 20 s report wait passed on the test clock";
    ASSERT_EQ(card->SentMessages().size(), 1u);
    EXPECT_EQ(card->SentMessages()[0].validity, 7);
    api->FreeSMSItem(item);
}

TEST(EngineWithoutInstance, EveryOperationFailsWithNeutralAnswers)
{
    // A null instance: each call fails with neutral answers (false, 0, empty text) instead of
    // touching an engine.
    CCommonService common(nullptr);
    int res = -1;
    EXPECT_FALSE(common.IsRUIMPresent(&res));
    EXPECT_EQ(res, kDMResultFailed);
    EXPECT_EQ(common.QuerySignalLevel(&res), 0);
    EXPECT_EQ(common.QueryBaud(&res), 0);
    EXPECT_EQ(common.QueryPinCount(&res), 0);
    EXPECT_FALSE(common.IsCallLocked(1, &res));
    EXPECT_EQ(common.SetCallLock(0, true, &res), kDMResultFailed);
    // Passing null for res is allowed: the result comes only from the return value.
    EXPECT_EQ(common.InputPin("1234", nullptr), kDMResultFailed) << "a null res is allowed";

    CATSMSAPI api(nullptr);
    // The box and phonebook are built on APIs with no instance; loading fails and they stay
    // unloaded with no capacity.
    CEmbedSMSBox box(kSMSBoxIncoming, api);
    EXPECT_EQ(box.Load(nullptr, &res), kDMResultFailed);
    EXPECT_FALSE(box.IsLoaded());
    EXPECT_EQ(box.GetCapacity(), 0);
    TSMSItem item;
    EXPECT_EQ(api.ReadSMS(0, &item, 0, &res), kDMResultFailed);
    EXPECT_EQ(item.text, "");

    CATPhonebookAPI pbApi(nullptr);
    CEmbedPhonebook phonebook(kPBStorageRUIM, pbApi);
    EXPECT_EQ(phonebook.Load(nullptr, &res), kDMResultFailed);
    EXPECT_FALSE(phonebook.IsLoaded());
    TPBEntry entry;
    bool exists = true;
    // Adding to an unloaded phonebook is refused.
    EXPECT_FALSE(phonebook.Add(&entry, &exists));

    // Module and gate both null: calls still return kDMResultFailed rather than reaching the
    // engine.
    CVoiceService voice(nullptr);
    EXPECT_EQ(voice.Call("112", &res), kDMResultFailed);
    EXPECT_EQ(voice.SendDTMF('1', &res), kDMResultFailed);
}
