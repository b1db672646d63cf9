// How a port reads the bytes that follow a payload command's line (message
// texts and phonebook names) and the spaces some commands leave behind,
// checked without any port.
#include "AtSession.h"

#include <gtest/gtest.h>

#include <random>

using namespace cardsim;
using namespace std::string_literals;

namespace {

// One input as the session hands it out: the command line, whether payload bytes followed it,
// those bytes, and whether they ran over the limit.
struct Taken {
    std::string line;
    bool hasPayload;
    std::string payload;
    bool overflow;
    // The defaulted comparison lets EXPECT_EQ compare whole vectors of inputs.
    bool operator==(const Taken &) const = default;
};

// Lets gtest show a mismatching input, with the payload bytes escaped by PrintToString.
std::ostream &operator<<(std::ostream &out, const Taken &t)
{
    return out << "{" << t.line << " payload=" << t.hasPayload << ":" << testing::PrintToString(t.payload)
               << " overflow=" << t.overflow << "}";
}

// Pushes the pieces one after another and executes every input as it is
// taken out, as the card does, so that "AT+ZMSGL" rules the next payload.
std::vector<Taken> Feed(AtSession &session, CardState &card, const std::vector<std::string> &pieces)
{
    std::vector<Taken> taken;
    for (const std::string &piece : pieces) {
        // A piece may complete no input, one or several; Next returns false once no complete input
        // is left in the buffer.
        session.Push(piece);
        SessionInput input;
        while (session.Next(input)) {
            taken.push_back({input.line, input.hasPayload, input.payload, input.payloadOverflow});
            // Runs before the next Next, because an AT+ZMSGL executed here changes how the
            // following payload ends.
            session.Execute(input, card, 0);
        }
    }
    return taken;
}

Taken Line(const std::string &line)
{
    return {line, false, "", false};
}
Taken WithPayload(const std::string &line, const std::string &payload)
{
    return {line, true, payload, false};
}

TEST(SessionPayload, TerminatorsDependOnTheCommandAndTheEncoding)
{
    struct Case {
        const char *name;
        std::vector<std::string> pieces;
        std::vector<Taken> taken;
    };
    const std::string ucs2Prefix = "AT+ZMSGL=0,4\r";
    // With a length (the field after the number) the payload takes that many bytes and keeps a
    // 0x1A inside them, although a length too short still runs on to the next 0x1A ("abc" for 2);
    // without a length the first 0x1A ends it.
    const Case cases[] = {
        {"8-bit text with length",
         {"AT+CMGS=\"10086\",5,0,1\rHello\x1A"
          "AT\r"},
         {WithPayload("AT+CMGS=\"10086\",5,0,1", "Hello"), Line("AT")}},
        {"8-bit text without length",
         {"AT+CMGS=\"10086\",,0,1\rHi there\x1A"},
         {WithPayload("AT+CMGS=\"10086\",,0,1", "Hi there")}},
        {"the length lets a 0x1A through",
         {"AT+CMGS=\"1\",3,0,0\ra\x1A"
          "b\x1A"},
         {WithPayload("AT+CMGS=\"1\",3,0,0", "a\x1A"
                                             "b")}},
        {"a wrong length ends at the next terminator",
         {"AT+CMGS=\"1\",2,0,0\rabc\x1A"},
         {WithPayload("AT+CMGS=\"1\",2,0,0", "abc")}},
        {"UCS-2 with length",
         {ucs2Prefix + "AT+CMGS=\"1\",4,0,0\r\x4E\x00\x1A\x2B\x00\x1A"s},
         {Line("AT+ZMSGL=0,4"), WithPayload("AT+CMGS=\"1\",4,0,0", "\x4E\x00\x1A\x2B"s)}},
        {"UCS-2 without length ends only at an even offset",
         {ucs2Prefix + "AT+CMGS=\"1\",,0,0\r\x4E\x00\x1A\x2B\x00\x1A"s},
         {Line("AT+ZMSGL=0,4"), WithPayload("AT+CMGS=\"1\",,0,0", "\x4E\x00\x1A\x2B"s)}},
        {"payload in pieces",
         {"AT+CMGS=\"1\",,0,0\rab", "c",
          "\x1A"
          "AT",
          "\r"},
         {WithPayload("AT+CMGS=\"1\",,0,0", "abc"), Line("AT")}},
        {"8-bit phonebook name",
         {"AT+CPBW=3,\"110\",145,\rBob\x00\x1A"s},
         {WithPayload("AT+CPBW=3,\"110\",145,", "Bob")}},
        {"UCS-2 phonebook name",
         {"AT+CPBW=3,\"110\",145,\r\x80\x4E\x00\x1A\x2B\x00\x1A"s},
         {WithPayload("AT+CPBW=3,\"110\",145,", "\x80\x4E\x00\x1A\x2B"s)}},
        {"empty phonebook name", {"AT+CPBW=3,\"\",145,\r\x00\x1A"s}, {WithPayload("AT+CPBW=3,\"\",145,", "")}},
        {"quoted phonebook name has no payload",
         {"AT+CPBW=3,\"110\",129,\"Bob\"\rAT\r"},
         {Line("AT+CPBW=3,\"110\",129,\"Bob\""), Line("AT")}},
        {"other forms have no payload", {"AT+CMGS=?\rAT+CSQ?;+CMGS\r"}, {Line("AT+CMGS=?"), Line("AT+CSQ?;+CMGS")}},
        {"spaces before a command are dropped",
         {"AT+CPIN=12345678,4321\r AT+CPINC?\r \r  \r"},
         {Line("AT+CPIN=12345678,4321"), Line("AT+CPINC?")}},
    };
    // A fresh session and card per case, so an encoding set by AT+ZMSGL in one case cannot reach
    // the next.
    for (const auto &c : cases) {
        AtSession session;
        CardState card;
        EXPECT_EQ(Feed(session, card, c.pieces), c.taken) << c.name;
    }
}

TEST(SessionPayload, AnOverlongPayloadIsAnsweredWithErrorAndCommandsFollow)
{
    AtSession session;
    CardState card;
    // The payload holds one byte more than kMaxPayload and no 0x1A; it is flagged as overflow,
    // answered with ERROR and not stored, and the following "AT" still comes out as its own line
    // with nothing after it.
    std::string bytes = "AT+CMGS=\"1\",,0,0\r" + std::string(AtSession::kMaxPayload + 1, 'x') + "\rAT\r";
    session.Push(bytes);
    SessionInput input;
    ASSERT_TRUE(session.Next(input));
    EXPECT_TRUE(input.payloadOverflow);
    EXPECT_EQ(session.Execute(input, card, 0).answer, "\r\nERROR\r\n");
    EXPECT_TRUE(card.sms.sent.empty());
    ASSERT_TRUE(session.Next(input));
    EXPECT_EQ(input.line, "AT");
    EXPECT_FALSE(session.Next(input));
}

// Random mixtures of command fragments, terminators and binary bytes: every
// input gets an answer with a final result, and the port still answers
// afterwards. Seeded, so a failure repeats.
TEST(SessionPayload, FragmentSoupNeverBreaksThePort)
{
    // Fragments include half commands, NUL, 0x1A, high bytes, spaces, quotes and out-of-range
    // numbers, so joined at random they cut commands and payloads at arbitrary points.
    const std::vector<std::string> fragments = {
        "AT+CMGS=\"1\",",
        "3",
        ",0,0\r",
        ",,1,-1\r",
        "\x1A",
        "\0"s,
        "\x80",
        "\xFF",
        "AT+CPBW=",
        "1,\"2\",145,\r",
        ",\"\",145,\r",
        "AT+ZMSGL=0,4\r",
        "AT+ZMSGL=7,0\r",
        "AT+CPIN=",
        "1234",
        ",",
        "\r",
        "\r ",
        " ",
        "\"",
        "ATD112;\r",
        "ATA\r",
        "ATH\r",
        "AT+CMGR=",
        "AT+CMGD=",
        "AT+CPMS=\"MT\"\r",
        "AT+CPMS=\"VM\"\r",
        "AT+CPBR=1,250\r",
        "AT+CPBS=\"EN\"\r",
        "AT+CLCK=\"SC\",",
        "AT+CPWD=\"AB\",",
        "AT+VTS=",
        "AT+ZFLSH=",
        "AT+ZTONE=1,1,",
        "99999999999",
        "-1",
        "AT+CPINC?\r",
        "AT+VGR=",
        ";",
        "\n",
    };
    // The fixed seed 11 repeats the same soup on every run.
    std::mt19937 rng(11);
    AtSession session;
    CardState card;
    // A locked R-UIM and a stored message at index 0 give the PIN, read and delete fragments
    // something to act on.
    card.ruim = RuimState::Locked;
    ASSERT_TRUE(card.sms.storages["MT"].messages.emplace(0, SmsMessage::FromUtf8("1", "x")).second);
    int payloads = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string piece;
        // rng() % 6 gives n from 0 to 5 and the loop runs n + 1 times, so each round joins one to
        // six fragments.
        for (int n = static_cast<int>(rng() % 6); n >= 0; --n)
            piece += fragments[rng() % fragments.size()];
        session.Push(piece);
        SessionInput input;
        while (session.Next(input)) {
            payloads += input.hasPayload;
            std::string answer = session.Execute(input, card, 0).answer;
            ASSERT_TRUE(answer.ends_with("\r\n")) << testing::PrintToString(input.line);
            // A final result means OK or ERROR at the end, or a +CME or +CMS error anywhere in the
            // answer.
            const bool final = answer.ends_with("\r\nOK\r\n") || answer.ends_with("\r\nERROR\r\n") ||
                               answer.find("\r\n+CME ERROR: ") != std::string::npos ||
                               answer.find("\r\n+CMS ERROR: ") != std::string::npos;
            ASSERT_TRUE(final) << testing::PrintToString(input.line) << " -> " << testing::PrintToString(answer);
        }
    }
    EXPECT_GT(payloads, 20); // the soup does reach the payload paths
    // Reset drops whatever half-taken input the soup left behind, so the plain AT afterwards must
    // get OK.
    session.Reset();
    session.Push("AT\r");
    SessionInput input;
    ASSERT_TRUE(session.Next(input));
    EXPECT_EQ(session.Execute(input, card, 0).answer, "\r\nOK\r\n");
}

TEST(SessionPayload, ResetLeavesPayloadMode)
{
    AtSession session;
    CardState card;
    // "half" has no terminator, so the session is still collecting payload and hands out nothing;
    // after Reset the same session reads "AT\r" as a command, not as text.
    EXPECT_TRUE(Feed(session, card, {"AT+CMGS=\"1\",,0,0\rhalf"}).empty());
    session.Reset();
    EXPECT_EQ(Feed(session, card, {"AT\r"}), std::vector<Taken>{Line("AT")});
}

} // namespace
