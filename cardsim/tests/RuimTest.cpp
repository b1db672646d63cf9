// The R-UIM's PIN and PUK over the card's ports: wrong codes, blocking,
// unblocking, the unusable state, the PIN request across power-up, changing
// the PIN, call barring, and the control commands around them. The
// PIN-changing commands end with "\r " as the engine writes them.
#include "CardFixture.h"

using namespace cardsim;
using namespace cardsim::test;

namespace {

// Fixture for the R-UIM tests: each test starts with Interface1 open and echo switched off, so the
// answers compared later hold only the card's result bytes.
class RuimTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        // ATE0 is still echoed itself, because echo goes off only once the command has run; no
        // later answer in these tests carries an echo.
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    }

    // One write and the exact bytes expected back for it.
    struct Step {
        std::string bytes; // written as they are ("\r" included)
        std::string answer;
    };
    // Runs the steps in order; a failed write returns from this helper and skips its remaining
    // steps, while a wrong answer is reported with the bytes that were sent and the next step
    // still runs.
    void Expect(const std::vector<Step> &steps)
    {
        for (const Step &step : steps) {
            ASSERT_TRUE(if1->Write(step.bytes));
            // ReadUntilFinal returns whatever arrived before its time-out, so a missing final
            // result shows up as a mismatch rather than a hang.
            EXPECT_EQ(if1->ReadUntilFinal(), step.answer) << step.bytes;
        }
    }

    std::unique_ptr<RawClient> if1;
};

// kWrong, error 16, is the answer to a wrong PIN, PUK or facility password throughout these tests.
const std::string kOk = "\r\nOK\r\n";
const std::string kWrong = "\r\n+CME ERROR: 16\r\n";

// One information line followed by OK, e.g. Line("+CPIN: READY") gives "\r\n+CPIN:
// READY\r\n\r\nOK\r\n".
std::string Line(const std::string &line)
{
    return "\r\n" + line + "\r\n" + kOk;
}

TEST_F(RuimTest, ThreeWrongPinsBlockAndThePukUnblocks)
{
    // In the +CPINC answers below the first and third numbers count the PIN and PUK attempts left
    // (3 drops to 1 after two wrong PINs, 10 to 9 after one wrong PUK); the second and fourth stay
    // at 3 and 10.
    Card().SetRuim(RuimState::Locked);
    Expect({
        {"AT+CPIN?\r", Line("+CPIN: SIM PIN")},
        {"AT+CPINC?\r", Line("+CPINC: 3,3,10,10")},
        {"AT+CPIN=1111\r", kWrong},
        {"AT+CPIN=2222\r", kWrong},
        {"AT+CPINC?\r", Line("+CPINC: 1,3,10,10")},
        {"AT+CPIN=3333\r", kWrong},
        {"AT+CPIN?\r", Line("+CPIN: SIM PUK")},
        {"AT+CPIN=1234\r", "\r\n+CME ERROR: 12\r\n"}, // the right PIN no longer helps
        {"AT+CPINC?\r", Line("+CPINC: 0,3,10,10")},
        {"AT+CPIN=00000000,4321\r ", kWrong},
        {"AT+CPINC?\r", Line("+CPINC: 0,3,9,10")},
        {"AT+CPIN=12345678,43\r ", "\r\n+CME ERROR: 3\r\n"}, // too short for a PIN
        {"AT+CPIN=12345678,4321\r ", kOk},
        {"AT+CPIN?\r", Line("+CPIN: READY")},
        {"AT+CPINC?\r", Line("+CPINC: 3,3,10,10")},
        {"AT+CPIN=4321\r", "\r\n+CME ERROR: 3\r\n"}, // nothing to enter on a ready R-UIM
    });
    // The PIN given with the PUK, 4321, is stored as the new PIN.
    EXPECT_EQ(Card().State().security.pin, "4321");
    // The trailing spaces never reached a command line.
    for (const std::string &line : Card().Received(Port::Interface1))
        EXPECT_NE(line[0], ' ') << line;

    // The new PIN unlocks after the next power-up, which asks for it again.
    Card().SetPower(false);
    Card().SetPower(true);
    // Echo is on again after the power-up, since the answer still carries the echo, so it is
    // switched off once more.
    ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    Expect({
        {"AT+CPIN?\r", Line("+CPIN: SIM PIN")},
        {"AT+CPIN=4321\r", kOk},
    });
}

