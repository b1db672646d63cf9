// Module_ExecuteCommand through libModemKit.so against the simulated card:
// the card's own settings commands, errors, answers cut to the buffer, and
// the arguments that are refused before anything is sent.
#include "ModemKit.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Command : public SimCardTest {
protected:
    // Each test drives a module created through the exported C functions and started on the
    // simulated port at 115200.
    void SetUp() override
    {
        SimCardTest::SetUp();
        h = Module_Create();
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    }
    void TearDown() override
    {
        // h stays null when Module_Create failed, so only a created module is destroyed, and its
        // Destroy must report MODULE_OK.
        if (h) {
            EXPECT_EQ(Module_Destroy(h), MODULE_OK);
        }
        SimCardTest::TearDown();
    }
    int Run(const char *command, const char *prefix, int timeoutMs = 1000)
    {
        // Passes the whole 64-byte answer buffer; tests that need other buffers call
        // Module_ExecuteCommand directly.
        return Module_ExecuteCommand(h, command, prefix, answer, sizeof answer, timeoutMs);
    }
    MODULE_HANDLE h = nullptr;
    // Starts as "unchanged" so a test sees whether a call wrote the buffer; the calls below leave
    // it empty when no line matched.
    char answer[64] = "unchanged";
};

} // namespace

TEST_F(Command, TheCardsSettingsAreAskedAndChanged)
{
    EXPECT_EQ(Run("AT+ZNETMODE?", "+ZNETMODE"), MODULE_OK);
    EXPECT_STREQ(answer, "+ZNETMODE: 2");
    // With no prefix, a null buffer of size 0 is accepted, and nothing of the answer is kept.
    EXPECT_EQ(Module_ExecuteCommand(h, "AT+ZNETMODE=1", nullptr, nullptr, 0, 1000), MODULE_OK);
    EXPECT_EQ(card->State().networkMode, 1);
    EXPECT_EQ(Run("AT+ZNETMODE?", "+ZNETMODE"), MODULE_OK);
    EXPECT_STREQ(answer, "+ZNETMODE: 1");
    // The card rejects mode 7 with ERROR, which comes back as MODULE_CARD_ERROR.
    EXPECT_EQ(Run("AT+ZNETMODE=7", nullptr), MODULE_CARD_ERROR);
    EXPECT_STREQ(answer, "") << "the buffer is cleared even when no line is asked for";

    card->SetAudioPath(1);
    EXPECT_EQ(Run("AT+ZAUDIO?", "+ZAUDIO"), MODULE_OK);
    EXPECT_STREQ(answer, "+ZAUDIO: 1");
    EXPECT_EQ(Run("AT+CSQ?", "+CSQ"), MODULE_OK) << "a prefix the engine knows itself";
    EXPECT_STREQ(answer, "+CSQ: 20,99");
    EXPECT_EQ(Run("AT", "+ZAUDIO"), MODULE_OK);
    EXPECT_STREQ(answer, "") << "no line with the prefix";
    // A +CPMS extended error 302 is returned as MODULE_EXTENDED_ERROR_BASE plus its number.
    EXPECT_EQ(Run("AT+CPMS=\"XX\"", "+CPMS"), MODULE_EXTENDED_ERROR_BASE + 302);
    EXPECT_STREQ(answer, "");

    char small[5];
    // The answer "+ZNETMODE: 1" does not fit five bytes, so four characters and the terminator are
    // kept.
    EXPECT_EQ(Module_ExecuteCommand(h, "AT+ZNETMODE?", "+ZNETMODE", small, sizeof small, 1000), MODULE_OK);
    EXPECT_STREQ(small, "+ZNE") << "cut to the buffer, terminated";

    // AT+ZNETMODE? was sent three times above, and each other command once.
    for (const char *line : {"AT+ZNETMODE?", "AT+ZNETMODE=1", "AT+ZNETMODE=7", "AT+ZAUDIO?", "AT+CPMS=\"XX\""})
        EXPECT_EQ(CountReceived(line), line == std::string("AT+ZNETMODE?") ? 3u : 1u) << line;
}

TEST_F(Command, SilentCardGivesNoAnswerAfterTheCallersTimeOut)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    card->SetFault(cardsim::Fault::Silent);
    int result = 0;
    // The only wait that runs out is the caller's 2500 ms, because the silent card gives no answer
    // to end it sooner.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Run("AT+ZAUDIO?", "+ZAUDIO", 2500); }), std::vector<uint64_t>{2500});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    EXPECT_STREQ(answer, "");
}

TEST_F(Command, ArgumentsThatCannotBeSentAreRefusedBeforeAnythingIsSent)
{
    ASSERT_TRUE(card->WaitReceived(cardsim::Port::Interface1, 1, 5000)); // ATE0 of the start
    // Lines are counted from here, and each refused call below must leave this count unchanged.
    const size_t before = card->ReceivedCount(cardsim::Port::Interface1);
    // 256 bytes of text are refused before sending; the channel's 256-byte limit counts the final
    // carriage return.
    const std::string tooLong(256, 'A');
    struct Case {
        const char *name;
        const char *command, *prefix;
        char *buffer;
        int size, timeoutMs, result;
    } cases[] = {
        {"null command", nullptr, "+ZAUDIO", answer, 64, 1000, MODULE_NULL_ARGUMENT},
        {"prefix without a buffer", "AT+ZAUDIO?", "+ZAUDIO", nullptr, 64, 1000, MODULE_NULL_ARGUMENT},
        {"empty command", "", nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"carriage return inside", "AT+ZNETMODE=0\rAT+ZNETMODE=1", nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"line feed inside", "AT\nAT", nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"final carriage return", "AT\r", nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"message terminator", "AT+CMGS=\"1\",1,0,0\rx\x1A", nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"256 bytes", tooLong.c_str(), nullptr, nullptr, 0, 1000, MODULE_BAD_ARGUMENT},
        {"empty prefix", "AT", "", answer, 64, 1000, MODULE_BAD_ARGUMENT},
        {"final result as prefix", "AT", "OK", answer, 64, 1000, MODULE_BAD_ARGUMENT},
        {"extended error as prefix", "AT", "+CME ERROR", answer, 64, 1000, MODULE_BAD_ARGUMENT},
        {"no room for the answer", "AT", "+ZAUDIO", answer, 0, 1000, MODULE_BAD_ARGUMENT},
        {"no time", "AT", nullptr, nullptr, 0, 0, MODULE_BAD_ARGUMENT},
    };
    // Each case is rejected with its own code: OK and +CME ERROR are refused as prefixes, a prefix
    // with a size-0 buffer is refused, and so is a timeout of 0.
    for (const auto &c : cases)
        EXPECT_EQ(Module_ExecuteCommand(h, c.command, c.prefix, c.buffer, c.size, c.timeoutMs), c.result) << c.name;
    // A null handle is checked too and reported as MODULE_BAD_HANDLE.
    EXPECT_EQ(Module_ExecuteCommand(nullptr, "AT", nullptr, nullptr, 0, 1000), MODULE_BAD_HANDLE);
    // A command after them goes out alone: nothing of theirs reached the card.
    EXPECT_EQ(Module_ExecuteCommand(h, "AT", nullptr, nullptr, 0, 1000), MODULE_OK);
    EXPECT_EQ(card->ReceivedCount(cardsim::Port::Interface1), before + 1);
    EXPECT_EQ(Received().back(), "AT");
}
