// The exported C interface of libModemKit.so against the simulated card
// over real pseudo-terminals.
#include "ModemKit.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

using cardsim::Fault;
using cardsim::RuimState;

namespace {

// Every test gets a started module on the simulated card. TearDown expects the destroy to succeed
// unless the test has set h to null.
class Module : public SimCardTest {
protected:
    void SetUp() override
    {
        SimCardTest::SetUp();
        h = Module_Create();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    }
    void TearDown() override
    {
        if (h) {
            EXPECT_EQ(Module_Destroy(h), MODULE_OK);
        }
        SimCardTest::TearDown();
    }
    MODULE_HANDLE h = nullptr;
};

// The waits on the card that ran out on the test clock, in order.
using Waits = std::vector<uint64_t>;

} // namespace

TEST(ModuleHandle, NullAndForeignHandlesGiveFour)
{
    int32_t foreign[16] = {0};
    int32_t almost[16] = {11386};
    int value = 0;
    char buffer[8];
    TModuleTime time{};
    for (void *bad : {static_cast<void *>(nullptr), static_cast<void *>(foreign), static_cast<void *>(almost)}) {
        // The exports are kept as a list of lambdas so that a failing one is reported by its
        // position.
        std::vector<std::function<int()>> calls = {
            [&] { return Module_Destroy(bad); },
            [&] { return Module_Start(bad, "/dev/null", 115200); },
            [&] { return Module_Stop(bad); },
            [&] { return Module_ChangeCOMBaud(bad, 115200); },
            [&] { return Module_QuerySignal(bad, &value); },
            [&] { return Module_QueryBaud(bad, &value); },
            [&] { return Module_SetBaud(bad, 115200); },
            [&] { return Module_QueryCDMATime(bad, &time); },
            [&] { return Module_QueryVersion(bad, buffer, sizeof buffer); },
            [&] { return Module_IsRUIMSupported(bad, &value); },
            [&] { return Module_RUIMPresent(bad, &value); },
            [&] { return Module_IsRUIMLocked(bad, &value); },
            [&] { return Module_PoweroffRegedit(bad, 0); },
        };
        for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), MODULE_BAD_HANDLE) << "export #" << i;
    }
    // Memory holding only that first value is still refused; the engine does not take a handle for
    // an instance on that value alone.
    int32_t tagged[16] = {11387};
    EXPECT_EQ(Module_Stop(tagged), MODULE_BAD_HANDLE) << "the right tag alone does not make an instance";
}

TEST(ModuleHandle, DestroyedHandleIsRefusedAndDestroyTwiceIsHarmless)
{
    MODULE_HANDLE h = Module_Create();
    ASSERT_NE(h, nullptr);
    // An instance that was created but never started accepts Stop, and accepts it twice.
    EXPECT_EQ(Module_Stop(h), MODULE_OK);
    EXPECT_EQ(Module_Stop(h), MODULE_OK);
    EXPECT_EQ(Module_Destroy(h), MODULE_OK);
    // A second destroy of the same handle is refused rather than acted on.
    EXPECT_EQ(Module_Destroy(h), MODULE_BAD_HANDLE);
    int signal;
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_BAD_HANDLE);
}

TEST(ModuleStart, MissingPortGivesFiveAndTheInstanceStaysUsable)
{
    MODULE_HANDLE h = Module_Create();
    // Both a path that does not exist and a null path give MODULE_START_FAILED.
    EXPECT_EQ(Module_Start(h, "/nonexistent/ttyNOPE", 115200), MODULE_START_FAILED);
    EXPECT_EQ(Module_Start(h, nullptr, 115200), MODULE_START_FAILED);
    int signal = -1;
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    int result = 0;
    // AdvanceThrough runs the call and returns the deadlines that ran out on the test clock. An
    // empty list means the query failed without waiting at all.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QuerySignal(h, &signal); }), Waits{})
        << "operations before a start complete at once";
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    // The out value is left untouched on failure.
    EXPECT_EQ(signal, -1);
    EXPECT_EQ(Module_Destroy(h), MODULE_OK);
}

