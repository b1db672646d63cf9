// The service's times and long waits on the test clock, through the library
// as the programs load it: the network time running on from its capture and
// the wait of up to 20 s for a sent message's status report.
#include "ServiceFixture.h"
#include "platform/Clock.h"

#include <future>

using servicetest::ServiceTest;

namespace {

bool Equal(const TCDMATime &a, const TCDMATime &b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.second == b.second;
}

} // namespace

TEST_F(ServiceTest, NetworkTimeRunsOnFromItsCaptureByTheClock)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    common->QuerySignalLevel(&res);
    clock.Advance((3600 + 65) * 1000);
    EXPECT_TRUE(Equal(common->QueryCDMATime(&res), TCDMATime{2007, 5, 14, 11, 21, 35}));
    EXPECT_EQ(res, kDMResultOk);
}

TEST_F(ServiceTest, NoStatusReportCountsAsSentAfterTheReportWait)
{
    ISMSAPI *api = Open()->GetSMSService()->GetSMSAPI();
    Control("sms report none");
    TSMSItem *item = api->NewSMSItem();
    item->number = "13900000000";
    item->text = "no report";
    int res = -1;
    std::future<int> send; // before the clock: the clock's removal ends its waits
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    send = std::async(std::launch::async, [&] { return api->SendSMS(item, 2, &res); });
    EXPECT_TRUE(clock.WaitForDeadline(clock.NowMs() + 20000)) << "the report wait";
    clock.Advance(19999);
    EXPECT_EQ(send.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "still waiting";
    clock.Advance(1);
    ASSERT_EQ(send.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(send.get(), kDMResultOk);
    EXPECT_EQ(res, kDMResultOk);
    ASSERT_EQ(card->SentMessages().size(), 1u);
    EXPECT_EQ(card->SentMessages()[0].validity, 7);
    api->FreeSMSItem(item);
}
