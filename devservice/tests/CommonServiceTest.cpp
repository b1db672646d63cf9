// libDevService.so as the dashboard uses it: the factory, the root service and
// the common service, against the simulated card.
#include "ServiceFixture.h"
#include "platform/Clock.h"
#include "platform/SerialDevice.h"

#include <ctime>
#include <filesystem>

using servicetest::ServiceTest;

namespace {

// Counts the entries of a /proc folder. The test uses it for the process's threads (task) and its
// open descriptors (fd).
size_t CountEntries(const char *folder)
{
    size_t n = 0;
    // Only the number of entries matters, so the entry itself is unused.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

std::time_t ToTime(const TCDMATime &t)
{
    // std::tm counts years from 1900 and months from 0, hence the offsets. For example, 2007-05-14
    // becomes tm_year 107 and tm_mon 4.
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    // -1 lets mktime decide daylight saving, so the card's local time is read the way the PC clock
    // would be.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

} // namespace

TEST_F(ServiceTest, CreateGivesTheFourSubServicesAndReleaseFreesThem)
{
    ASSERT_TRUE(Start());
    IDMService *service = lib.create(Port(), 115200);
    ASSERT_NE(service, nullptr);
    EXPECT_NE(service->GetCommonService(), nullptr);
    EXPECT_NE(service->GetVoiceService(), nullptr);
    EXPECT_NE(service->GetSMSService(), nullptr);
    EXPECT_NE(service->GetPhonebookService(), nullptr);
    int res = -1;
    // The baud asked for at creation is the one the common service reports back.
    EXPECT_EQ(service->GetCommonService()->QueryBaud(&res), 115200);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(CountReceived("ATE0"), 1u) << "the engine switches echo off when it starts";
    lib.release(service);
    // Releasing null must be a no-op; the test only needs it not to crash.
    lib.release(nullptr); // ignored
}

TEST_F(ServiceTest, MissingOrBusyPortGivesNullAndLeavesNothingBehind)
{
    ASSERT_TRUE(Start());
    // Holding the port from a second device makes the second create attempt meet a busy port, not
    // a missing one.
    platform::SerialDevice dialup; // what a dial-up connection holding the port looks like
    ASSERT_EQ(dialup.Open(Port()), 0);
    // Counts taken before both failing creates, so any thread or descriptor a failed create leaves
    // behind shows up as a difference.
    const size_t threads = CountEntries("/proc/self/task");
    const size_t files = CountEntries("/proc/self/fd");
    // First a path that does not exist, then the real port while it is held.
    for (const std::string &port : {dir + "/no-such-port", Port()}) {
        EXPECT_EQ(lib.create(port, 115200), nullptr) << port;
        // A joined thread can stay listed for a moment while the kernel
        // finishes its exit: allow it that moment, not more.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (CountEntries("/proc/self/task") > threads && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        EXPECT_EQ(CountEntries("/proc/self/task"), threads) << port;
        EXPECT_EQ(CountEntries("/proc/self/fd"), files) << port;
    }
    dialup.Close();
    // After the holder closes, a create on the same port must succeed, which also shows the failed
    // attempt released its claim.
    EXPECT_NE(Open(), nullptr) << "the port is usable again once it is free";
}

TEST_F(ServiceTest, EngineResultsMapToServiceResults)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    // 1 -> 0
    EXPECT_EQ(common->SetBaud(230400, &res), kDMResultOk);
    EXPECT_EQ(res, kDMResultOk);
    // 3 ("ERROR") -> 1
    EXPECT_EQ(common->SetBaud(12345, &res), kDMResultFailed);
    EXPECT_EQ(res, kDMResultFailed);
    // 500 + n ("+CME ERROR: 16", wrong PIN) -> 1
    Control("ruim locked");
    EXPECT_EQ(common->InputPin("0000", &res), kDMResultFailed);
    EXPECT_EQ(res, kDMResultFailed);
    // The count falls from 3 (see RUIMStateQueries) to 2, showing the wrong PIN reached the card.
    EXPECT_EQ(common->QueryPinCount(&res), 2) << "the wrong PIN used an attempt";
    EXPECT_EQ(common->InputPin("1234", &res), kDMResultOk);
    // 2 (silence) -> 2, with the neutral answers, once the time-outs ran out
    Control("fault silent");
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    res = -1;
    int level = -1;
    // On the test clock, the silent card makes the signal query spend exactly one 1000 ms wait,
    // then return 0 with kDMResultNoAnswer.
    EXPECT_EQ(clock.AdvanceThrough([&] { level = common->QuerySignalLevel(&res); }), std::vector<uint64_t>{1000});
    EXPECT_EQ(level, 0);
    EXPECT_EQ(res, kDMResultNoAnswer);
    bool locked = true;
    // The call-lock query has its own 600 ms wait. It answers false with no answer, so a silent
    // card never looks locked.
    EXPECT_EQ(clock.AdvanceThrough([&] { locked = common->IsCallLocked(0, &res); }), std::vector<uint64_t>{600});
    EXPECT_FALSE(locked);
    EXPECT_EQ(res, kDMResultNoAnswer);
}

TEST_F(ServiceTest, SignalLevelIsOneStepPerSixAndUnknownIsZero)
{
    IDMCommon *common = Open()->GetCommonService();
    // Pairs of card signal value and expected level: level is the value divided by 6, capped at 5,
    // so 31 gives 5. The value 99 gives 0.
    const int cases[][2] = {{0, 0}, {5, 0}, {6, 1}, {30, 5}, {31, 5}, {99, 0}};
    for (const auto &[csq, level] : cases) {
        Control("signal " + std::to_string(csq));
        int res = -1;
        EXPECT_EQ(common->QuerySignalLevel(&res), level) << "signal " << csq;
        EXPECT_EQ(res, kDMResultOk);
    }
}

TEST_F(ServiceTest, RUIMStateQueries)
{
    IDMCommon *common = Open()->GetCommonService();
    struct Case {
        const char *state;
        bool present, supported, locked;
    };
    const Case cases[] = {
        {"ready", true, true, false},
        {"locked", true, true, true},
        {"absent", false, true, false},
        {"unsupported", false, false, false},
    };
    for (const Case &c : cases) {
        // Each state is set on the simulated card before the three queries, which must all succeed
        // even when the card is absent or unsupported.
        Control(std::string("ruim ") + c.state);
        int res = -1;
        EXPECT_EQ(common->IsRUIMPresent(&res), c.present) << c.state;
        EXPECT_EQ(res, kDMResultOk);
        EXPECT_EQ(common->IsRUIMSupported(&res), c.supported) << c.state;
        EXPECT_EQ(res, kDMResultOk);
        EXPECT_EQ(common->IsRUIMLocked(&res), c.locked) << c.state;
        EXPECT_EQ(res, kDMResultOk);
    }
    Control("ruim ready");
    int res = -1;
    // The counts of a ready card, read straight from the simulated card's answers.
    EXPECT_EQ(common->QueryPinCount(&res), 3);
    EXPECT_EQ(common->QueryPukCount(&res), 10);
    EXPECT_EQ(res, kDMResultOk);
}

TEST_F(ServiceTest, PinChangesGoToTheCard)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    EXPECT_EQ(common->ModifyPin("1234", "5678", &res), kDMResultOk);
    // Checked on the simulated card's own state, not through the service, so the command really
    // reached the card.
    EXPECT_EQ(card->State().security.pin, "5678");
    EXPECT_EQ(common->EnablePin("5678", 1, &res), kDMResultOk);
    EXPECT_TRUE(card->State().security.pinRequest);
    Control("ruim blocked");
    // Unlocking with the PUK sets the new PIN and clears the lock.
    EXPECT_EQ(common->UnlockPuk("12345678", "4321", &res), kDMResultOk);
    EXPECT_EQ(card->State().security.pin, "4321");
    EXPECT_FALSE(common->IsRUIMLocked(&res));
}

