// The traffic meter on the test clock with fake statistics, and the
// connection text of the main window.
#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "card/TrafficMeter.h"
#include "card_testing/FakeTrafficCounters.h"
#include "platform/Clock.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace carddash;
using card_testing::FakeTrafficCounters;

namespace {

struct MeterFixture : ::testing::Test {
    platform::ManualClock clock{50000};
    platform::ScopedClock scoped{clock};
    FakeTrafficCounters counters;
    CTrafficMeter meter{counters};
};

} // namespace

TEST_F(MeterFixture, StartZeroesTheBlock)
{
    counters.Set(5000, 7000);
    meter.Start(1200000000);
    clock.Advance(3000);
    meter.Update();
    meter.Start(1300000000);
    TTrafficBlock block = meter.Block();
    EXPECT_EQ(block.startTime, 1300000000);
    EXPECT_EQ(block.startTick, 53000u);
    EXPECT_EQ(block.elapsed, 0u);
    EXPECT_EQ(block.sent, 0u);
    EXPECT_EQ(block.received, 0u);
    EXPECT_EQ(block.sendRate, 0u);
    EXPECT_EQ(block.receiveRate, 0u);
}

TEST_F(MeterFixture, RatesOverTheSecondsSinceTheLastUpdate)
{
    meter.Start(1200000000);
    // Within the first second nothing is counted yet.
    counters.Set(100, 200);
    clock.Advance(999);
    TTrafficBlock block = meter.Update();
    EXPECT_EQ(block.elapsed, 0u);
    EXPECT_EQ(block.sent, 0u);

    counters.Set(2048, 10240);
    clock.Advance(1001); // 2 s after the start
    block = meter.Update();
    EXPECT_EQ(block.elapsed, 2u);
    EXPECT_EQ(block.sent, 2048u);
    EXPECT_EQ(block.received, 10240u);
    EXPECT_EQ(block.sendRate, 1024u);
    EXPECT_EQ(block.receiveRate, 5120u);

    // Statistics that cannot be read leave everything as it was.
    counters.failing = true;
    clock.Advance(5000);
    block = meter.Update();
    EXPECT_EQ(block.elapsed, 2u);
    EXPECT_EQ(block.sendRate, 1024u);
    counters.failing = false;

    // Beyond 4 GB nothing wraps.
    counters.Set(2048 + 3 * 1000, 10240 + 6000000000ull);
    clock.Advance(2000); // 9 s after the start, 7 s after the last counted update
    block = meter.Update();
    EXPECT_EQ(block.elapsed, 9u);
    EXPECT_EQ(block.received, 10240 + 6000000000ull);
    EXPECT_EQ(block.receiveRate, 6000000000ull / 7);
    EXPECT_EQ(block.sendRate, 3000u / 7);

    // Counters that went back keep the largest counts, and give no rate.
    counters.Set(10, 20);
    clock.Advance(1000);
    block = meter.Update();
    EXPECT_EQ(block.received, 10240 + 6000000000ull);
    EXPECT_EQ(block.sent, 5048u);
    EXPECT_EQ(block.receiveRate, 0u);
    EXPECT_EQ(block.sendRate, 0u);
    EXPECT_EQ(block.elapsed, 10u);
}

TEST(TrafficMeter, ElapsedTimeCrossesTheTickCountWrap)
{
    platform::ManualClock clock{0xFFFFFFFFull - 499};
    platform::ScopedClock scoped{clock};
    FakeTrafficCounters counters;
    CTrafficMeter meter{counters};
    meter.Start(0);
    clock.Advance(3000);
    EXPECT_EQ(meter.Update().elapsed, 3u);
}

TEST(TrafficMeter, ConnectionText)
{
    platform_testing::TempEnvironment env;
    env.Set("TZ", "UTC");
    env.Set("LANG", "zh_CN.GBK");
    tzset();
    TextTable().LoadFromText("213;;;Connected\n214;;;Start\n215;;;Duration\n217;;;Sent\n218;;;Received\n");
    std::tm t{};
    t.tm_year = 108;
    t.tm_mon = 4;
    t.tm_mday = 6;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    TTrafficBlock block;
    block.startTime = timegm(&t);
    block.elapsed = 90000; // 25 hours: the day is not shown
    block.sent = 1536;
    block.sendRate = 512;
    block.received = 5ull << 30;
    block.receiveRate = 0;
    EXPECT_EQ(BuildConnectionText(block), "Connected\r\n"
                                          "Start:09:05:03\r\n"
                                          "Duration:01:00:00\r\n"
                                          "Sent:\r\n1.500 KB / 0.500 KBPS\r\n"
                                          "Received:\r\n5242880.000 KB / 0.000 KBPS\r\n");
    block.elapsed = 3 * 3600 + 25 * 60 + 7;
    EXPECT_NE(BuildConnectionText(block).find("Duration:03:25:07\r\n"), std::string::npos);
    TextTable().LoadFile(TextFilePath()); // back to the shipped texts
    env.Unset("TZ");
    tzset();
}