TEST_F(RuimTest, UsedUpPukMakesTheRuimUnusable)
{
    // Copies the security settings, lowers the PUK attempts to 2 and writes them back, so two
    // wrong PUKs use them up.
    RuimSecurity security = Card().State().security;
    security.pukAttempts = 2;
    ASSERT_TRUE(Card().SetRuimSecurity(security));
    Card().SetRuim(RuimState::Blocked);
    // After the second wrong PUK the R-UIM is unusable: every R-UIM command then answers error 13,
    // even with the right PUK, the counters read 0,0,0,0, while AT+ZDPB=? still answers normally.
    Expect({
        {"AT+CPIN=11111111,1234\r ", kWrong},
        {"AT+CPIN=11111111,1234\r ", kWrong},
        {"AT+CPIN?\r", "\r\n+CME ERROR: 13\r\n"},
        {"AT+CPIN=12345678,1234\r ", "\r\n+CME ERROR: 13\r\n"},
        {"AT+CPINC?\r", Line("+CPINC: 0,0,0,0")},
        {"AT+CLCK=\"SC\",2\r", "\r\n+CME ERROR: 13\r\n"},
        {"AT+CPWD=\"SC\",1234,4321\r ", "\r\n+CME ERROR: 13\r\n"},
        {"AT+ZDPB=?\r", Line("+ZDPB: (0-6)")},
    });
    EXPECT_EQ(Card().State().ruim, RuimState::Unusable);
    EXPECT_EQ(Card().Control("ruim info"), "OK state=unusable pin-attempts=0 puk-attempts=0 request=on ai=off ao=off");
    // Only a new R-UIM helps.
    EXPECT_EQ(Card().Control("ruim ready"), "OK");
    // "ruim ready" brings the counters back to 3 and 10.
    Expect({{"AT+CPINC?\r", Line("+CPINC: 3,3,10,10")}});
}

TEST_F(RuimTest, PinRequestAndPinChange)
{
    // The PIN is 1234 here and the request starts off: a wrong code in CLCK costs one PIN attempt
    // (3 to 2) and the right one refills all three; CPWD changes the PIN only with the old one;
    // mode 3 gets plain ERROR and the unknown facility "XX" error 3.
    Expect({
        {"AT+CLCK=\"SC\",2\r", Line("+CLCK: 0")},
        {"AT+CLCK=\"SC\",1,9999\r ", kWrong},
        {"AT+CPINC?\r", Line("+CPINC: 2,3,10,10")},
        {"AT+CLCK=\"SC\",1,1234\r ", kOk},
        {"AT+CLCK=\"SC\",2\r", Line("+CLCK: 1")},
        {"AT+CPINC?\r", Line("+CPINC: 3,3,10,10")},
        {"AT+CPWD=\"SC\",9999,5678\r ", kWrong},
        {"AT+CPWD=\"SC\",1234,5678\r ", kOk},
        {"AT+CLCK=\"SC\",3,1234\r", "\r\nERROR\r\n"},
        {"AT+CLCK=\"XX\",2\r", "\r\n+CME ERROR: 3\r\n"},
    });
    EXPECT_TRUE(Card().State().security.pinRequest);
    EXPECT_EQ(Card().State().security.pin, "5678");

    // A locked R-UIM answers the lock commands with "PIN required".
    Card().SetRuim(RuimState::Locked);
    Expect({
        {"AT+CLCK=\"SC\",2\r", "\r\n+CME ERROR: 11\r\n"},
        {"AT+CPWD=\"SC\",5678,1234\r ", "\r\n+CME ERROR: 11\r\n"},
    });
    Card().SetRuim(RuimState::Absent);
    Expect({
        {"AT+CPIN=5678\r", "\r\n+CME ERROR: 10\r\n"},
        {"AT+CPINC?\r", "\r\n+CME ERROR: 10\r\n"},
        {"AT+CPIN?\r", Line("+CPIN: ")},
    });
}

