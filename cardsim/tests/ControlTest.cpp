// The control protocol: escapes, the answers to good and bad lines, and the
// state each command leaves behind. None of it needs the card to run.
#include "ControlProtocol.h"
#include "cardsim/SimCard.h"

#include <gtest/gtest.h>

using namespace cardsim;

namespace {

// No network time is set, so the status line reports "time=now".
Options TestOptions()
{
    Options options;
    options.runDir = "/tmp/cardsim-control-test"; // never created: the card is not started
    return options;
}

// DecodeEscapes returns false on an unknown escape, a trailing backslash or a \x with no hex
// digit. The decoded bytes are compared only when it succeeds.
TEST(DecodeEscapes, DecodesCEscapes)
{
    struct Case {
        const char *text;
        bool ok;
        std::string bytes;
    };
    // \x takes one or two hex digits, so "\x7" is 0x07. \0 gives a NUL and \e gives ESC, so
    // strings holding a NUL are built with an explicit length.
    const Case cases[] = {
        {"plain text", true, "plain text"},
        {"\\r\\nRING\\r\\n", true, "\r\nRING\r\n"},
        {"\\x1A\\xff\\x7", true, std::string("\x1A\xFF\x07", 3)},
        {"a\\0b", true, std::string("a\0b", 3)},
        {"\\\\ \\\" \\t \\e", true, "\\ \" \t \x1B"},
        {"\\q", false, ""},
        {"end\\", false, ""},
        {"\\xZZ", false, ""},
    };
    for (const auto &c : cases) {
        std::string bytes;
        EXPECT_EQ(DecodeEscapes(c.text, bytes), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

// "-1" counts as "not a number" rather than "out of range", since the parser takes digits only. A
// ber of 8 is rejected while 3 passes below.
TEST(Control, BadLinesAnswerErrorWithAReason)
{
    // The card is not started, so "insert" reports that and "send" answers "card removed".
    SimCard card(TestOptions());
    const std::pair<const char *, const char *> cases[] = {
        {"", "ERROR empty command"},
        {"bogus 1", "ERROR unknown command bogus"},
        {"signal", "ERROR usage: signal <0-31|99> [ber]"},
        {"signal x", "ERROR not a number"},
        {"signal -1", "ERROR not a number"},
        {"signal 32", "ERROR out of range"},
        {"signal 20 8", "ERROR out of range"},
        {"signal 1 2 3", "ERROR usage: signal <0-31|99> [ber]"},
        {"time", "ERROR usage: time <yy/MM/dd,hh:mm:ss>|now"},
        {"time 07/05/14,\"10:20:30", "ERROR bad time text"},
        {"version", "ERROR usage: version <text>"},
        {"model FFFEE", "ERROR PID must be four hex digits"},
        {"model GGGG", "ERROR PID must be four hex digits"},
        {"ruim maybe", "ERROR unknown R-UIM state"},
        {"fault", "ERROR usage: fault silent|slow <ms>|busy|garbage|noise|remove|none"},
        {"fault loud", "ERROR unknown fault"},
        {"fault slow", "ERROR usage: fault slow <ms>"},
        {"fault slow soon", "ERROR usage: fault slow <ms>"},
        {"fault silent 5", "ERROR unexpected argument"},
        {"power maybe", "ERROR usage: power on|off"},
        {"baud 1234", "ERROR unsupported rate"},
        {"remove now", "ERROR unexpected argument"},
        {"insert", "ERROR insert failed: the card is not started"},
        {"send if3 x", "ERROR unknown port"},
        {"send if1", "ERROR usage: send <modem|if1|if2> <text>"},
        {"send if1 \\q", "ERROR bad escape"},
        {"send if1 RING", "ERROR card removed"},
        {"received if9", "ERROR usage: received <modem|if1|if2>"},
        {"last modem", "ERROR nothing received"},
        {"ports all", "ERROR unexpected argument"},
    };
    for (const auto &[line, answer] : cases) EXPECT_EQ(card.Control(line), answer) << line;
}

TEST(Control, CommandsChangeTheCardsState)
{
    SimCard card(TestOptions());
    EXPECT_EQ(card.Control("signal 7"), "OK");
    EXPECT_EQ(card.State().signal, 7);
    // "signal" with no ber leaves ber at 99.
    EXPECT_EQ(card.State().ber, 99);
    EXPECT_EQ(card.Control("signal 99 3"), "OK");
    EXPECT_EQ(card.State().ber, 3);
    EXPECT_EQ(card.Control("time 07/05/14,10:20:30"), "OK");
    EXPECT_EQ(card.State().networkTime, "07/05/14,10:20:30");
    // "now" stores an empty network time, which the status line shows as "time=now".
    EXPECT_EQ(card.Control("time now"), "OK");
    EXPECT_EQ(card.State().networkTime, "");
    EXPECT_EQ(card.Control("version KV210+_V2.1 beta"), "OK");
    EXPECT_EQ(card.State().firmwareVersion, "KV210+_V2.1 beta");
    // The PID is stored in upper case.
    EXPECT_EQ(card.Control("model fff1"), "OK");
    EXPECT_EQ(card.State().modelPid, "FFF1");
    EXPECT_EQ(card.Control("baud 230400"), "OK");
    EXPECT_EQ(card.State().baud, 230400);
    // The trailing CR LF is stripped before the line is parsed.
    EXPECT_EQ(card.Control("power off\r\n"), "OK");
    EXPECT_FALSE(card.State().poweredOn);

    // "ruim supported" only lifts the unsupported state, to Absent; from Locked it leaves the
    // state as it is.
    const std::pair<const char *, RuimState> ruim[] = {
        {"ruim unsupported", RuimState::Unsupported},
        {"ruim supported", RuimState::Absent},
        {"ruim locked", RuimState::Locked},
        {"ruim supported", RuimState::Locked},
        {"ruim blocked", RuimState::Blocked},
        {"ruim absent", RuimState::Absent},
        {"ruim ready", RuimState::Ready},
    };
    for (const auto &[line, state] : ruim) {
        EXPECT_EQ(card.Control(line), "OK") << line;
        EXPECT_EQ(card.State().ruim, state) << line;
    }

    // CurrentFault writes the slow delay through its out pointer. "fault remove" is stored as
    // RemoveOnCommand.
    int ms = 0;
    EXPECT_EQ(card.Control("fault slow 250"), "OK");
    EXPECT_EQ(card.CurrentFault(&ms), Fault::Slow);
    EXPECT_EQ(ms, 250);
    EXPECT_EQ(card.Control("fault remove"), "OK");
    EXPECT_EQ(card.CurrentFault(), Fault::RemoveOnCommand);
    EXPECT_EQ(card.Control("fault busy"), "OK");
    EXPECT_EQ(card.CurrentFault(), Fault::Busy);
    EXPECT_EQ(card.Control("fault busy 5"), "ERROR unexpected argument");
    EXPECT_EQ(card.Control("fault none"), "OK");
    EXPECT_EQ(card.CurrentFault(), Fault::None);
}

TEST(Control, StatusPortsAndQuit)
{
    SimCard card(TestOptions());
    card.Control("fault slow 40");
    // Defaults of an unstarted card: it reports power on even though it was never started, and
    // fault shows its delay as "slow:40".
    EXPECT_EQ(
        card.Control("status"),
        "OK signal=20 ber=99 time=now model=FFFE ruim=ready baud=115200 power=on fault=slow:40 inserted=0 "
        "answered=0 version=KT640_V1.0.3");
    EXPECT_EQ(
        card.Control("ports"),
        "OK /tmp/cardsim-control-test/modem /tmp/cardsim-control-test/if1 /tmp/cardsim-control-test/if2");
    // Quit is signalled through QuitRequested. The surrounding spaces of "  quit " are trimmed
    // before the command is matched.
    EXPECT_FALSE(card.QuitRequested().TryAcquire());
    EXPECT_EQ(card.Control("  quit "), "OK");
    EXPECT_TRUE(card.QuitRequested().TryAcquire());
}

} // namespace