TEST_F(Module, BusyPortGivesFiveUntilItIsFree)
{
    MODULE_HANDLE other = Module_Create();
    // The port is held by h, so a second instance cannot open it until h stops.
    EXPECT_EQ(Module_Start(other, port.c_str(), 115200), MODULE_START_FAILED);
    EXPECT_EQ(Module_Stop(h), MODULE_OK);
    EXPECT_EQ(Module_Start(other, port.c_str(), 115200), MODULE_OK);
    int signal = 0;
    EXPECT_EQ(Module_QuerySignal(other, &signal), MODULE_OK);
    EXPECT_EQ(signal, 20);
    EXPECT_EQ(Module_Destroy(other), MODULE_OK);
}

TEST_F(Module, StartTurnsEchoOff)
{
    // Waits up to 2 s for the first line written to the card, which must be the echo-off command.
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 1, 2000));
    EXPECT_EQ(Received().front(), "ATE0");
}

TEST_F(Module, SignalQueryAndNullPointer)
{
    int signal = 0;
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    EXPECT_EQ(signal, 20);
    card->SetSignal(7);
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    EXPECT_EQ(signal, 7);
    // A null out pointer is rejected with MODULE_NULL_ARGUMENT.
    EXPECT_EQ(Module_QuerySignal(h, nullptr), MODULE_NULL_ARGUMENT);
}

TEST_F(Module, NetworkTimeIsTakenOnceAfterAKnownSignal)
{
    card->SetSignal(99);
    int signal = 0;
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    EXPECT_EQ(signal, 99);
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    // Signal 99 is never followed by AT+CCLK?, however often it is queried.
    EXPECT_EQ(CountReceived("AT+CCLK?"), 0u) << "99 (unknown) never asks for the time";

    card->SetSignal(31);
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    card->SetNetworkTime("09/01/01,00:00:00");
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    // Three queries at signal 31 sent AT+CCLK? only once.
    EXPECT_EQ(CountReceived("AT+CCLK?"), 1u);

    TModuleTime t{};
    EXPECT_EQ(Module_QueryCDMATime(h, &t), MODULE_OK);
    // These are the values captured at the first query with signal 31, not the 09/01/01 set
    // afterwards, because no later AT+CCLK? read it.
    EXPECT_EQ(t.year, 2007);
    EXPECT_EQ(t.month, 5);
    EXPECT_EQ(t.day, 14);
    EXPECT_EQ(t.hour, 10);
    EXPECT_EQ(t.minute, 20);
    // The seconds are bounded from above only, because the captured time keeps running from the
    // moment it was captured.
    EXPECT_LE(t.second, 32) << "the captured time runs on from the capture";
    EXPECT_EQ(Module_QueryCDMATime(h, nullptr), MODULE_NULL_ARGUMENT);
}

TEST_F(Module, NetworkTimeBeforeCaptureIsThePcTime)
{
    TModuleTime t{};
    std::time_t before = std::time(nullptr);
    // With no capture yet, the result comes from the PC's local time, read just before the call.
    // Only the date fields are compared, and no AT+CCLK? goes to the card.
    EXPECT_EQ(Module_QueryCDMATime(h, &t), MODULE_OK);
    std::tm local{};
    localtime_r(&before, &local);
    EXPECT_EQ(t.year, local.tm_year + 1900);
    EXPECT_EQ(t.month, local.tm_mon + 1);
    EXPECT_EQ(t.day, local.tm_mday);
    EXPECT_EQ(CountReceived("AT+CCLK?"), 0u);
}

