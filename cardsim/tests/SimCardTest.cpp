// The card over its real pseudo-terminals: links, echo, the exact bytes of
// every answer, state changes, power-off, observation and several clients.
#include "CardFixture.h"

#include <ctime>
#include <filesystem>
#include <thread>

using namespace cardsim;
using namespace cardsim::test;
namespace fs = std::filesystem;

namespace {

TEST_F(CardTest, PortsAreStableLinksToPseudoTerminals)
{
    // Each row pairs a port with the file name its link must carry in the run directory; all three
    // ports are listed.
    const std::pair<Port, const char *> ports[] = {
        {Port::Modem, "modem"}, {Port::Interface1, "if1"}, {Port::Interface2, "if2"}};
    for (const auto &[port, name] : ports) {
        fs::path link = Card().PortPath(port);
        EXPECT_EQ(link, fs::path(BaseOptions().runDir) / name);
        ASSERT_TRUE(fs::is_symlink(link)) << link;
        // rfind from position 0 tests for a prefix: it yields 0 only when the link's target starts
        // with "/dev/pts/".
        EXPECT_EQ(fs::read_symlink(link).string().rfind("/dev/pts/", 0), 0u) << fs::read_symlink(link);
        // The client opens the link and not the pts path, so a pass shows the link itself leads to
        // the card.
        auto client = Open(port);
        // Echo is on for a fresh client, so the answer starts with the command and its carriage
        // return, then the framed OK.
        EXPECT_EQ(client->Command("AT"), "AT\r\r\nOK\r\n") << name;
    }
}

TEST_F(CardTest, EchoIsOnUntilAte0AndBackWithAte1PerPort)
{
    auto if1 = Open(Port::Interface1);
    auto if2 = Open(Port::Interface2);
    EXPECT_EQ(if1->Command("AT"), "AT\r\r\nOK\r\n");
    // ATE0 is still echoed: the echo setting in force when the line arrived decides whether it is
    // echoed.
    EXPECT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    EXPECT_EQ(if1->Command("AT"), "\r\nOK\r\n");
    EXPECT_EQ(if2->Command("AT"), "AT\r\r\nOK\r\n"); // each port has its own echo
    // By the same rule ATE1, arriving while echo is off, comes back without its echo.
    EXPECT_EQ(if1->Command("ATE1"), "\r\nOK\r\n");
    EXPECT_EQ(if1->Command("AT"), "AT\r\r\nOK\r\n");
    // Line feeds are ignored, and a command may come in pieces.
    ASSERT_TRUE(if1->Write("AT+C"));
    // The two writes make one command. The trailing line feed is dropped, so the echo shows only
    // the carriage return.
    ASSERT_TRUE(if1->Write("SQ?\r\n"));
    // ReadUntilFinal runs to a final result, so the +CSQ line alone does not end the read.
    EXPECT_EQ(if1->ReadUntilFinal(), "AT+CSQ?\r\r\n+CSQ: 20,99\r\n\r\nOK\r\n");
}

TEST_F(CardTest, QueriesAnswerTheirExactBytes)
{
    // Rows show that lowercase is accepted, AT+IPR? ends without OK, a bad or empty rate is
    // refused, commands chained with ';' give each answer and then one OK, and trailing letters
    // after a query make the whole line an error.
    const std::pair<const char *, const char *> cases[] = {
        {"AT", "\r\nOK\r\n"},
        {"AT+CSQ?", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"},
        {"at+csq?", "\r\n+CSQ: 20,99\r\n\r\nOK\r\n"},
        {"AT+IPR?", "\r\n+IPR: 115200\r\n"},
        {"AT+IPR=1234", "\r\nERROR\r\n"},
        {"AT+IPR=", "\r\nERROR\r\n"},
        {"AT+CCLK?", "\r\n+CCLK: \"07/05/14,10:20:30\"\r\n\r\nOK\r\n"},
        {"ATI3", "\r\nManufacturer: Velmarit\r\n\r\nModel: KT640\r\n\r\nS/W VER: KT640_V1.0.3,May 14 "
                 "2007\r\n\r\nOK\r\n"},
        {"AT+ZDPB=?", "\r\n+ZDPB: (0-6)\r\n\r\nOK\r\n"},
        {"AT+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+CSQ?;+CPIN?", "\r\n+CSQ: 20,99\r\n\r\n+CPIN: READY\r\n\r\nOK\r\n"},
        {"AT+XYZ?", "\r\nERROR\r\n"},
        {"ATQ1", "\r\nERROR\r\n"}, // no quiet mode
        {"hello", "\r\nERROR\r\n"},
        {"AT+CSQ?E0", "\r\nERROR\r\n"},
    };
    // Echo is switched off first, so each answer below holds only the card's own bytes.
    auto client = Open(Port::Interface1);
    ASSERT_EQ(client->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    for (const auto &[command, answer] : cases) EXPECT_EQ(client->Command(command), answer) << command;
}

TEST_F(CardTest, StateChangesShowInTheAnswers)
{
    struct Case {
        const char *control;
        const char *command;
        const char *answer;
    };
    // Rows run in order and state builds up: the ZDPB range narrows to (0-4) only while the RUIM
    // is unsupported, and the model shown is the version up to its underscore.
    const Case cases[] = {
        {"signal 7 3", "AT+CSQ?", "\r\n+CSQ: 7,3\r\n\r\nOK\r\n"},
        {"signal 99", "AT+CSQ?", "\r\n+CSQ: 99,99\r\n\r\nOK\r\n"},
        {"version KV210+_V2.0,x", "ATI3",
         "\r\nManufacturer: Velmarit\r\n\r\nModel: KV210+\r\n\r\nS/W VER: KV210+_V2.0,x,May 14 "
         "2007\r\n\r\nOK\r\n"},
        {"time 70/01/02,03:04:05", "AT+CCLK?", "\r\n+CCLK: \"70/01/02,03:04:05\"\r\n\r\nOK\r\n"},
        {"baud 230400", "AT+IPR?", "\r\n+IPR: 230400\r\n"},
        {"ruim unsupported", "AT+ZDPB=?", "\r\n+ZDPB: (0-4)\r\n\r\nOK\r\n"},
        {"ruim unsupported", "AT+CPIN?", "\r\n+CPIN: \r\n\r\nOK\r\n"},
        {"ruim absent", "AT+ZDPB=?", "\r\n+ZDPB: (0-6)\r\n\r\nOK\r\n"},
        {"ruim absent", "AT+CPIN?", "\r\n+CPIN: \r\n\r\nOK\r\n"},
        {"ruim locked", "AT+CPIN?", "\r\n+CPIN: SIM PIN\r\n\r\nOK\r\n"},
        {"ruim blocked", "AT+CPIN?", "\r\n+CPIN: SIM PUK\r\n\r\nOK\r\n"},
        {"ruim ready", "AT+CPIN?", "\r\n+CPIN: READY\r\n\r\nOK\r\n"},
    };
    auto client = Open(Port::Modem);
    ASSERT_EQ(client->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    for (const auto &c : cases) {
        // ASSERT stops at the first refused control line, since every later row depends on the
        // state built so far.
        ASSERT_EQ(Card().Control(c.control), "OK") << c.control;
        EXPECT_EQ(client->Command(c.command), c.answer) << c.control << " / " << c.command;
    }
    // The card's own setting changes through AT as well, on every port at once.
    EXPECT_EQ(client->Command("AT+IPR=9600"), "\r\nOK\r\n");
    EXPECT_EQ(Card().State().baud, 9600);
    // The new if2 client has echo on, hence the echoed command; AT+IPR? gives no OK.
    EXPECT_EQ(Open(Port::Interface2)->Command("AT+IPR?"), "AT+IPR?\r\r\n+IPR: 9600\r\n");
}

// The time zone is loaded once before any thread runs, and the test below
// compares with timegm and tm_gmtoff: mktime would reload it while the card's
// thread reads it, which glibc locks but ThreadSanitizer cannot see.
const bool g_timeZoneLoaded = (tzset(), true);

TEST_F(CardTest, NetworkTimeNowIsTheHostsLocalTime)
{
    ASSERT_TRUE(g_timeZoneLoaded);
    // "now" makes the card report the host's clock rather than a fixed time.
    ASSERT_TRUE(Card().SetNetworkTime("now"));
    auto client = Open(Port::Interface1);
    ASSERT_EQ(client->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    std::string answer = client->Command("AT+CCLK?");
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    char tail[8] = {};
    // The six two-digit fields fill tm, and %7s skips the CR LF after the closing quote and takes
    // "OK", so a count of 7 proves something follows the time.
    ASSERT_EQ(std::sscanf(answer.c_str(), "\r\n+CCLK: \"%2d/%2d/%2d,%2d:%2d:%2d\"%7s", &tm.tm_year,
                          &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, tail),
              7)
        << answer;
    EXPECT_EQ(answer.substr(answer.size() - 6), "\r\nOK\r\n");
    // tm_year counts from 1900, so adding 100 turns "07" into 2007; tm_mon counts from 0, so "05"
    // becomes 4.
    tm.tm_year += 100;
    tm.tm_mon -= 1;
    std::tm local{};
    localtime_r(&now, &local);
    // The card's wall-clock reading, against the host's, both taken as UTC.
    double skew = std::difftime(timegm(&tm), now + local.tm_gmtoff);
    // Five seconds of slack cover the time between the card's reading and the host's.
    EXPECT_LE(std::abs(skew), 5.0) << answer;
}

TEST_F(CardTest, PowerOffSilencesEveryPortUntilPoweredOn)
{
    auto if1 = Open(Port::Interface1);
    auto modem = Open(Port::Modem);
    // The power-off command is itself still answered, with echo, before the card goes quiet.
    EXPECT_EQ(if1->Command("AT+ZPWROFF"), "AT+ZPWROFF\r\r\nOK\r\n");
    EXPECT_FALSE(Card().State().poweredOn);
    ASSERT_TRUE(if1->Write("AT\r"));
    // The empty result shows that the AT sent while powered off got no answer.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 2), "");
    ASSERT_TRUE(modem->Write("AT+CSQ?\r"));
    EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 1), "");

    EXPECT_EQ(Card().Control("power on"), "OK");
    EXPECT_EQ(if1->Command("AT"), "AT\r\r\nOK\r\n");
    // Received lists every line, including the AT that came in while powered off and was not
    // answered.
    EXPECT_EQ(Card().Received(Port::Interface1), (std::vector<std::string>{"AT+ZPWROFF", "AT", "AT"}));
}

TEST_F(CardTest, ObservationCountsLinesAndAnswers)
{
    // With no client yet, waiting for one line on if2 fails.
    EXPECT_FALSE(Card().WaitReceived(Port::Interface2, 1, 20));
    auto if2 = Open(Port::Interface2);
    // Three commands in one write: the card splits them at each carriage return.
    ASSERT_TRUE(if2->Write("AT\rAT+CSQ?\rAT+NOPE\r"));
    EXPECT_TRUE(Card().WaitReceived(Port::Interface2, 3, 3000));
    // Reading to the last ERROR collects all three echoed answers, in the order they were sent.
    EXPECT_EQ(if2->ReadUntil("ERROR\r\n"),
              "AT\r\r\nOK\r\nAT+CSQ?\r\r\n+CSQ: 20,99\r\n\r\nOK\r\nAT+NOPE\r\r\nERROR\r\n");
    EXPECT_EQ(Card().Received(Port::Interface2), (std::vector<std::string>{"AT", "AT+CSQ?", "AT+NOPE"}));
    EXPECT_TRUE(Card().Received(Port::Modem).empty());
    // The unknown command's ERROR counts as an answer too, so the count is 3.
    EXPECT_EQ(Card().AnsweredCount(), 3u);
    EXPECT_EQ(Card().Control("received if2"), "OK 3");
    EXPECT_EQ(Card().Control("last if2"), "OK AT+NOPE");
    // ClearReceived empties the per-port record, so the count drops back to zero.
    Card().ClearReceived();
    EXPECT_EQ(Card().ReceivedCount(Port::Interface2), 0u);
}

TEST_F(CardTest, ClientsMayCloseAndReopenAPort)
{
    // Each round opens a new client on the same port, and echo is on again for each.
    for (int round = 0; round < 3; ++round) {
        auto client = Open(Port::Interface1);
        EXPECT_EQ(client->Command("AT+CPIN?"), "AT+CPIN?\r\r\n+CPIN: READY\r\n\r\nOK\r\n") << round;
    }
}

TEST_F(CardTest, ThreePortsServeClientsAtTheSameTime)
{
    constexpr int kCommands = 40;
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (Port port : {Port::Modem, Port::Interface1, Port::Interface2}) {
        // The client is shared so the thread's lambda keeps it alive for the whole run.
        auto client = std::make_shared<RawClient>(Card().PortPath(port));
        threads.emplace_back([client, &good] {
            // A thread whose ATE0 fails gives up, which leaves good short and fails the check
            // below.
            if (client->Command("ATE0") != "ATE0\r\r\nOK\r\n") return;
            for (int i = 0; i < kCommands; ++i)
                if (client->Command("AT+CSQ?") == "\r\n+CSQ: 20,99\r\n\r\nOK\r\n") ++good;
        });
    }
    for (auto &t : threads) t.join();
    // Only exact answers count: 3 ports times 40 commands, 120.
    EXPECT_EQ(good.load(), 3 * kCommands);
    // Each port's ATE0 is answered as well: 3 × (40 + 1) = 123.
    EXPECT_EQ(Card().AnsweredCount(), 3u * (kCommands + 1));
}

TEST_F(CardTest, SendRawWritesBytesAsTheyAre)
{
    auto modem = Open(Port::Modem);
    using namespace std::string_literals;
    // The s suffix keeps the embedded NUL; a plain literal would end at \x00.
    const std::string bytes = "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129\r\n\xFF\x00"s;
    ASSERT_TRUE(Card().SendRaw(Port::Modem, bytes));
    // Reading up to the last two bytes, 0xFF and NUL, shows the bytes pass through unchanged.
    EXPECT_EQ(modem->ReadUntil("\xFF\x00"s), bytes);
    // The doubled backslashes send a literal \r\n in the control line, which the card turns into
    // carriage return and line feed, as the next read shows.
    EXPECT_EQ(Card().Control("send modem \\r\\n+CMTI: \"MT\",3\\r\\n"), "OK");
    EXPECT_EQ(modem->ReadUntil("3\r\n"), "\r\n+CMTI: \"MT\",3\r\n");
}

TEST_F(CardTest, StopRemovesTheLinks)
{
    Card().Stop();
    for (Port port : {Port::Modem, Port::Interface1, Port::Interface2})
        EXPECT_FALSE(fs::exists(fs::symlink_status(Card().PortPath(port))));
    Card().Stop(); // twice is harmless
    // Once stopped, the card refuses Insert.
    EXPECT_FALSE(Card().Insert());
}

} // namespace