TEST_F(ServiceTest, PowerOffSendsTheCommandOnlyWithoutTheFlag)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    // With the flag set, the service fails without sending anything, as the zero count and the
    // card still powered on show.
    common->PowerOff(true, &res);
    EXPECT_EQ(res, kDMResultFailed);
    EXPECT_EQ(CountReceived("AT+ZPWROFF"), 0u);
    EXPECT_TRUE(card->State().poweredOn);
    common->PowerOff(false, &res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(CountReceived("AT+ZPWROFF"), 1u);
    EXPECT_FALSE(card->State().poweredOn);
}

TEST_F(ServiceTest, CallLocksUseIncomingFacilityForOneAndOutgoingOtherwise)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    EXPECT_EQ(common->SetCallLock(1, true, &res), kDMResultOk);
    EXPECT_TRUE(card->State().security.incomingBarred);
    EXPECT_FALSE(card->State().security.outgoingBarred);
    EXPECT_TRUE(common->IsCallLocked(1, &res));
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_FALSE(common->IsCallLocked(0, &res));
    EXPECT_FALSE(common->IsCallLocked(7, &res));
    // IsCallLocked(1) queries the incoming facility once. Selector 0 and 7 both query the outgoing
    // one, hence two "AO" queries.
    EXPECT_EQ(CountReceived("AT+CLCK=\"AI\",2"), 1u);
    EXPECT_EQ(CountReceived("AT+CLCK=\"AO\",2"), 2u);

    EXPECT_EQ(common->SetCallLock(0, true, &res), kDMResultOk);
    EXPECT_TRUE(card->State().security.outgoingBarred);
    EXPECT_EQ(common->SetCallLock(1, false, &res), kDMResultOk);
    EXPECT_FALSE(card->State().security.incomingBarred);
    EXPECT_TRUE(common->IsCallLocked(0, &res));
    EXPECT_FALSE(common->IsCallLocked(1, &res));
}

