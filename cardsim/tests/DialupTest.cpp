// The modem port's data calls, seen from a raw client: the dial and the
// network's answers, the data phase in both directions (no AT answered,
// interface 1 still serving), the "+++" escape with its guard times, "ATO",
// "ATH", a link drop, an aborted dial, the credentials command, and the
// control commands of all of it.
#include "CardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cardsim::test {
namespace {

constexpr int kAnswerDelayMs = 20;
constexpr int kGuardMs = 50;

// The card's answer delay, guard time and data pacing run on a test clock
// that the tests move.
class DialupTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        ASSERT_TRUE(Card().SetDialTiming(kAnswerDelayMs, kGuardMs));
        ASSERT_TRUE(Card().SetDataRate(20000));
    }

    // The dial is under way; the network answers once its delay has passed.
    void AnswerDial()
    {
        ASSERT_TRUE(Card().WaitDataCall(DataCallState::Dialling, 3000));
        clock.Advance(kAnswerDelayMs);
    }

    // The guard time of silence, then "+++", then the card's own guard time
    // and its "OK".
    std::string Escape(RawClient &modem)
    {
        Card().SetDataRate(0); // nothing more to pace: the card's next time is its guard
        clock.Advance(kGuardMs);
        EXPECT_TRUE(modem.Write("+++"));
        const uint64_t sent = clock.NowMs();
        EXPECT_TRUE(clock.WaitForDeadline(sent + kGuardMs)) << "the card's silence after \"+++\"";
        clock.Advance(kGuardMs);
        std::string got = modem.ReadUntil("\r\nOK\r\n");
        EXPECT_TRUE(Card().WaitDataCall(DataCallState::Command, 2000));
        return got;
    }

    platform::TestClock clock;
    platform::ScopedClock scopedClock{clock};
};

TEST_F(DialupTest, DataCallCarriesBytesAndEscapesToCommandMode)
{
    auto modem = Open(Port::Modem);
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    const std::string connect = "ATD#777\r\r\nCONNECT 115200\r\n";
    std::string got = modem->ReadUntil("\r\nCONNECT 115200\r\n");
    EXPECT_EQ(got.substr(0, connect.size()), connect);
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Online, 1000));

    // The card sends at its rate, 400 bytes in a step of 20 ms (its first
    // bytes may have come with the CONNECT); the port no longer reads
    // commands.
    clock.Advance(20);
    std::string data = got.substr(std::min(got.size(), connect.size()));
    if (data.find('\xFF') == std::string::npos) data += modem->ReadUntil(std::string(1, '\xFF'), 3000);
    EXPECT_GE(data.size(), 256u);
    EXPECT_EQ(data.substr(0, 4), std::string("\0\1\2\3", 4));
    ASSERT_TRUE(modem->Write("AT\r"));
    ASSERT_TRUE(Card().WaitDataReceived(3, 3000));
    EXPECT_EQ(Card().ReceivedCount(Port::Modem), 1u);

    // Interface 1 keeps answering during the call (the Relayer's port).
    auto if1 = Open(Port::Interface1);
    EXPECT_EQ(if1->Command("AT+CSQ?"), "AT+CSQ?\r\r\n+CSQ: 20,99\r\n\r\nOK\r\n");

    // "+++" right after data is data; after a guard time it escapes.
    ASSERT_TRUE(modem->Write("x+++"));
    ASSERT_TRUE(Card().WaitDataReceived(7, 3000));
    EXPECT_EQ(Card().State().dataCall.state, DataCallState::Online);
    std::string escaped = Escape(*modem);
    EXPECT_EQ(escaped.substr(escaped.size() - 6), "\r\nOK\r\n");
    EXPECT_EQ(Card().State().dataCall.bytesReceived, 7u); // the escape is not counted

    EXPECT_EQ(modem->Command("AT"), "AT\r\r\nOK\r\n");
    ASSERT_TRUE(modem->Write("ATO\r"));
    EXPECT_EQ(modem->ReadUntil("CONNECT 115200\r\n").substr(0, 22), "ATO\r\r\nCONNECT 115200\r\n");
    EXPECT_EQ(Card().State().dataCall.state, DataCallState::Online);
    Escape(*modem);
    EXPECT_EQ(modem->Command("ATH"), "ATH\r\r\nOK\r\n");
    const DataCall call = Card().State().dataCall;
    EXPECT_EQ(call.state, DataCallState::Idle);
    EXPECT_GT(call.bytesSent, 0u);
    EXPECT_EQ(call.dialled, std::vector<std::string>{"#777"});
    EXPECT_EQ(modem->Command("AT+CEER"), "AT+CEER\r\r\n+CEER: Normal call clearing\r\n\r\nOK\r\n");
}

