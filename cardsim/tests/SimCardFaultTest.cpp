// Fault modes over the real pseudo-terminals (silent, slow, busy, garbage,
// noise, removal and re-insertion) and the device table that follows the card.
#include "CardFixture.h"

#include "platform/Clock.h"
#include "platform/DeviceTable.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/file.h>
#include <unistd.h>

using namespace cardsim;
using namespace cardsim::test;
namespace fs = std::filesystem;
using platform::DeviceTableEntry;

namespace {

// The card's answer to AT+CSQ? without its echo.
const std::string kCsqAnswer = "\r\n+CSQ: 20,99\r\n\r\nOK\r\n";

TEST_F(CardTest, SilentCardRecordsCommandsButAnswersNothing)
{
    auto client = Open(Port::Interface1);
    Card().SetFault(Fault::Silent);
    ASSERT_TRUE(client->Write("AT+CSQ?\rATE0\r"));
    // The client reads nothing back, while the card still records both lines and counts no answer.
    EXPECT_EQ(BytesBeforeMarker(*client, Port::Interface1, 2), "");
    EXPECT_EQ(Card().Received(Port::Interface1), (std::vector<std::string>{"AT+CSQ?", "ATE0"}));
    EXPECT_EQ(Card().AnsweredCount(), 0u);

    Card().SetFault(Fault::None);
    // AT is echoed and answered on its own, with no late CSQ answer in front of it.
    EXPECT_EQ(client->Command("AT"), "AT\r\r\nOK\r\n"); // ATE0 was never run
}

TEST_F(CardTest, SlowCardDelaysAnswersWithoutHoldingUpAnythingElse)
{
    constexpr int kDelayMs = 600;
    auto if1 = Open(Port::Interface1);
    auto if2 = Open(Port::Interface2);
    // The test clock stands in for the card's time, so the delay below passes only through
    // Advance, not by waiting.
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    Card().SetFault(Fault::Slow, kDelayMs);

    const uint64_t sent = clock.NowMs();
    ASSERT_TRUE(if1->Write("AT+CSQ?\r"));
    // The echo comes at once; the answer is still pending.
    EXPECT_EQ(if1->ReadUntil("AT+CSQ?\r"), "AT+CSQ?\r");
    // An unsolicited line and the other port's echo get through meanwhile.
    ASSERT_TRUE(Card().SendRaw(Port::Interface1, "\r\nRING\r\n"));
    EXPECT_EQ(if1->ReadUntil("RING\r\n"), "\r\nRING\r\n");
    ASSERT_TRUE(if2->Write("AT\r"));
    EXPECT_EQ(if2->ReadUntil("AT\r"), "AT\r");
    EXPECT_EQ(Card().AnsweredCount(), 0u);

    // The answer is due the delay (and a millisecond for the rounding)
    // after the line came in, and not a millisecond earlier.
    ASSERT_TRUE(clock.WaitForDeadline(sent + kDelayMs + 1));
    // At 600 ms nothing is answered yet; the 601st ms releases the CSQ answer and Interface2's OK
    // together.
    clock.Advance(kDelayMs);
    EXPECT_EQ(Card().AnsweredCount(), 0u);
    clock.Advance(1);
    EXPECT_EQ(if1->ReadUntilFinal(), kCsqAnswer);
    EXPECT_EQ(if2->ReadUntilFinal(), "\r\nOK\r\n");

    // Answers stay in order even when the delay shrinks in between.
    ASSERT_TRUE(if1->Write("AT+CPIN?\r"));
    EXPECT_TRUE(Card().WaitReceived(Port::Interface1, 2, 3000));
    Card().SetFault(Fault::None);
    ASSERT_TRUE(if1->Write("AT\r"));
    EXPECT_TRUE(Card().WaitReceived(Port::Interface1, 3, 3000));
    clock.Advance(kDelayMs + 1);
    // Both echoes come first, then the answers in the order of their commands.
    EXPECT_EQ(if1->ReadUntil("OK\r\n\r\nOK\r\n"), "AT+CPIN?\rAT\r\r\n+CPIN: READY\r\n\r\nOK\r\n\r\nOK\r\n");
}

// Whether a program could open the port exclusively, as the engine does.
bool CanOpenExclusively(const std::string &path)
{
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // LOCK_NB makes flock fail at once if another descriptor holds the lock; closing the
    // descriptor releases any lock this check took.
    const bool held = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return held;
}

TEST_F(CardTest, BusyCardHoldsItsPortsAndRefusesWhatStillReachesIt)
{
    const Port all[] = {Port::Modem, Port::Interface1, Port::Interface2};
    // Opened before the fault and without flock, so it still reaches the card once the ports are
    // held.
    auto if1 = Open(Port::Interface1); // opened before, and without a lock
    for (Port port : all)
        EXPECT_TRUE(CanOpenExclusively(Card().PortPath(port))) << PortName(port);
    Card().SetFault(Fault::Busy);
    for (Port port : all)
        EXPECT_FALSE(CanOpenExclusively(Card().PortPath(port))) << PortName(port);

    // Echoed as usual, nothing run: known commands, the speed query that
    // otherwise ends without OK, and a message with its text.
    EXPECT_EQ(if1->Command("AT"), "AT\r\r\nERROR\r\n");
    EXPECT_EQ(if1->Command("ATE0"), "ATE0\r\r\nERROR\r\n");
    EXPECT_EQ(if1->Command("AT+IPR?"), "AT+IPR?\r\r\nERROR\r\n");
    ASSERT_TRUE(if1->Write("AT+CMGS=\"10086\"\rhi\x1A"));
    EXPECT_EQ(if1->ReadUntilFinal(), "AT+CMGS=\"10086\"\r\r\nERROR\r\n");
    EXPECT_TRUE(Card().SentMessages().empty());
    // What happens to the card is still announced.
    ASSERT_TRUE(Card().InjectSms("MT", SmsMessage::FromUtf8("10086", "hi")));
    EXPECT_EQ(if1->ReadUntil("+CMTI: \"MT\",0\r\n"), "\r\n+CMTI: \"MT\",0\r\n");
    EXPECT_NE(Card().Control("status").find(" fault=busy "), std::string::npos);

    // Pulled out and put back busy: the new ports are held too.
    Card().Remove();
    // The busy fault outlives the removal: the new ports are locked until the fault is cleared.
    ASSERT_TRUE(Card().Insert());
    for (Port port : all)
        EXPECT_FALSE(CanOpenExclusively(Card().PortPath(port))) << PortName(port);
    Card().SetFault(Fault::None);
    for (Port port : all)
        EXPECT_TRUE(CanOpenExclusively(Card().PortPath(port))) << PortName(port);
    auto again = Open(Port::Interface1);
    EXPECT_EQ(again->Command("AT"), "AT\r\r\nOK\r\n");
}

// Junk may come before, between and after answers, never inside one.
void ExpectAnswersIntact(RawClient &client, int commands, std::string &stream)
{
    // ReadUntil stops at the first full CSQ answer, so junk before it stays in got, and each read
    // is appended to stream for the caller's checks.
    for (int i = 0; i < commands; ++i) {
        ASSERT_TRUE(client.Write("AT+CSQ?\r"));
        std::string got = client.ReadUntil(kCsqAnswer);
        ASSERT_NE(got.find(kCsqAnswer), std::string::npos) << "command " << i;
        stream += got;
    }
}

TEST_F(CardTest, GarbageComesOnlyBetweenAnswers)
{
    Options options = BaseOptions();
    // Seed 42 fixes the junk pattern.
    options.seed = 42;
    StartCard(options);
    auto client = Open(Port::Interface1);
    // With echo off each answer must end in exactly kCsqAnswer, with junk only before it.
    ASSERT_EQ(client->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    Card().SetFault(Fault::Garbage);

    std::string stream;
    for (int i = 0; i < 40; ++i) {
        std::string got = client->Command("AT+CSQ?");
        ASSERT_GT(got.size(), kCsqAnswer.size()) << "no junk before answer " << i;
        ASSERT_EQ(got.substr(got.size() - kCsqAnswer.size()), kCsqAnswer) << "answer " << i;
        stream += got;
    }
    // The junk must include a run of four 0xFF bytes and a stretch of at least 600 bytes without
    // '\r'.
    EXPECT_NE(stream.find("\xFF\xFF\xFF\xFF"), std::string::npos);
    bool longLine = false;
    // Measures the stretches between '\r' bytes, e.g. "ab\rcdef\r" gives 2 and 4; bytes after the
    // last '\r' are not measured.
    for (size_t start = 0, end; (end = stream.find('\r', start)) != std::string::npos; start = end + 1)
        if (end - start >= 600) longLine = true;
    EXPECT_TRUE(longLine);
    // 41 answers: the ATE0 and the forty CSQ queries.
    EXPECT_EQ(Card().AnsweredCount(), 41u);
}

TEST_F(CardTest, IdleGarbageAndNoiseNeverSplitAnAnswer)
{
    for (Fault fault : {Fault::Garbage, Fault::Noise}) {
        Options options = BaseOptions();
        options.idleJunkMs = 5;
        // Each fault gets a freshly started card with idle junk at the 5 ms setting.
        StartCard(options);
        auto client = Open(Port::Modem);
        Card().SetFault(fault);
        // Junk arrives without any command.
        std::string stream = client->ReadUntil("\r\n");
        EXPECT_FALSE(stream.empty()) << FaultName(fault);
        ExpectAnswersIntact(*client, 30, stream);
        if (fault == Fault::Noise) {
            // Noise must contain at least one of these recognisable lines.
            bool known =
                stream.find("+XYZ: 1") != std::string::npos || stream.find("^BOOT:1") != std::string::npos;
            EXPECT_TRUE(known);
        }
    }
}

TEST_F(CardTest, RemovalHangsUpClientsAndInsertBringsThePortsBack)
{
    auto if1 = Open(Port::Interface1);
    auto modem = Open(Port::Modem);
    ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    Card().Remove();
    EXPECT_TRUE(if1->WaitHangup());
    EXPECT_TRUE(modem->WaitHangup());
    EXPECT_FALSE(Card().IsInserted());
    for (Port port : {Port::Modem, Port::Interface1, Port::Interface2})
        EXPECT_FALSE(fs::exists(fs::symlink_status(Card().PortPath(port))));
    // Opening the port path fails while the card is out.
    EXPECT_FALSE(RawClient(Card().PortPath(Port::Interface1)).IsOpen());
    EXPECT_FALSE(Card().SendRaw(Port::Interface1, "RING"));

    ASSERT_TRUE(Card().Insert()) << Card().LastError();
    EXPECT_TRUE(Card().IsInserted());
    auto again = Open(Port::Interface1);
    EXPECT_EQ(again->Command("AT"), "AT\r\r\nOK\r\n"); // a fresh power-up: echo is on again
    EXPECT_TRUE(if1->WaitHangup());                    // the old descriptor stays dead
}

// The "fault remove" fault removes the card when the next line arrives: the line is recorded but
// never answered, and the fault itself is cleared.
TEST_F(CardTest, RemovalInTheMiddleOfACommand)
{
    auto client = Open(Port::Interface2);
    ASSERT_EQ(Card().Control("fault remove"), "OK");
    ASSERT_TRUE(client->Write("AT+CSQ?\r"));
    EXPECT_TRUE(client->WaitHangup());
    EXPECT_EQ(Card().Received(Port::Interface2), std::vector<std::string>{"AT+CSQ?"});
    EXPECT_EQ(Card().AnsweredCount(), 0u);
    EXPECT_EQ(Card().CurrentFault(), Fault::None);
    EXPECT_FALSE(Card().IsInserted());

    // A slow answer still pending when the card goes is dropped with it.
    ASSERT_EQ(Card().Control("insert"), "OK");
    auto again = Open(Port::Interface2);
    // A 5 s delay; the removal below comes before it expires, so the answer is dropped.
    Card().SetFault(Fault::Slow, 5000);
    ASSERT_TRUE(again->Write("AT\r"));
    EXPECT_EQ(again->ReadUntil("AT\r"), "AT\r");
    ASSERT_EQ(Card().Control("remove"), "OK");
    EXPECT_TRUE(again->WaitHangup());
    EXPECT_EQ(Card().AnsweredCount(), 0u);
}

// The three rows the card keeps for one model: modem, if1 and if2 on interfaces MI_00 to MI_02,
// with link paths under run; only the if1 row carries the given problem code.
std::vector<DeviceTableEntry> CardRows(const std::string &pid, const fs::path &run, bool present,
                                       int problem = 0)
{
    const std::string hw = "USB\\VID_3A9C&PID_" + pid;
    return {
        {"Modem", hw + "&MI_00", hw + "&MI_00\\7&1A2B3C&0&0000", (run / "modem").string(),
         "Velmar USB Modem " + pid, present, 0},
        {"Ports", hw + "&MI_01", hw + "&MI_01\\7&1A2B3C&0&0001", (run / "if1").string(),
         "Velmar USB Port 1 (if1)", present, problem},
        {"Ports", hw + "&MI_02", hw + "&MI_02\\7&1A2B3C&0&0002", (run / "if2").string(),
         "Velmar USB Port 2 (if2)", present, 0},
    };
}

TEST_F(CardTest, DeviceTableFollowsTheCard)
{
    const fs::path run = BaseOptions().runDir;
    const std::string table = BaseOptions().deviceTablePath;
    EXPECT_EQ(platform::ReadDeviceTable(table), CardRows("FFFE", run, true));

    // Rows of other devices survive every rewrite; a disabled port stays disabled.
    DeviceTableEntry cdrom{
        "CDROM", "USBSTOR\\CdRomVelmar", "USBSTOR\\CDROM&VEN_VELMAR\\1", "", "Velmar CD", true, 0};
    auto rows = platform::ReadDeviceTable(table);
    // rows[1] is the if1 row; the problem code and the foreign row put first must both survive the
    // card's rewrites.
    rows[1].problem = 22;
    rows.insert(rows.begin(), cdrom);
    ASSERT_TRUE(platform::WriteDeviceTable(table, rows));

    // Removal keeps the rows, marked absent, with the problem code still on if1.
    Card().Remove();
    auto expected = CardRows("FFFE", run, false, 22);
    expected.insert(expected.begin(), cdrom);
    EXPECT_EQ(platform::ReadDeviceTable(table), expected);

    ASSERT_TRUE(Card().Insert());
    expected = CardRows("FFFE", run, true, 22);
    expected.insert(expected.begin(), cdrom);
    EXPECT_EQ(platform::ReadDeviceTable(table), expected);

    // A model change rewrites the rows under the new PID, and the problem code 22 is no longer on
    // them.
    ASSERT_EQ(Card().Control("model FFF1"), "OK");
    expected = CardRows("FFF1", run, true);
    expected.insert(expected.begin(), cdrom);
    EXPECT_EQ(platform::ReadDeviceTable(table), expected);

    // Stopping leaves the rows in the table, marked absent.
    Card().Stop();
    expected = CardRows("FFF1", run, false);
    expected.insert(expected.begin(), cdrom);
    EXPECT_EQ(platform::ReadDeviceTable(table), expected);
}

TEST(CardStart, FailsWithAReasonWhenALinkNameIsTaken)
{
    TempDir dir;
    fs::create_directories(dir.Path() / "run");
    {
        // A regular file takes the if1 link name; the block closes the stream before the card
        // starts.
        std::ofstream((dir.Path() / "run" / "if1").string()) << "not a link";
    }
    Options options;
    options.runDir = dir / "run";
    SimCard card(options);
    EXPECT_FALSE(card.Start());
    EXPECT_NE(card.LastError().find("if1"), std::string::npos) << card.LastError();
    // The failed start leaves no modem link behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.Path() / "run" / "modem")));
}

} // namespace