TEST_F(ServiceTest, NetworkTimeIsThePCsUntilTheCardGaveOneThenTheCards)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    TCDMATime before = common->QueryCDMATime(&res);
    EXPECT_EQ(res, kDMResultOk);
    // Before the card has given a time, the answer is the PC's clock, allowed 5 seconds of drift.
    EXPECT_LE(std::abs(std::difftime(ToTime(before), std::time(nullptr))), 5.0);

    Control("signal 20");
    // The signal query is what captures the card's time; without it the next query would still
    // give the PC's time.
    common->QuerySignalLevel(&res); // a known signal captures the card's time once
    TCDMATime after = common->QueryCDMATime(&res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(after.year, 2007);
    EXPECT_EQ(after.month, 5);
    EXPECT_EQ(after.day, 14);
    EXPECT_EQ(after.hour, 10);
    EXPECT_EQ(after.minute, 20);
    // The card's time runs on from its capture, so the seconds may have moved a few past 30 by the
    // time of the query.
    EXPECT_GE(after.second, 30);
    EXPECT_LE(after.second, 35);
}

TEST_F(ServiceTest, VersionIsTheCardsAndStaysInOneBuffer)
{
    IDMCommon *common = Open()->GetCommonService();
    int res = -1;
    const char *version = common->QueryVersion(&res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_STREQ(version, "KT640_V1.0.3");
    // The same pointer comes back on a second query, so callers may keep it between calls.
    EXPECT_EQ(common->QueryVersion(&res), version);
}

TEST_F(ServiceTest, FixedSlotsAnswerWithoutACommand)
{
    IDMCommon *common = Open()->GetCommonService();
    // Snapshot of what the card has received, compared at the end to prove none of these calls
    // sends a command.
    const size_t sent = Received().size();
    int res = -1;
    EXPECT_FALSE(common->Reserved9(&res));
    EXPECT_EQ(res, kDMResultOk);
    res = -1;
    EXPECT_EQ(common->QuerySystemMode(&res), 1);
    EXPECT_EQ(res, kDMResultOk);
    res = -1;
    EXPECT_FALSE(common->Reserved14(&res));
    EXPECT_EQ(res, kDMResultOk);
    common->Reserved15(5, &res);
    EXPECT_EQ(res, kDMResultFailed);

    // A preset value that no slot may overwrite.
    int32_t value = 0x5A5A;
    res = -1;
    common->QueryAudioPath(&value, &res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(value, 0x5A5A) << "the value is not written";
    // QueryNetworkMode leaves res untouched, so the preset 7 survives and tells the caller no
    // result was written.
    res = 7; // the caller's preset tells it that no answer came
    EXPECT_EQ(common->QueryNetworkMode(&res), 0);
    EXPECT_EQ(res, 7);
    common->SetNetworkMode(1, &res);
    EXPECT_EQ(res, kDMResultNotSupported);
    res = -1;
    common->Reserved24(&value, &res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(value, 0x5A5A);
    EXPECT_EQ(common->Reserved25(3), 0);
    char buffer[4] = {};
    // Returns 0 without writing the buffer.
    EXPECT_EQ(common->Reserved26(1, buffer, 2), 0);
    int handler = 0;
    // Any pointer is accepted and nothing is sent; the handler is never called in this test.
    common->SetEventHandler(&handler);
    EXPECT_EQ(Received().size(), sent) << "none of these talks to the card";
}