TEST_F(DialupTest, UnsolicitedLinesReachTheModemPortOnlyOutsideADataCall)
{
    ASSERT_TRUE(Card().SetDataRate(0)); // so that the port stays quiet in the data phase
    auto modem = Open(Port::Modem);
    auto if2 = Open(Port::Interface2);
    ASSERT_EQ(modem->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    EXPECT_EQ(modem->ReadUntil("\r\nCONNECT 115200\r\n"), "\r\nCONNECT 115200\r\n");
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Online, 1000));

    auto announce = [&](int index) {
        int filed = -1;
        EXPECT_TRUE(Card().InjectSms("MT", SmsMessage::FromUtf8("10086", "hi"), &filed));
        EXPECT_EQ(filed, index);
        const std::string line = "\r\n+CMTI: \"MT\"," + std::to_string(index) + "\r\n";
        EXPECT_EQ(if2->ReadUntil(line), line);
        return line;
    };
    announce(0);
    EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 2), ""); // online: data only
    EXPECT_EQ(Escape(*modem), "\r\nOK\r\n");
    announce(1);
    EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 2), ""); // escaped, but the call is still up
    EXPECT_EQ(modem->Command("ATH"), "\r\nOK\r\n");
    const std::string line = announce(2);
    EXPECT_EQ(modem->ReadUntil(line), line);
}