TEST_F(Module, VersionIsCachedUntilStopAndCopiedWithoutTerminatorWhenFull)
{
    card->SetFirmwareVersion("KV210+_V2.01");
    char full[64];
    ASSERT_EQ(Module_QueryVersion(h, full, sizeof full), MODULE_OK);
    EXPECT_STREQ(full, "KV210+_V2.01");

    char four[8];
    std::memset(four, 'Z', sizeof four);
    // Only 4 bytes are written: "KV21" with no terminator, and the 'Z' bytes after them stay as
    // they were.
    ASSERT_EQ(Module_QueryVersion(h, four, 4), MODULE_OK);
    EXPECT_EQ(std::string(four, 8), "KV21ZZZZ");
    // Only one ATI3 went to the card across both queries; the second query was answered from the
    // cache.
    EXPECT_EQ(CountReceived("ATI3"), 1u) << "later queries use the cache";

    char exact[12];
    ASSERT_EQ(Module_QueryVersion(h, exact, 12), MODULE_OK);
    // A buffer exactly the version's length, 12, takes all 12 characters and no terminator.
    EXPECT_EQ(std::string(exact, 12), "KV210+_V2.01");
    EXPECT_EQ(Module_QueryVersion(h, nullptr, 10), MODULE_NULL_ARGUMENT);

    card->SetFirmwareVersion("KT640_V1.0.3");
    ASSERT_EQ(Module_Stop(h), MODULE_OK);
    // Stop clears the cache, so this start leads to a fresh ATI3 that reads the new version.
    ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    ASSERT_EQ(Module_QueryVersion(h, full, sizeof full), MODULE_OK);
    EXPECT_STREQ(full, "KT640_V1.0.3");
    EXPECT_EQ(CountReceived("ATI3"), 2u);
}

TEST_F(Module, RuimQueriesFollowTheCardState)
{
    struct Case {
        RuimState state;
        int supported, present, locked;
    } cases[] = {
        {RuimState::Ready, 1, 1, 0},   {RuimState::Locked, 1, 1, 1},      {RuimState::Blocked, 1, 1, 1},
        {RuimState::Absent, 1, 0, 0},  {RuimState::Unsupported, 0, 0, 0},
    };
    for (const auto &c : cases) {
        card->SetRuim(c.state);
        int supported = -1, present = -1, locked = -1;
        EXPECT_EQ(Module_IsRUIMSupported(h, &supported), MODULE_OK);
        EXPECT_EQ(Module_RUIMPresent(h, &present), MODULE_OK);
        EXPECT_EQ(Module_IsRUIMLocked(h, &locked), MODULE_OK);
        EXPECT_EQ(supported, c.supported) << cardsim::RuimStateName(c.state);
        EXPECT_EQ(present, c.present) << cardsim::RuimStateName(c.state);
        EXPECT_EQ(locked, c.locked) << cardsim::RuimStateName(c.state);
    }
    EXPECT_EQ(Module_IsRUIMSupported(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_RUIMPresent(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_IsRUIMLocked(h, nullptr), MODULE_NULL_ARGUMENT);
}

TEST_F(Module, BaudQueriesAndPcSideChange)
{
    int baud = 0;
    EXPECT_EQ(Module_QueryBaud(h, &baud), MODULE_OK);
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(Module_SetBaud(h, 230400), MODULE_OK);
    EXPECT_EQ(Module_QueryBaud(h, &baud), MODULE_OK);
    EXPECT_EQ(baud, 230400);
    // The card-side rate is set on the card, and a rate the card lacks comes back as a card error.
    EXPECT_EQ(Module_SetBaud(h, 1234), MODULE_CARD_ERROR) << "the card refuses a rate it does not have";
    EXPECT_EQ(Module_QueryBaud(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_ChangeCOMBaud(h, 230400), MODULE_OK);
    // The PC-side change fails on a speed the port cannot take; the earlier 230400 stays in
    // effect.
    EXPECT_EQ(Module_ChangeCOMBaud(h, 12345), MODULE_BAUD_FAILED);
    int signal = 0;
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK) << "the port still works after a speed change";
}

TEST_F(Module, PowerOffSilencesTheCard)
{
    EXPECT_EQ(Module_PoweroffRegedit(h, 0), MODULE_OK);
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    int signal = -5, result = 0;
    // After power-off the card stays silent, so the query waits its full 1000 ms and fails.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QuerySignal(h, &signal); }), Waits{1000});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    EXPECT_EQ(signal, -5) << "the out value is written only on success";
}

TEST_F(Module, SilentCardGivesTwoAfterEachTimeoutAndCachesStayEmpty)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    card->SetFault(Fault::Silent);
    int value = -1;
    char version[16] = "unchanged";
    int result = 0;
    // Each query waits out its own time-out: 1000 ms for the signal, 300 ms for the version and
    // 1000 ms for the RUIM check.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QuerySignal(h, &value); }), Waits{1000});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QueryVersion(h, version, sizeof version); }), Waits{300});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    // The version cache stays empty and the caller's buffer is not written.
    EXPECT_STREQ(version, "unchanged");
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_RUIMPresent(h, &value); }), Waits{1000});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    EXPECT_EQ(value, -1);
    // The card has heard the three (and answers none of them) before it speaks again.
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 4, 5000));
    card->SetFault(Fault::None);
    // The queries are not retried, so the card answers this new one.
    EXPECT_EQ(Module_QuerySignal(h, &value), MODULE_OK) << "the engine recovers once the card answers again";
    EXPECT_EQ(value, 20);
}

