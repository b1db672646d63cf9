// What programs other than ours send first: the V.250 settings of a dial
// script, the identification and capability queries, and the CDMA
// registration and serving-system queries, answered as the card's state
// says, with the "+CREG" reports a port can ask for.
#include "CardFixture.h"

using namespace cardsim;
using namespace cardsim::test;

namespace {

// Frames an information line the way the card answers. For example, Info("0") gives
// "\r\n0\r\n\r\nOK\r\n".
std::string Info(const std::string &line)
{
    return "\r\n" + line + "\r\n\r\nOK\r\n";
}

const std::string kOk = "\r\nOK\r\n";
const std::string kError = "\r\nERROR\r\n";

class DialerCommandsTest : public CardTest {
protected:
    // Echo is still on when ATE0 arrives, so its answer starts with the echoed "ATE0\r". Later
    // expected answers in each test come without echo.
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    }

    std::unique_ptr<RawClient> if1;
};

TEST_F(DialerCommandsTest, SettingsOfDialScriptsAndModemManagers)
{
    // ATZ, ATZ0 and AT&F0 turn echo back on, so each following ATE0 is itself echoed before its
    // OK.
    const std::pair<const char *, std::string> cases[] = {
        {"ATZ", kOk}, // echo is on again after it (checked below)
        {"ATE0", "ATE0\r" + kOk},
        {"AT&F E0 V1 &C1 &D2 S0=0", kOk},
        {"ATQ0 V1 E0 S0=0 &C1 &D2 +FCLASS=0", kOk},
        {"ATX3", kOk},
        {"ATL0M0&K3", kOk},
        {"ATZ0", kOk},
        {"ATE0", "ATE0\r" + kOk},
        {"AT&F0", kOk},
        {"ATE0", "ATE0\r" + kOk},
        // No numeric result codes, no quiet mode, only data service.
        {"ATV0", kError},
        {"ATV", kError},
        {"ATQ1", kError},
        {"AT+FCLASS=1", kError},
        {"ATZ1", kError},
        {"ATX5", kError},
        {"AT&C2", kError},
        {"AT&D3", kError},
        {"AT&K1", kError},
        {"AT+FCLASS?", Info("0")},
        {"AT+FCLASS=?", Info("0")},
        // S-registers: three digits; the framing characters are fixed.
        {"ATS0?", Info("000")},
        {"ATS7=60", kOk},
        {"ATS7?", Info("060")},
        {"ATS7=256", kError},
        {"ATS3?", Info("013")},
        {"ATS3=13", kOk},
        {"ATS3=10", kError},
        {"ATS2?", Info("043")},
        {"ATS9?", kError},
        {"ATS12?", Info("050")}, // the card's guard time of one second
        {"ATS12=10", kOk},
        {"ATS12?", Info("010")},
        {"ATS12=0", kError},
        {"ATS7", kError},
    };
    // S12 counts fiftieths of a second. Setting it to 10 gives the card a guard time of 10 × 20 =
    // 200 ms, which is checked next.
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(if1->Command(command), answer) << command;
    EXPECT_EQ(Card().State().dataCall.guardMs, 200);
    // "ATZ" brings the port's S7 back (and echo), not the card's guard time.
    EXPECT_EQ(if1->Command("ATZ"), kOk);
    // ATZ restores the port's S7 to 050 and turns echo on, so answers are echoed again. S12 stays
    // at 010 because the guard time belongs to the card.
    EXPECT_EQ(if1->Command("ATS7?"), "ATS7?\r" + Info("050"));
    EXPECT_EQ(if1->Command("ATS12?"), "ATS12?\r" + Info("010"));
}

