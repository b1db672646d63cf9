// The card's command-line parsing, line assembly and answer framing, and the
// junk generators, checked without any port.
#include "AtSession.h"
#include "Junk.h"

#include <gtest/gtest.h>

using namespace cardsim;

namespace {

// The command lines the bytes complete (nothing is executed in between).
std::vector<std::string> Feed(AtSession &session, std::string_view bytes)
{
    // The bytes are buffered in the session, and only complete lines are drained, so an unfinished
    // line waits for the next Feed.
    session.Push(bytes);
    std::vector<std::string> lines;
    SessionInput input;
    while (session.Next(input))
        lines.push_back(input.line);
    return lines;
}

// A failing line is expected to leave the command list empty.
struct ParseCase {
    const char *line;
    bool ok;
    std::vector<AtCommand> commands;
};

TEST(ParseCommandLine, SplitsBasicAndExtendedCommands)
{
    // ';' and the end of a bare command both split commands, but a '?' must be followed by ';' or
    // the end (AT+CSQ?E0 fails); quotes keep ';' and ',' inside an argument; names are expected in
    // upper case.
    const ParseCase cases[] = {
        {"AT", true, {}},
        {"at", true, {}},
        {"ATE0", true, {{"E", AtForm::Action, "0"}}},
        {"ate1", true, {{"E", AtForm::Action, "1"}}},
        {"ATE", true, {{"E", AtForm::Action, ""}}},
        {"ATI3", true, {{"I", AtForm::Action, "3"}}},
        {"ATE0I3", true, {{"E", AtForm::Action, "0"}, {"I", AtForm::Action, "3"}}},
        {"ATE0;I3", true, {{"E", AtForm::Action, "0"}, {"I", AtForm::Action, "3"}}},
        {"AT&F", true, {{"&F", AtForm::Action, ""}}},
        {"ATS0=1", true, {{"S0", AtForm::Set, "1"}}},
        {"ATS7?", true, {{"S7", AtForm::Read, ""}}},
        {"ATD*228;", true, {{"D", AtForm::Action, "*228;"}}},
        {"AT+CSQ?", true, {{"+CSQ", AtForm::Read, ""}}},
        {"at+csq?", true, {{"+CSQ", AtForm::Read, ""}}},
        {"AT+CSQ", true, {{"+CSQ", AtForm::Action, ""}}},
        {"AT+ZDPB=?", true, {{"+ZDPB", AtForm::Test, ""}}},
        {"AT+IPR=115200", true, {{"+IPR", AtForm::Set, "115200"}}},
        {"AT+CPBW=1,\"13912345678\",129,\"a;b\"", true, {{"+CPBW", AtForm::Set, "1,\"13912345678\",129,\"a;b\""}}},
        {"AT+CSQ?;+CPIN?", true, {{"+CSQ", AtForm::Read, ""}, {"+CPIN", AtForm::Read, ""}}},
        {"AT+CSQ?;E0", true, {{"+CSQ", AtForm::Read, ""}, {"E", AtForm::Action, "0"}}},
        {"AT^BOOT?", true, {{"^BOOT", AtForm::Read, ""}}},
        {"AT+ZPWROFF", true, {{"+ZPWROFF", AtForm::Action, ""}}},
        {"", false, {}},
        {"hello", false, {}},
        {"A", false, {}},
        {"AT+", false, {}},
        {"AT+CSQ?E0", false, {}},
        {"AT+X=\"open", false, {}},
        {"AT1", false, {}},
        {"ATS=1", false, {}},
    };
    for (const auto &c : cases) {
        std::vector<AtCommand> commands;
        // The command list is compared even on failure, so a parse that fails partway must not
        // leave commands behind.
        EXPECT_EQ(ParseCommandLine(c.line, commands), c.ok) << c.line;
        EXPECT_EQ(commands, c.commands) << c.line;
    }
}

TEST(SplitArgs, CommasInsideQuotesStay)
{
    // Spaces around arguments are dropped, quotes are kept, an empty middle argument stays, and a
    // line of only spaces gives none.
    EXPECT_EQ(SplitArgs("1, \"a,b\" ,3"), (std::vector<std::string>{"1", "\"a,b\"", "3"}));
    EXPECT_EQ(SplitArgs("1,,3"), (std::vector<std::string>{"1", "", "3"}));
    EXPECT_TRUE(SplitArgs("  ").empty());
}

TEST(AtSession, FeedAssemblesLinesAcrossChunksAndIgnoresLineFeeds)
{
    AtSession session;
    // Without a '\r' nothing is complete yet.
    EXPECT_TRUE(Feed(session, "AT+C").empty());
    // '\r' ends a line, '\n' is skipped, empty lines give nothing, and the trailing "AT" stays
    // pending.
    EXPECT_EQ(Feed(session, "SQ?\r\n\r\rATE0\rAT"), (std::vector<std::string>{"AT+CSQ?", "ATE0"}));
    EXPECT_EQ(Feed(session, "\n\r"), (std::vector<std::string>{"AT"}));
}

TEST(AtSession, BytesBeforeThePrefixAreIgnored)
{
    AtSession session;
    // The fill of a data phase that has just ended, then a dialer's "AT";
    // noise before a lower-case prefix; a line without a prefix stays whole.
    EXPECT_EQ(Feed(session, "~~AT\r\x7e\x7e at+csq?\rhello\r"),
              (std::vector<std::string>{"AT", "at+csq?", "hello"}));
}

TEST(AtSession, ChainedCommandsAnswerOnceAndStopAtTheFirstError)
{
    AtSession session;
    CardState card;
    // Echo is on by default, so the line comes back followed by '\r'; both commands' answers come
    // before a single OK.
    auto reply = session.Execute("AT+CSQ?;+CPIN?", card, 0);
    EXPECT_EQ(reply.echo, "AT+CSQ?;+CPIN?\r");
    EXPECT_EQ(reply.answer, "\r\n+CSQ: 20,99\r\n\r\n+CPIN: READY\r\n\r\nOK\r\n");

    // E0 runs, then the unknown command stops the line, so +CSQ? never runs and its answer is left
    // out.
    reply = session.Execute("ATE0;+NOPE;+CSQ?", card, 0);
    EXPECT_EQ(reply.answer, "\r\nERROR\r\n");
    EXPECT_FALSE(session.Echo()); // E0 ran before the unknown command stopped the line
}

TEST(AtSession, OverlongLineIsAnsweredWithError)
{
    AtSession session;
    CardState card;
    // One character over kMaxLine counting the prefix; the line is still delivered whole, and
    // Execute refuses it.
    std::string line = "AT+CSQ?" + std::string(AtSession::kMaxLine, ' ');
    auto lines = Feed(session, line + "\r");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(session.Execute(lines[0], card, 0).answer, "\r\nERROR\r\n");
    // The session is usable afterwards.
    EXPECT_EQ(Feed(session, "AT\r"), std::vector<std::string>{"AT"});
}

TEST(AtSession, FinalResultFraming)
{
    EXPECT_EQ(FrameFinal(Ok()), "\r\nOK\r\n");
    EXPECT_EQ(FrameFinal(Error()), "\r\nERROR\r\n");
    EXPECT_EQ(FrameFinal(CmeError(10)), "\r\n+CME ERROR: 10\r\n");
}

// The keyword a line-oriented reader would route the line by: from the first
// '+' (else the first non-space) to the first ':' (else the end), with zero
// bytes dropped.
std::vector<std::string> LineKeys(const std::string &burst)
{
    std::vector<std::string> keys;
    std::string line;
    // The extra '\r' ends a last line that has no terminator.
    for (char c : burst + "\r") {
        if (c == '\0') continue;
        if (c != '\r' && c != '\n') {
            line += c;
            continue;
        }
        size_t start = line.find('+');
        if (start == std::string::npos) start = line.find_first_not_of(' ');
        if (start != std::string::npos) {
            // With no ':' the find gives npos, and the length npos - start takes the line to its
            // end.
            std::string key = line.substr(start, line.find(':', start) - start);
            // Trailing spaces are trimmed from the key.
            keys.push_back(key.substr(0, key.find_last_not_of(' ') + 1));
        }
        line.clear();
    }
    return keys;
}

TEST(Junk, GarbageEndsEveryBurstAndCoversEveryKind)
{
    // The fixed seed makes the 200 bursts the same on every run, so each "saw" flag below is
    // reached the same way every time.
    std::mt19937 rng(7);
    bool sawFF = false, sawLong = false, sawNoColonLine = false, sawLoneCr = false, sawBinary = false;
    for (int i = 0; i < 200; ++i) {
        std::string burst = MakeGarbage(rng);
        ASSERT_GE(burst.size(), 2u);
        EXPECT_EQ(burst.substr(burst.size() - 2), "\r\n");
        // No line a reader could take for a result or an event.
        EXPECT_EQ(burst.find('+'), std::string::npos);
        for (const std::string &key : LineKeys(burst))
            for (const char *word : {"OK", "ERROR", "RING", "CONNECT", "NO CARRIER", "BUSY", "S/W VER"})
                EXPECT_NE(key, word);
        if (burst.find("\xFF\xFF\xFF\xFF") != std::string::npos) sawFF = true;
        if (burst.size() > 600) sawLong = true;
        if (burst.rfind("\r\n", 0) == 0 && burst.size() < 40 && burst.find(':') == std::string::npos)
            sawNoColonLine = true;
        size_t cr = burst.find('\r');
        if (cr != std::string::npos && cr + 1 < burst.size() && burst[cr + 1] != '\n') sawLoneCr = true;
        // A first byte of 0x80 or above, other than the 0xFF fill counted separately.
        if (static_cast<unsigned char>(burst[0]) >= 0x80 && burst[0] != '\xFF') sawBinary = true;
    }
    EXPECT_TRUE(sawFF);
    EXPECT_TRUE(sawLong);
    EXPECT_TRUE(sawNoColonLine);
    EXPECT_TRUE(sawLoneCr);
    EXPECT_TRUE(sawBinary);
}

TEST(Junk, NoiseIsFramedLinesWithAColon)
{
    // Each burst must open and close with "\r\n", carry at least one ':', and have no line keyed
    // as a final result.
    std::mt19937 rng(3);
    for (int i = 0; i < 50; ++i) {
        std::string burst = MakeNoise(rng);
        ASSERT_EQ(burst.rfind("\r\n", 0), 0u);
        EXPECT_EQ(burst.substr(burst.size() - 2), "\r\n");
        for (const std::string &key : LineKeys(burst)) {
            EXPECT_NE(key, "OK");
            EXPECT_NE(key, "ERROR");
        }
        EXPECT_NE(burst.find(':'), std::string::npos);
    }
}

} // namespace