TEST_F(Module, GarbageAndNoiseBetweenAnswersDoNotDisturbResults)
{
    for (Fault fault : {Fault::Garbage, Fault::Noise}) {
        card->SetFault(fault);
        for (int i = 0; i < 20; ++i) {
            // i % 31 + 1 runs from 1 to 20 over the twenty rounds; for example, i = 19 gives 20.
            card->SetSignal(i % 31 + 1);
            int signal = 0;
            ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK) << cardsim::FaultName(fault) << " round " << i;
            EXPECT_EQ(signal, i % 31 + 1);
        }
        char version[32];
        EXPECT_EQ(Module_QueryVersion(h, version, sizeof version), MODULE_OK);
    }
}

TEST_F(Module, CardRemovedMidCommandGivesTwoAndEverythingStillReturns)
{
    card->SetFault(Fault::RemoveOnCommand);
    int signal = -1;
    {
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        int result = 0;
        // The signal query waits 1000 ms and the baud query 1500 ms, and both fail; the signal out
        // value stays untouched.
        EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QuerySignal(h, &signal); }), Waits{1000});
        EXPECT_EQ(result, MODULE_NO_ANSWER);
        EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_QueryBaud(h, &signal); }), Waits{1500});
        EXPECT_EQ(result, MODULE_NO_ANSWER);
    }
    EXPECT_EQ(signal, -1);
    // Stop succeeds twice on a card that has been removed.
    EXPECT_EQ(Module_Stop(h), MODULE_OK);
    EXPECT_EQ(Module_Stop(h), MODULE_OK);
    // Start is refused while the card is out and succeeds once it is inserted again.
    EXPECT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_START_FAILED) << "the port is gone";
    ASSERT_TRUE(card->Insert());
    ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    EXPECT_EQ(signal, 20);
}