TEST_F(DialerCommandsTest, IdentityAndNetworkQueriesOfADefaultCard)
{
    // An empty "AT+CREG=" sets the report mode back to 0. In "AT+GMI;+GMM" each information line
    // is framed on its own and a single OK ends the whole line.
    const std::pair<const char *, std::string> cases[] = {
        {"AT+GMI", Info("Velmarit")},
        {"AT+CGMI", Info("Velmarit")},
        {"AT+GMI=?", kOk},
        {"AT+GMI?", kError},
        {"AT+GMM", Info("KT640")},
        {"AT+CGMM", Info("KT640")},
        {"AT+GMR", Info("KT640_V1.0.3")},
        {"AT+CGMR", Info("KT640_V1.0.3")},
        {"AT+GSN", Info("0x80A1B2C3")},
        {"AT+CGSN", Info("0x80A1B2C3")},
        {"AT+GCAP", Info("+GCAP: +CIS707-A, CIS-856, +MS, +ES, +DS, +FCLASS")},
        {"AT+CIMI", Info("460030912345678")},
        {"AT+CAD?", Info("+CAD: 1")},
        {"AT+CAD=?", Info("+CAD: (0-3)")},
        {"AT+CSS?", Info("+CSS: 1,A,13824")},
        {"AT+CREG?", Info("+CREG: 0,1")},
        {"AT+CREG=?", Info("+CREG: (0-1)")},
        {"AT+CREG=2", kError},
        {"AT+CREG=1", kOk},
        {"AT+CREG?", Info("+CREG: 1,1")},
        {"AT+CREG=", kOk},
        {"AT+CREG?", Info("+CREG: 0,1")},
        {"AT+GMI;+GMM", "\r\nVelmarit\r\n\r\nKT640\r\n\r\nOK\r\n"},
    };
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(if1->Command(command), answer) << command;
}

TEST_F(DialerCommandsTest, AnswersFollowTheCardsState)
{
    // Each case runs a control line and then an AT command. The state is not reset between cases,
    // so later cases inherit earlier settings.
    struct Case {
        const char *control;
        const char *command;
        std::string answer;
    };
    // The R-UIM states map to +CME ERROR codes: absent 10, locked 11, blocked 12, unusable 13.
    // With "unsupported", the IMSI is still answered.
    const Case cases[] = {
        {"ruim absent", "AT+CIMI", "\r\n+CME ERROR: 10\r\n"},
        {"ruim absent", "AT+CREG?", Info("+CREG: 0,0")}, // no identity, no registration
        {"ruim absent", "AT+CAD?", Info("+CAD: 0")},
        {"ruim absent", "AT+CSS?", Info("+CSS: 0,Z,99999")},
        {"ruim locked", "AT+CIMI", "\r\n+CME ERROR: 11\r\n"},
        {"ruim locked", "AT+CREG?", Info("+CREG: 0,0")},
        {"ruim blocked", "AT+CIMI", "\r\n+CME ERROR: 12\r\n"},
        {"ruim unusable", "AT+CIMI", "\r\n+CME ERROR: 13\r\n"},
        {"ruim unsupported", "AT+CIMI", Info("460030912345678")}, // kept in the card itself
        {"ruim unsupported", "AT+CREG?", Info("+CREG: 0,1")},
        {"ruim ready", "AT+CIMI", Info("460030912345678")},
        {"signal 99", "AT+CREG?", Info("+CREG: 0,2")},
        {"signal 99", "AT+CAD?", Info("+CAD: 0")},
        {"signal 99", "AT+CSS?", Info("+CSS: 0,Z,99999")},
        {"signal 3", "AT+CREG?", Info("+CREG: 0,1")},
        {"network roaming", "AT+CREG?", Info("+CREG: 0,5")},
        {"network roaming", "AT+CAD?", Info("+CAD: 1")},
        {"network sid 14001", "AT+CSS?", Info("+CSS: 1,A,14001")},
        {"network denied", "AT+CREG?", Info("+CREG: 0,3")},
        {"network denied", "AT+CSS?", Info("+CSS: 0,Z,99999")},
        {"network searching", "AT+CREG?", Info("+CREG: 0,2")},
        {"network none", "AT+CAD?", Info("+CAD: 0")},
        {"network none", "AT+CREG?", Info("+CREG: 0,0")},
        {"network home", "AT+CREG?", Info("+CREG: 0,1")},
        {"version KV210_V2.0", "AT+GMM", Info("KV210")},
        {"version KV210_V2.0", "AT+CGMR", Info("KV210_V2.0")},
    };
    for (const Case &c : cases) {
        ASSERT_EQ(Card().Control(c.control), "OK") << c.control;
        EXPECT_EQ(if1->Command(c.command), c.answer) << c.control << " / " << c.command;
    }
    // The summary shows the last "network home" together with sid 14001, which was left by an
    // earlier case.
    EXPECT_EQ(Card().Control("network"), "OK state=home sid=14001 creg=1");
    EXPECT_EQ(Card().Control("network sid 32768"), "ERROR out of range");
    // rfind from position 0 is a prefix test: only the start of the usage text is checked.
    EXPECT_EQ(Card().Control("network maybe").rfind("ERROR usage: network", 0), 0u);
}

