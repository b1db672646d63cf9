// A caller's own command line (Module_ExecuteCommand) at the parser table:
// which line becomes its answer, and which texts may be sent at all.
#include "GenericCommand.h"
#include "ATParserTable.h"
#include "ActiveParsers.h"
#include "DeviceCommands.h"
#include "RoutingFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

using namespace modemkit;

namespace {

// Adds nothing to RoutingTest; it only gives these tests their own suite name.
class GenericRouting : public RoutingTest {};

std::string AnswerOf(CATCmdGeneric &command)
{
    // The answer is read under the command's own field lock and returned as a copy made while the
    // lock is held.
    std::lock_guard<std::mutex> guard(command.FieldLock());
    return command.answer;
}

// Notes new-message indications, to see that they still reach the listener.
class MessageListener : public IModuleListener {
public:
    // Only a new-message indication is recorded; every other event is ignored.
    void OnSMSNew(int, const char *) override { newMessage.Set(); }
    void OnSMSFull() override {}
    void OnCallOriginating(const char *) override {}
    void OnCallConnect(int) override {}
    void OnCallComming(const char *) override {}
    void OnCallRing() override {}
    void OnCallEnd(int) override {}
    void OnCallText(const char *) override {}
    void OnFlash() override {}
    void OnCallWaiting(const char *) override {}
    platform::Event newMessage{true, false};
};

} // namespace

TEST_F(GenericRouting, TheFirstLineWithThePrefixIsTheAnswer)
{
    // The answer is the first line whose whole key equals the prefix; an echoed command line,
    // bytes before the key, a second matching line and a longer key such as +ZAUDIOX are not
    // taken, even for +CSQ, which has its own parser; error results leave the answer empty.
    struct Case {
        const char *name, *prefix, *bytes, *answer;
        int32_t result;
    } cases[] = {
        {"setting query", "+ZAUDIO", "AT+ZAUDIO?\r\r\n+ZAUDIO: 2\r\n\r\nOK\r\n", "+ZAUDIO: 2", MODULE_OK},
        {"a key that has a parser of its own", "+CSQ", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n", "+CSQ: 20,99", MODULE_OK},
        {"a line without a colon", "Manufacturer", "\r\nManufacturer\r\n\r\nOK\r\n", "Manufacturer", MODULE_OK},
        {"bytes before the key", "+ZNETMODE", "\r\nxy+ZNETMODE: 1\r\n\r\nOK\r\n", "+ZNETMODE: 1", MODULE_OK},
        {"two lines with the prefix", "+CPBR",
         "\r\n+CPBR: 1,\"1\",129,\"a\"\r\n\r\n+CPBR: 2,\"2\",129,\"b\"\r\n\r\nOK\r\n", "+CPBR: 1,\"1\",129,\"a\"",
         MODULE_OK},
        {"a longer key that starts with the prefix", "+ZAUDIO", "\r\n+ZAUDIOX: 1\r\n\r\nOK\r\n", "", MODULE_OK},
        {"no such line", "+ZAUDIO", "\r\nOK\r\n", "", MODULE_OK},
        {"card error", "+ZAUDIO", "\r\nERROR\r\n", "", MODULE_CARD_ERROR},
        {"message error", "+CPMS", "\r\n+CMS ERROR: 302\r\n", "", MODULE_EXTENDED_ERROR_BASE + 302},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto cmd = Attached(new CATCmdGeneric("AT", c.prefix));
        Feed(c.bytes);
        EXPECT_TRUE(cmd->IsComplete(0));
        EXPECT_EQ(cmd->Result(), c.result);
        EXPECT_EQ(AnswerOf(*cmd), c.answer);
        // After each answer no partial line stays in the table's buffer.
        EXPECT_TRUE(table.LineBuffer().Empty());
    }
}

TEST_F(GenericRouting, OtherParsersKeepTheirLines)
{
    MessageListener listener;
    table.SetListener(&listener);
    auto cmd = Attached(new CATCmdGeneric("AT+ZAUDIO?", "+ZAUDIO"));
    // The +CMTI line before the answer goes to the listener, not to the command.
    Feed("\r\n+CMTI: \"MT\",3\r\n\r\n+ZAUDIO: 1\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    EXPECT_EQ(AnswerOf(*cmd), "+ZAUDIO: 1");

    // Once the command is complete its prefix is nobody's: the line is dropped.
    Feed("\r\n+ZAUDIO: 2\r\n");
    EXPECT_EQ(AnswerOf(*cmd), "+ZAUDIO: 1");
    EXPECT_TRUE(table.LineBuffer().Empty());

    // A command of another kind gets its information line from its own parser.
    auto signal = Attached(new CATCmdQuerySignal);
    Feed("\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
    EXPECT_EQ(signal->signal, 17);
    EXPECT_EQ(signal->Result(), MODULE_OK);

    // A command whose caller stopped waiting takes no line either.
    auto late = Attached(new CATCmdGeneric("AT+ZAUDIO?", "+ZAUDIO"));
    // A zero wait returns MODULE_NO_ANSWER at once, and after that the command takes no more
    // lines.
    EXPECT_EQ(late->WaitResult(0), MODULE_NO_ANSWER);
    Feed("\r\n+ZAUDIO: 2\r\n");
    EXPECT_EQ(AnswerOf(*late), "");

    EXPECT_EQ(platform::WaitForObject(listener.newMessage, 5000), platform::kWaitObject0)
        << "the indication that came while the command waited reached the listener";
}

TEST(GenericCommandText, OneLineOnlyAndNeverAFinalResultAsPrefix)
{
    struct Case {
        std::string line;
        bool ok;
    } lines[] = {
        {"AT+ZNETMODE?", true},
        {"AT+ZNETMODE=1", true},
        {"ATI3", true},
        {"", false},
        {"AT\r", false},
        {"AT\nAT+CSQ?", false},
        {"AT+CMGS=\"1\"\x1A", false},
        {std::string("AT\0X", 4), false},
        {std::string(255, 'A'), true},
        {std::string(256, 'A'), false},
        {"AT+CPBW=1,\"\xC4\xE3\"", true},
    };
    // A line must be non-empty, at most 255 bytes long, and free of CR, LF, 0x1A and zero bytes;
    // bytes from 0x80 up are allowed.
    for (const auto &c : lines)
        EXPECT_EQ(IsOneCommandLine(c.line), c.ok) << c.line.size() << " bytes: " << c.line;
    // Only exact final result keys count: a trailing space or the shorter +CME does not match.
    for (const char *key : {"OK", "ERROR", "+CME ERROR", "+CMS ERROR"})
        EXPECT_TRUE(IsFinalResultKey(key)) << key;
    for (const char *key : {"+ZAUDIO", "OK ", "+CME", "RING", ""})
        EXPECT_FALSE(IsFinalResultKey(key)) << key;
}