// Module_Destroy while other threads are inside exports that wait on the
// card: their calls end at once with 2 (the test clock never moves, so no
// time-out ran out), nothing more goes to the card, the destroy returns,
// and the instance is freed when the last call has left it.
TEST_F(Module, DestroyWhileOtherThreadsWaitOnTheCardEndsTheirCallsAtOnce)
{
    // Each case creates its own module, so the fixture's module is destroyed first and h is set to
    // null, which makes TearDown skip it.
    ASSERT_EQ(Module_Destroy(h), MODULE_OK); // each case starts a module of its own
    h = nullptr;
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    const uint64_t start = clock.NowMs();
    // Announces a text length of 5, but the last case sends only "Hel" after it, so the text line
    // never completes.
    const std::string readHeader = "\r\n+CMGR: \"REC UNREAD\",\"10086\",,\"07/05/14,10:20:30\",129,0,0,5\r\n";
    auto read = [](MODULE_HANDLE m) {
        TModuleSMSItem item{};
        return Module_ReadSMS(m, "MT", 1, &item);
    };
    auto send = [](MODULE_HANDLE m) { return Module_SendSMS(m, "Hello", "10086", 0, -1); };
    // A caller waits on the clock with this time-out, and the card has
    // received the lines written before (the last of them is what it waits on).
    auto waitFor = [&](uint64_t timeoutMs, size_t lines) {
        ASSERT_TRUE(clock.WaitForDeadline(start + timeoutMs));
        ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, lines, 5000));
    };
    struct Case {
        const char *name;
        Fault fault;
        int callers;
        std::function<int(MODULE_HANDLE)> call;
        // Brings the callers to the waits the destroy interrupts.
        std::function<void()> drive;
    } cases[] = {
        {"silent card: the storage selection of a read waits 30 s (the read is never sent)", Fault::Silent, 1,
         read, [&] { waitFor(30000, 1); }},
        // The two others wait for the message storage the first one holds
        // (or have not reached the module yet when it is destroyed).
        {"silent card: one read on the wire, two waiting for the storage behind it", Fault::Silent, 3, read,
         [&] {
             // One caller waits on the clock and its first line has reached the card; the others
             // are queued behind it.
             ASSERT_TRUE(clock.WaitForWaiters(1));
             ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 1, 5000));
         }},
        {"silent card: the encoding switch of a send waits 10 s (the text is never sent)", Fault::Silent, 1, send,
         [&] { waitFor(10000, 1); }},
        {"a send waits 20 s for a status report that never comes", Fault::None, 1, send,
         [&] { waitFor(20000, 2); }},
        {"card removed while the storage selection waits", Fault::RemoveOnCommand, 1, read,
         [&] { waitFor(30000, 1); }},
        {"a read whose answer stops half-way through its text line", Fault::Silent, 1, read,
         [&] {
             ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 1, 5000));
             // Answers the storage selection, so the read command goes out as the second line.
             ASSERT_TRUE(card->SendRaw(cardsim::Port::Interface1, "\r\n+CPMS: 1,50,0,50\r\n\r\nOK\r\n"));
             ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 2, 5000)); // AT+CMGR=1
             ASSERT_TRUE(clock.WaitForDeadline(start + 30000));
             // The header arrives with only three of its five text bytes.
             ASSERT_TRUE(card->SendRaw(cardsim::Port::Interface1, readHeader + "Hel"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case with RemoveOnCommand leaves the card out, so the next case inserts it again.
        if (!card->IsInserted()) {
            ASSERT_TRUE(card->Insert());
        }
        card->SetFault(Fault::None);
        ASSERT_TRUE(card->SetSmsStatusReport(cardsim::SimCard::kNoStatusReport));
        MODULE_HANDLE m = Module_Create();
        ASSERT_EQ(Module_Start(m, port.c_str(), 115200), MODULE_OK);
        char version[32];
        ASSERT_EQ(Module_QueryVersion(m, version, sizeof version), MODULE_OK) << "the model family is known from here on";
        // Clears the received lines, so the counts used by drive start from this case's own
        // commands.
        card->ClearReceived();
        card->SetFault(c.fault);

        std::vector<std::future<int>> calls;
        for (int i = 0; i < c.callers; ++i) calls.push_back(std::async(std::launch::async, c.call, m));
        c.drive();
        // Counts the lines sent before the destroy, to check afterwards that nothing more goes
        // out.
        const size_t sentBefore = card->ReceivedCount(cardsim::Port::Interface1);
        EXPECT_EQ(Module_Destroy(m), MODULE_OK);
        // The call on the wire ends without an answer; one that had not
        // reached the module finds its handle gone.
        int unanswered = 0;
        for (auto &call : calls) {
            const int result = call.get();
            // A caller that had not reached the module when it was destroyed gets
            // MODULE_BAD_HANDLE instead of MODULE_NO_ANSWER.
            unanswered += result == MODULE_NO_ANSWER;
            EXPECT_TRUE(result == MODULE_NO_ANSWER || result == MODULE_BAD_HANDLE) << result;
        }
        EXPECT_GE(unanswered, 1);
        // The test clock never moved, so every call ended through the destroy and none through its
        // time-out.
        EXPECT_EQ(clock.NowMs(), start) << "no wait ran out its time";
        EXPECT_EQ(card->ReceivedCount(cardsim::Port::Interface1), sentBefore) << "nothing more went to the card";
        int signal;
        EXPECT_EQ(Module_QuerySignal(m, &signal), MODULE_BAD_HANDLE);
        // The destroyed handle is refused even for Start.
        EXPECT_EQ(Module_Start(m, port.c_str(), 115200), MODULE_BAD_HANDLE);
    }
}