// Reports go only to ports that asked for them with +CREG=1. if2 never asks, so it must stay
// silent.
TEST_F(DialerCommandsTest, RegistrationChangesAreReportedWhereAsked)
{
    auto if2 = Open(Port::Interface2);
    auto modem = Open(Port::Modem);
    ASSERT_EQ(modem->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    ASSERT_EQ(if1->Command("AT+CREG=1"), kOk);
    ASSERT_EQ(modem->Command("AT+CREG=1"), kOk);

    struct Case {
        const char *control;
        const char *report; // nullptr: the status did not change
    };
    const Case cases[] = {
        {"signal 99", "+CREG: 2"},       {"signal 5", "+CREG: 1"},       {"signal 25", nullptr},
        {"network roaming", "+CREG: 5"}, {"network sid 14000", nullptr}, {"ruim locked", "+CREG: 0"},
    };
    // BytesBeforeMarker waits for the card to have read this many lines before it sends its
    // marker. The modem has read 2 lines (ATE0 and AT+CREG=1) and if2 has read none.
    size_t if1Lines = Card().ReceivedCount(Port::Interface1);
    for (const Case &c : cases) {
        ASSERT_EQ(Card().Control(c.control), "OK") << c.control;
        // A report is "+CREG: <status>" framed by CR LF. Changes that keep the status, such as
        // signal 25 after signal 5 or a new sid, produce nothing.
        const std::string expected = c.report ? "\r\n" + std::string(c.report) + "\r\n" : "";
        EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, if1Lines), expected) << c.control;
        EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 2), expected) << c.control;
        EXPECT_EQ(BytesBeforeMarker(*if2, Port::Interface2, 0), "") << c.control; // it did not ask
    }
    // Unlocking the R-UIM lets the card register: the report follows the answer.
    ASSERT_TRUE(if1->Write("AT+CPIN=1234\r"));
    // The network is still roaming when the PIN unlocks the R-UIM, so status 5 is reported. On the
    // port that sent the command, the report follows the OK.
    EXPECT_EQ(if1->ReadUntil("+CREG: 5\r\n"), "\r\nOK\r\n\r\n+CREG: 5\r\n");
    EXPECT_EQ(modem->ReadUntil("+CREG: 5\r\n"), "\r\n+CREG: 5\r\n");
    // "ATZ" ends the reports of its port.
    EXPECT_EQ(if1->Command("ATZ"), kOk);
    // After ATZ, only the modem still gets the report.
    ASSERT_EQ(Card().Control("network home"), "OK");
    EXPECT_EQ(modem->ReadUntil("+CREG: 1\r\n"), "\r\n+CREG: 1\r\n");
    // Recounted because ATZ added a line that the card read on if1.
    if1Lines = Card().ReceivedCount(Port::Interface1);
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, if1Lines), "");
}

} // namespace