TEST_F(RuimTest, CallBarringNeedsTheFacilityPassword)
{
    // Barring is guarded by a facility password, 7391 here, not by the PIN; AO without a password
    // is error 3, and CPWD on "AB" changes the password for both AI and AO, so afterwards only
    // 2468 works for either.
    Expect({
        {"AT+CLCK=\"AI\",2\r", Line("+CLCK: 0")},
        {"AT+CLCK=\"AI\",1,0000\r", kWrong},
        {"AT+CLCK=\"AI\",1,7391\r", kOk},
        {"AT+CLCK=\"AI\",2\r", Line("+CLCK: 1")},
        {"AT+CLCK=\"AO\",2\r", Line("+CLCK: 0")},
        {"AT+CLCK=\"AO\",1\r", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPWD=\"AB\",7391,2468\r ", kOk},
        {"AT+CLCK=\"AO\",1,7391\r", kWrong},
        {"AT+CLCK=\"AO\",1,2468\r", kOk},
        {"AT+CLCK=\"AI\",0,2468\r", kOk},
    });
    RuimSecurity security = Card().State().security;
    EXPECT_FALSE(security.incomingBarred);
    EXPECT_TRUE(security.outgoingBarred);
    EXPECT_EQ(security.pinAttempts, 3); // wrong passwords are not PIN attempts

    // The control side sets the password and lifts AO barring directly; the AO query and the new
    // password 1357 confirm both.
    EXPECT_EQ(Card().Control("ruim password 1357"), "OK");
    EXPECT_EQ(Card().Control("ruim bar ao off"), "OK");
    Expect({
        {"AT+CLCK=\"AO\",2\r", Line("+CLCK: 0")},
        {"AT+CLCK=\"AO\",1,1357\r", kOk},
    });
}

TEST_F(RuimTest, ControlSetsSecretsAndCounters)
{
    // The cases run in order and build on each other; "ruim attempts 1 4" leaves one PIN and four
    // PUK attempts, which the info lines then report, and "ruim locked" makes the card ask for the
    // PIN.
    const std::pair<const char *, const char *> cases[] = {
        {"ruim pin 0000", "OK"},
        {"ruim pin 12", "ERROR a pin has 4 to 8 digits"},
        {"ruim puk 87654321", "OK"},
        {"ruim puk 1234", "ERROR a PUK has 8 digits"},
        {"ruim password abcd", "ERROR a password has 4 to 8 digits"},
        {"ruim attempts 1 4", "OK"},
        {"ruim attempts 4 4", "ERROR attempts are 0-3 and 0-10"},
        {"ruim attempts x 4", "ERROR not a number"},
        {"ruim request on", "OK"},
        {"ruim request maybe", "ERROR usage: ruim supported|unsupported|absent|ready|locked|blocked|unusable, "
                               "ruim pin|puk|password <code>, ruim attempts <pin> <puk>, ruim request on|off, "
                               "ruim bar ai|ao on|off, ruim info"},
        {"ruim bar ai on", "OK"},
        {"ruim info", "OK state=ready pin-attempts=1 puk-attempts=4 request=on ai=on ao=off"},
        {"ruim locked", "OK"},
        {"ruim info", "OK state=locked pin-attempts=1 puk-attempts=4 request=on ai=on ao=off"},
    };
    for (const auto &[line, answer] : cases)
        EXPECT_EQ(Card().Control(line), answer) << line;
    // With one PIN attempt left a single wrong PIN blocks the R-UIM; the PUK set by control
    // unblocks it and makes 0000 the PIN.
    Expect({
        {"AT+CPIN=1234\r", kWrong},
        {"AT+CPIN?\r", Line("+CPIN: SIM PUK")},
        {"AT+CPIN=87654321,0000\r ", kOk},
    });
    // "blocked" from the control side: no PIN attempt left.
    EXPECT_EQ(Card().Control("ruim blocked"), "OK");
    // The PUK count reads 10 here, not the 4 set earlier.
    Expect({{"AT+CPINC?\r", Line("+CPINC: 0,3,10,10")}});
}

} // namespace