TEST_F(Module, TheLogMasksPinsPuksAndPasswords)
{
    cardsim::RuimSecurity security;
    security.pin = "9173";
    security.puk = "86427531";
    security.pinRequest = true;
    ASSERT_TRUE(card->SetRuimSecurity(security));
    // Powered on again, the card wants its PIN.
    card->SetPower(false);
    // Cycles power so that the card asks for its PIN.
    card->SetPower(true);
    std::string path = dir + "/Applog.txt";
    EnableLog(1);
    SetLogFileName(path.c_str());
    EXPECT_EQ(Module_InputPin(h, "9173"), MODULE_OK);
    EXPECT_EQ(Module_ModifyPin(h, "9173", "5820"), MODULE_OK);
    EXPECT_EQ(Module_EnablePin(h, "5820", 0), MODULE_OK);
    // The PUK is refused because the PIN is not blocked, but the command is still logged.
    EXPECT_NE(Module_UnlockPuk(h, "86427531", "4444"), MODULE_OK); // not blocked: refused
    LogString("AT+ZPPPAUTH=\"card\",\"s3cret\"");
    EnableLog(0);

    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    const std::string log = content.str();
    // 13 bytes are "AT+CPIN=" (8), the four digits and the CR. The logged text shows "****" in
    // place of the digits.
    EXPECT_NE(log.find("SEND(13Bytes):AT+CPIN=****\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+CPWD=\"SC\",****,****\r \n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+CLCK=\"SC\",0,****\r \n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+CPIN=****,****\r \n"), std::string::npos) << log;
    EXPECT_NE(log.find("AT+ZPPPAUTH=\"card\",\"****\""), std::string::npos) << log;
    // None of the secrets appears anywhere in the log, masked lines included.
    for (const char *secret : {"9173", "5820", "86427531", "4444", "s3cret"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

TEST_F(Module, LogRecordsCommandsAndAnswerLines)
{
    std::string path = dir + "/Applog.txt";
    EnableLog(1);
    SetLogFileName(path.c_str());
    int signal = 0;
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);
    LogString("marker line");
    // A null string is accepted, and the asserts that follow expect no entry from it.
    LogString(nullptr);
    EnableLog(0);
    // Logging is off, so neither this line nor the next query's command reaches the file.
    LogString("not written");
    ASSERT_EQ(Module_QuerySignal(h, &signal), MODULE_OK);

    std::ifstream in(path);
    std::stringstream content;
    content << in.rdbuf();
    std::string log = content.str();
    // 8 bytes are the seven characters of "AT+CSQ?" and the CR.
    EXPECT_NE(log.find("SEND(8Bytes):AT+CSQ?\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" +CSQ: 20,99\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" marker line\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("not written"), std::string::npos);
    // Every line that starts a record carries the time as H:M:S and a space.
    std::istringstream lines(log);
    std::string line;
    int stamped = 0;
    // Counts lines that begin with H:M:S, a space and a word. The send, the answer and the marker
    // make at least three.
    while (std::getline(lines, line)) {
        int hh, mm, ss;
        char rest[8];
        if (std::sscanf(line.c_str(), "%d:%d:%d %7s", &hh, &mm, &ss, rest) == 4) ++stamped;
    }
    EXPECT_GE(stamped, 3);
}