TEST_F(DialupTest, NetworkAnswersEndTheDial)
{
    struct Case {
        DialAnswer answer;
        const char *result;
        const char *cause;
    } cases[] = {
        {DialAnswer::Busy, "BUSY", "User busy"},
        {DialAnswer::NoDialtone, "NO DIALTONE", "No service"},
        {DialAnswer::NoCarrier, "NO CARRIER", "No carrier"},
        {DialAnswer::NoAnswer, "NO ANSWER", "No answer"},
        {DialAnswer::AuthFailure, "NO CARRIER", "PPP authentication failure"},
    };
    auto modem = Open(Port::Modem);
    ASSERT_EQ(modem->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    for (const Case &c : cases) {
        Card().SetDialAnswer(c.answer);
        ASSERT_TRUE(modem->Write("ATD#777\r"));
        AnswerDial();
        const std::string result = "\r\n" + std::string(c.result) + "\r\n";
        EXPECT_EQ(modem->ReadUntil(result), result) << c.result;
        EXPECT_EQ(Card().State().dataCall.state, DataCallState::Idle);
        EXPECT_EQ(modem->Command("AT+CEER"), "\r\n+CEER: " + std::string(c.cause) + "\r\n\r\nOK\r\n");
    }
    // Only the modem port makes data calls.
    auto if2 = Open(Port::Interface2);
    EXPECT_EQ(if2->Command("ATD#777"), "ATD#777\r\r\nERROR\r\n");
}

TEST_F(DialupTest, CredentialsDecideWhetherTheCallConnects)
{
    Card().SetDialCredentials("card", "p\"w,");
    auto modem = Open(Port::Modem);
    ASSERT_EQ(modem->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(modem->Command("AT+ZPPPAUTH=\"card\",\"wrong\""), "\r\nOK\r\n");
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    EXPECT_EQ(modem->ReadUntil("\r\nNO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(Card().State().dataCall.failure, "PPP authentication failure");

    // Quotes and commas arrive as \HH escapes.
    EXPECT_EQ(modem->Command("AT+ZPPPAUTH=\"card\",\"p\\22w,\""), "\r\nOK\r\n");
    EXPECT_EQ(modem->Command("AT+ZPPPAUTH=\"card\",\"bad\\2\""), "\r\nERROR\r\n");
    EXPECT_EQ(modem->Command("AT+ZPPPAUTH?"), "\r\n+ZPPPAUTH: \"card\"\r\n\r\nOK\r\n");
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    // The data phase may follow in the same read: only the start counts here.
    EXPECT_EQ(modem->ReadUntil("\r\nCONNECT 115200\r\n").substr(0, 18), "\r\nCONNECT 115200\r\n");
    // The record of lines keeps no password.
    for (const std::string &line : Card().Received(Port::Modem))
        EXPECT_EQ(line.find("wrong"), std::string::npos) << line;
    EXPECT_EQ(Card().Received(Port::Modem)[1], "AT+ZPPPAUTH=\"card\",<hidden>");
}

TEST_F(DialupTest, LinkDropAndAbortedDialGiveNoCarrier)
{
    auto modem = Open(Port::Modem);
    ASSERT_EQ(modem->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    modem->ReadUntil("CONNECT 115200\r\n");
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Online, 1000));
    EXPECT_EQ(Card().Control("dial drop"), "OK");
    EXPECT_NE(modem->ReadUntil("\r\nNO CARRIER\r\n").find("\r\nNO CARRIER\r\n"), std::string::npos);
    EXPECT_EQ(Card().Control("dial drop"), "ERROR no data call");
    EXPECT_EQ(modem->Command("AT"), "\r\nOK\r\n");
    EXPECT_EQ(Card().State().dataCall.drops, 1);
    EXPECT_EQ(Card().State().dataCall.failure, "Link lost");

    // Any character while the card dials aborts the dial.
    ASSERT_TRUE(Card().SetDialTiming(10000, kGuardMs));
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Dialling, 1000));
    ASSERT_TRUE(modem->Write("\r"));
    EXPECT_EQ(modem->ReadUntil("\r\nNO CARRIER\r\n"), "\r\nNO CARRIER\r\n");
    EXPECT_EQ(Card().State().dataCall.failure, "Call aborted");
    EXPECT_EQ(modem->Command("ATO"), "\r\nERROR\r\n"); // no call to return to
}

TEST_F(DialupTest, RemovalDropsTheCallWithoutAWord)
{
    auto modem = Open(Port::Modem);
    ASSERT_TRUE(modem->Write("ATD#777\r"));
    AnswerDial();
    modem->ReadUntil("CONNECT 115200\r\n");
    ASSERT_TRUE(Card().WaitDataCall(DataCallState::Online, 1000));
    Card().Remove();
    EXPECT_TRUE(modem->WaitHangup());
    EXPECT_EQ(Card().State().dataCall.state, DataCallState::Idle);
    EXPECT_EQ(Card().State().dataCall.drops, 0);
}

TEST(DialupControl, CommandsAndStatus)
{
    Options options;
    options.runDir = "/tmp/cardsim-dialup-control-test";
    SimCard card(options);
    EXPECT_EQ(card.Control("dial answer busy"), "OK");
    EXPECT_EQ(card.State().dataCall.answer, DialAnswer::Busy);
    EXPECT_EQ(card.Control("dial answer maybe"), "ERROR unknown answer");
    EXPECT_EQ(card.Control("dial delay 500"), "OK");
    EXPECT_EQ(card.Control("dial guard 0"), "ERROR out of range");
    EXPECT_EQ(card.Control("dial guard 300"), "OK");
    EXPECT_EQ(card.Control("dial rate 12000"), "OK");
    EXPECT_EQ(card.Control("dial rate x"), "ERROR not a number");
    EXPECT_EQ(card.Control("dial credentials user pass"), "OK");
    EXPECT_TRUE(card.State().dataCall.checkCredentials);
    EXPECT_EQ(card.Control("dial credentials any"), "OK");
    EXPECT_FALSE(card.State().dataCall.checkCredentials);
    EXPECT_EQ(card.Control("dial status"), "OK state=idle number=- sent=0 received=0 answer=busy rate=12000 "
                                           "delay=500 guard=300 calls=0 drops=0 user=- "
                                           "cause=No cause information available");
    EXPECT_EQ(card.Control("dial").rfind("ERROR usage: dial ", 0), 0u);
}

} // namespace
} // namespace cardsim::test
