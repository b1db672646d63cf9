// Character routing through the parser table, without threads or ports:
// bytes are fed straight to the table as the receive thread would.
#include "ATParserTable.h"
#include "RoutingFixture.h"
#include "DeviceCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

using namespace modemkit;

namespace {

class Routing : public RoutingTest {};

// Counts the entries under /proc/self/task, one per live thread of the process, so comparing two
// counts shows whether a thread was started and is still running between them.
size_t ThreadsOfThisProcess()
{
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator()));
}

// Records on which thread each notification was posted, delivering nothing.
class PostRecorder : public INotifySink {
public:
    // Keeps only the id of the posting thread and never clones or executes the prototype, so no
    // listener runs and the vector grows by one per post.
    void Post(const CNotifyCmdBase &) override { threads.push_back(std::this_thread::get_id()); }
    std::vector<std::thread::id> threads;
};

} // namespace

TEST(ParserTable, RunsNoThreadAndPostsUnsolicitedLinesToItsSinkOnTheFeedingThread)
{
    const size_t before = ThreadsOfThisProcess();
    CATParserTable table;
    EXPECT_EQ(ThreadsOfThisProcess(), before) << "a parser table starts no thread";

    // Three unsolicited lines (+CMTI, RING, +ZCEND), each framed by CR LF, so each full pass over
    // them should post exactly three times.
    const std::string lines = "\r\n+CMTI: \"MT\",3\r\n\r\nRING\r\n\r\n+ZCEND: 2\r\n";
    for (char c : lines) table.PutChar(c); // no sink: the events are dropped
    // Even with no sink the lines are consumed: the line buffer is empty once the last CR LF has
    // arrived.
    EXPECT_TRUE(table.LineBuffer().Empty());

    PostRecorder sink;
    table.SetNotifySink(&sink);
    for (char c : lines) table.PutChar(c);
    // All three posts came from this thread, inside PutChar, because the table has no thread of
    // its own to hand them to.
    EXPECT_EQ(sink.threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
    table.SetNotifySink(nullptr);
    // With the sink set back to null this third pass must add nothing, so the count stays at
    // three.
    for (char c : lines) table.PutChar(c);
    EXPECT_EQ(sink.threads.size(), 3u) << "a detached sink hears nothing more";
    EXPECT_EQ(ThreadsOfThisProcess(), before);
}

TEST_F(Routing, FinalResultCodes)
{
    // Extended errors give MODULE_EXTENDED_ERROR_BASE plus their number, e.g. +CME ERROR: 10 gives
    // the base plus 10; without a number, or with text such as SIM failure, the base alone.
    struct Case {
        const char *answer;
        int32_t result;
    } cases[] = {
        {"\r\nOK\r\n", MODULE_OK},
        {"\r\nERROR\r\n", MODULE_CARD_ERROR},
        {"\r\n+CME ERROR: 10\r\n", MODULE_EXTENDED_ERROR_BASE + 10},
        {"\r\n+CMS ERROR: 304\r\n", MODULE_EXTENDED_ERROR_BASE + 304},
        {"\r\n+CMS ERROR\r\n", MODULE_EXTENDED_ERROR_BASE},
        {"\r\n+CME ERROR: SIM failure\r\n", MODULE_EXTENDED_ERROR_BASE},
    };
    for (const auto &c : cases) {
        CRef<CATCmdBase> cmd = Attached(new CATCmdBase); // OK, ERROR and +CME ERROR
        // A bare command does not attach to the +CMS ERROR parser, so those cases attach it by
        // hand through Lookup before feeding.
        if (std::string(c.answer).find("+CMS") != std::string::npos)
            table.Lookup("+CMS ERROR")->Attach(cmd.Get());
        Feed(c.answer);
        EXPECT_TRUE(cmd->IsComplete(0)) << c.answer;
        EXPECT_EQ(cmd->Result(), c.result) << c.answer;
        EXPECT_TRUE(table.LineBuffer().Empty());
    }
}

TEST_F(Routing, InformationLineThenOk)
{
    auto cmd = Attached(new CATCmdQuerySignal);
    // The information line sets signal from its first field, 20, but only the later OK ends the
    // command.
    Feed("\r\n+CSQ: 20,99\r\n");
    EXPECT_EQ(cmd->signal, 20);
    EXPECT_FALSE(cmd->IsComplete(0)) << "the information line alone does not complete";
    Feed("\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
}

TEST_F(Routing, BaudAnswerCompletesOnItsOwnLine)
{
    auto cmd = Attached(new CATCmdQueryBaud);
    // Unlike +CSQ, the +IPR line itself completes the baud query with MODULE_OK, with no OK line
    // after it.
    Feed("\r\n+IPR: 115200\r\n");
    EXPECT_TRUE(cmd->IsComplete(0));
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    EXPECT_EQ(cmd->baud, 115200);
}

TEST_F(Routing, EchoAndUnregisteredLinesAreDropped)
{
    auto cmd = Attached(new CATCmdQuerySignal);
    // The echo ends in a bare CR, and +XYZ and ^BOOT have no registered parser; none of them
    // completes the command, and all of them leave the buffer empty.
    Feed("AT+CSQ?\r\r\n+XYZ: 1\r\n^BOOT:1,2\r\n");
    EXPECT_FALSE(cmd->IsComplete(0));
    EXPECT_TRUE(table.LineBuffer().Empty());
    Feed("\r\n+CSQ: 7,99\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->signal, 7);
    EXPECT_EQ(cmd->Result(), MODULE_OK);
}

TEST_F(Routing, ParserOfAnotherCommandClassIgnoresTheLine)
{
    // The version parser is attached to a signal query: it is not its class.
    auto cmd = Attached(new CATCmdQuerySignal);
    // The version parser ignores a command of another class, so signal stays 0 while OK still
    // completes the command.
    table.Lookup("S/W VER")->Attach(cmd.Get());
    Feed("\r\nS/W VER: KT640,x\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->Result(), MODULE_OK);
    EXPECT_EQ(cmd->signal, 0);
}

TEST_F(Routing, LinesWithoutAttachedCommandChangeNothing)
{
    // These lines reach parsers with nothing attached; the command attached later must see only
    // its own answer, 9 and not 5.
    Feed("\r\nOK\r\n\r\n+CSQ: 5,99\r\n\r\nERROR\r\n");
    EXPECT_TRUE(table.LineBuffer().Empty());
    auto cmd = Attached(new CATCmdQuerySignal);
    Feed("\r\n+CSQ: 9,99\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->signal, 9);
}

TEST_F(Routing, ParserStaysAttachedToTheLastCommandOnly)
{
    auto first = Attached(new CATCmdQuerySignal);
    auto second = Attached(new CATCmdQuerySignal);
    // A count of one means only this test still holds the first command, so attaching the second
    // released the parsers' references to the first.
    EXPECT_EQ(first->RefCount(), 1) << "parsers let the first command go when the second attached";
    Feed("\r\n+CSQ: 11,99\r\n\r\nOK\r\n");
    EXPECT_EQ(second->signal, 11);
    EXPECT_FALSE(first->IsComplete(0));
}

TEST_F(Routing, LineStartingWithAColonDoesNotSwallowTheNextAnswers)
{
    auto cmd = Attached(new CATCmdQuerySignal);
    // A line that starts with a colon must not leave the table stuck; the +CSQ and OK that follow
    // still reach the command.
    Feed("\r\n: stray\r\n\r\n+CSQ: 3,99\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->signal, 3);
    EXPECT_EQ(cmd->Result(), MODULE_OK);
}

TEST_F(Routing, OverLongLinesAreLostButRoutingRecovers)
{
    auto cmd = Attached(new CATCmdQuerySignal);
    Feed("\r\n" + std::string(600, 'x') + "\r\n");
    Feed(std::string(2000, '\xFF') + "\r\n");
    Feed("\r\n+CSQ: " + std::string(700, '1') + "\r\n"); // an information line too long for the buffer
    // The three long lines before this are lost; the check is that a normal answer after them
    // still sets signal 14 and completes.
    Feed("\r\n+CSQ: 14,99\r\n\r\nOK\r\n");
    EXPECT_EQ(cmd->signal, 14);
    EXPECT_EQ(cmd->Result(), MODULE_OK);
}

TEST_F(Routing, ClockAnswerAndItsYearRules)
{
    struct Case {
        const char *field;
        int year, month, day, hour, minute, second;
    } cases[] = {
        {"\"70/01/02,03:04:05\"", 2070, 1, 2, 3, 4, 5},
        {"\"71/12/31,23:59:59\"", 1971, 12, 31, 23, 59, 59},
        {"\"2007/05/14,10:20:30\"", 2007, 5, 14, 10, 20, 30},
        {"\"99/06/01,00:00:00\"", 1999, 6, 1, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        auto cmd = Attached(new CATCmdQueryClock);
        Feed(std::string("\r\n+CCLK: ") + c.field + "\r\n\r\nOK\r\n");
        EXPECT_EQ(cmd->Result(), MODULE_OK);
        EXPECT_EQ(cmd->year, c.year) << c.field;
        EXPECT_EQ(cmd->month, c.month) << c.field;
        EXPECT_EQ(cmd->day, c.day) << c.field;
        EXPECT_EQ(cmd->hour, c.hour) << c.field;
        EXPECT_EQ(cmd->minute, c.minute) << c.field;
        EXPECT_EQ(cmd->second, c.second) << c.field;
    }
}

TEST_F(Routing, ParserKeysAreRegisteredInOrder)
{
    std::vector<std::string> keys;
    // Parsers() yields the registration order; the expected list pins it, so adding or moving a
    // parser changes this test.
    for (const auto &parser : table.Parsers()) keys.push_back(parser->Key());
    std::vector<std::string> expected = {
        "+CMS ERROR", "+CME ERROR", "ERROR", "OK",    "+CSQ",  "+IPR",  "+CCLK", "+CPMS", "S/W VER", "+VGR",
        "+VGT",       "+CMGR",      "+CMT",  "+CDS",  "+CPBU", "+CPBR", "+ZDPB", "+CPIN", "+CLCK",   "+CPINC",
        "+CMTI",      "+ZMGF",      "+ZCORG", "+ZCCNT", "+CLIP", "RING", "+ZCEND", "+ZFLSH", "+CCWA"};
    EXPECT_EQ(keys, expected);
    // "+RING" and "RING" resolve to the same parser object, which the 29-key list shows only once,
    // as RING.
    EXPECT_EQ(table.Lookup("+RING"), table.Lookup("RING")) << "the ring parser has two keys";
    EXPECT_EQ(table.Lookup("+csq"), nullptr) << "keys are case-sensitive";
}

TEST(ModelFamily, FromFirmwareVersion)
{
    struct Case {
        const char *version;
        int family;
    } cases[] = {{"KV210+_V2.1", 1}, {"KV210_B01", 1}, {"XKT601A", 1}, {"KT650", 1},      {"KT640_V1.0.3", 2},
                 {"KT440", 2},       {"KT140", 2},     {"KT601", 0},   {"", 0},           {"kv210", 0}};
    for (const auto &c : cases) EXPECT_EQ(ModelFamilyOf(c.version), c.family) << c.version;
}
