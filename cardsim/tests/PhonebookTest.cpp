// Phonebooks over the card's ports: storages and their ranges, reading and
// writing entries with 8-bit and UCS-2 names (the names written as payload
// in one piece), the read-only emergency numbers, and the access rules.
#include "CardFixture.h"

using namespace cardsim;
using namespace cardsim::test;
using namespace std::string_literals;

namespace {

// Fixture for the phonebook tests: each test talks to interface 1 with echo turned off, so every
// answer below starts at "\r\n" and holds no copy of the command.
class PhonebookTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        // Echo must be off before any case runs, since every expected answer leaves out the echoed
        // command; the ASSERT stops the test rather than letting each comparison fail.
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    }

    // Sends the bytes exactly as given, with no "\r" added, and reads up to the final result line.
    // A name sent as payload follows the "\r" and ends with the pair 0x00 0x1A, which Command
    // could not send.
    std::string Exchange(const std::string &bytes)
    {
        // A failed write gives a marker string, so the comparison fails with a readable value
        // instead of waiting for an answer that never comes.
        if (!if1->Write(bytes)) return "<write failed>";
        return if1->ReadUntilFinal();
    }

    std::unique_ptr<RawClient> if1;
};

// All cases share one connection in table order, so each selection changes the answers after it:
// "SM" reports 1-250, "ME" 1-100 and "EN" 1-10, the last with 4 of its 10 entries used.
TEST_F(PhonebookTest, StoragesReportTheirRangesAndEmergencyNumbers)
{
    // Indexes 0 and 11 fall outside "EN"'s 1-10 and give error 21, while the free index 5 inside
    // the range gives a bare OK. A write to "EN" and an unknown storage both give error 3.
    const std::pair<const char *, const char *> cases[] = {
        {"AT+CPBU?", "\r\n+CPBU: 1-250,20,14\r\n\r\nOK\r\n"}, // "SM" is selected at power-up
        {"AT+CPBS=\"ME\"", "\r\nOK\r\n"},
        {"AT+CPBU?", "\r\n+CPBU: 1-100,20,14\r\n\r\nOK\r\n"},
        {"AT+CPBS=\"EN\"", "\r\nOK\r\n"},
        {"AT+CPBU?", "\r\n+CPBU: 1-10,20,14\r\n\r\nOK\r\n"},
        {"AT+CPBS?", "\r\n+CPBS: \"EN\",4,10\r\n\r\nOK\r\n"},
        {"AT+CPBR=1", "\r\n+CPBR: 1,\"110\",129,\"Police\"\r\n\r\nOK\r\n"},
        {"AT+CPBR=4", "\r\n+CPBR: 4,\"112\",129,\"Emergency\"\r\n\r\nOK\r\n"},
        {"AT+CPBR=2,3", "\r\n+CPBR: 2,\"119\",129,\"Fire\"\r\n\r\n+CPBR: 3,\"120\",129,\"Ambulance\"\r\n\r\nOK\r\n"},
        {"AT+CPBR=5", "\r\nOK\r\n"},
        {"AT+CPBR=11", "\r\n+CME ERROR: 21\r\n"},
        {"AT+CPBR=0", "\r\n+CME ERROR: 21\r\n"},
        {"AT+CPBW=5,\"999\",129,\"Mine\"", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPBS=\"XX\"", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPBU?", "\r\n+CPBU: 1-10,20,14\r\n\r\nOK\r\n"}, // a refused selection changes nothing
    };
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(if1->Command(command), answer) << command;
    // The four call-record storages share one size, 1-20.
    for (const char *storage : {"LD", "MC", "RC", "MT"}) {
        EXPECT_EQ(if1->Command("AT+CPBS=\""s + storage + "\""), "\r\nOK\r\n") << storage;
        EXPECT_EQ(if1->Command("AT+CPBU?"), "\r\n+CPBU: 1-20,20,14\r\n\r\nOK\r\n") << storage;
    }
}

TEST_F(PhonebookTest, WrittenNamesComeBackAsTheyWereStored)
{
    // 张三 in big-endian UTF-16, with a 0x00 0x1A pair inside (U+4E00 U+1A2B).
    const std::string wide = "\x80\x5F\x20\x4E\x09\x4E\x00\x1A\x2B"s;
    // Every byte string carries the s suffix: a plain literal would end at its first 0x00 and cut
    // off the name and its closing pair.
    const std::pair<std::string, const char *> writes[] = {
        {"AT+CPBW=1,\"13912345678\",145,\rZhang San\x00\x1A"s, "\r\nOK\r\n"},
        {"AT+CPBW=2,\"+8613900000000\",145,\r" + wide + "\x00\x1A"s, "\r\nOK\r\n"},
        {"AT+CPBW=3,\"10086\",129,\"Mobile\"\r", "\r\nOK\r\n"},
        {"AT+CPBW=,\"10010\",145,\rNext\x00\x1A"s, "\r\nOK\r\n"}, // the first free index: 4
        {"AT+CPBW=251,\"1\",145,\rX\x00\x1A"s, "\r\n+CME ERROR: 21\r\n"},
        {"AT+CPBW=x,\"1\",145,\rX\x00\x1A"s, "\r\nERROR\r\n"},
    };
    // Every write goes through Exchange, including the quoted one, which brings its own "\r".
    for (const auto &[bytes, answer] : writes)
        EXPECT_EQ(Exchange(bytes), answer) << bytes;
    // A number written with type 145 but without a leading "+" comes back as 129, while
    // "+8613900000000" keeps 145. The stored name bytes come back between the quotes unchanged,
    // embedded 0x00 included.
    EXPECT_EQ(if1->Command("AT+CPBR=1,4"), "\r\n+CPBR: 1,\"13912345678\",129,\"Zhang San\"\r\n"
                                           "\r\n+CPBR: 2,\"+8613900000000\",145,\"" +
                                               wide +
                                               "\"\r\n"
                                               "\r\n+CPBR: 3,\"10086\",129,\"Mobile\"\r\n"
                                               "\r\n+CPBR: 4,\"10010\",129,\"Next\"\r\n\r\nOK\r\n");
    // "SM" is still the storage in use, selected at power-up, so the writes above landed there.
    PhonebookStorage sm = Card().State().phonebook.storages.at("SM");
    EXPECT_EQ(sm.entries.at(2), (PhonebookEntry{"+8613900000000", wide}));
    EXPECT_EQ(sm.entries.at(2).NameUtf8(), "\xE5\xBC\xA0\xE4\xB8\x89\xE4\xB8\x80\xE1\xA8\xAB");

    // An empty number with an empty name deletes, whichever form it comes in.
    EXPECT_EQ(Exchange("AT+CPBW=1,\"\",145,\r\x00\x1A"s), "\r\nOK\r\n");
    // A write with only an index deletes too. Entry 3 goes this way, and entry 1 went by the empty
    // number and payload before it.
    EXPECT_EQ(if1->Command("AT+CPBW=3"), "\r\nOK\r\n");
    EXPECT_EQ(if1->Command("AT+CPBR=1"), "\r\nOK\r\n");
    // Only entries 2 and 4 are left, out of the range 1-250.
    EXPECT_EQ(Card().Control("pb list SM"), "OK range=1-250 used=2 2:+8613900000000 4:10010");
}

TEST_F(PhonebookTest, AccessSwitchAndRuimGuardTheStorages)
{
    // While the switch is on, the selection, the size query, reads and writes all give error 3.
    // Only the values 0 and 1 are accepted. The last case leaves "ME" selected for the checks that
    // follow.
    const std::pair<const char *, const char *> off[] = {
        {"AT+ZAIP=1", "\r\nOK\r\n"},
        {"AT+ZAIP?", "\r\n+ZAIP: 1\r\n\r\nOK\r\n"},
        {"AT+CPBS=\"ME\"", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPBU?", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPBR=1", "\r\n+CME ERROR: 3\r\n"},
        {"AT+CPBW=1,\"1\",129,\"a\"", "\r\n+CME ERROR: 3\r\n"},
        {"AT+ZAIP=2", "\r\nERROR\r\n"},
        {"AT+ZAIP=0", "\r\nOK\r\n"},
        {"AT+CPBS=\"ME\"", "\r\nOK\r\n"},
    };
    for (const auto &[command, answer] : off)
        EXPECT_EQ(if1->Command(command), answer) << command;

    // "SM" lives on the R-UIM; "ME" does not need it.
    const std::pair<RuimState, const char *> ruim[] = {
        {RuimState::Absent, "\r\n+CME ERROR: 10\r\n"},   {RuimState::Unsupported, "\r\n+CME ERROR: 10\r\n"},
        {RuimState::Locked, "\r\n+CME ERROR: 11\r\n"},   {RuimState::Blocked, "\r\n+CME ERROR: 12\r\n"},
        {RuimState::Unusable, "\r\n+CME ERROR: 13\r\n"},
    };
    // In each R-UIM state a request to select "SM" is refused with that state's error, and "ME"
    // stays selected, so reading index 1 still answers OK.
    for (const auto &[state, answer] : ruim) {
        Card().SetRuim(state);
        EXPECT_EQ(if1->Command("AT+CPBS=\"SM\""), answer) << RuimStateName(state);
        EXPECT_EQ(if1->Command("AT+CPBR=1"), "\r\nOK\r\n") << RuimStateName(state); // still on "ME"
    }
    // An R-UIM locked after "SM" was selected keeps its entries to itself.
    Card().SetRuim(RuimState::Ready);
    EXPECT_EQ(if1->Command("AT+CPBS=\"SM\""), "\r\nOK\r\n");
    // The lock comes after "SM" is selected, so the read itself is refused with the same error 11
    // that selecting "SM" gives while locked.
    Card().SetRuim(RuimState::Locked);
    EXPECT_EQ(if1->Command("AT+CPBR=1"), "\r\n+CME ERROR: 11\r\n");
}

TEST_F(PhonebookTest, ControlEditsEntriesAndRanges)
{
    // "pb add" answers with the index it used. "next" takes the lowest free index, here 1, because
    // only 7 is taken.
    EXPECT_EQ(Card().Control("pb add ME 7 13912345678 Wang Wu"), "OK 7");
    EXPECT_EQ(Card().Control("pb add ME next 10086 \xE7\x8E\x8B"), "OK 1"); // 王
    // The non-ASCII name is kept as UCS-2 (ucs2=1), but the plain one is not. "pb show" gives both
    // names back in UTF-8.
    EXPECT_EQ(Card().Control("pb show ME 1"), "OK number=10086 ucs2=1 name=\xE7\x8E\x8B");
    EXPECT_EQ(Card().Control("pb show ME 7"), "OK number=13912345678 ucs2=0 name=Wang Wu");
    ASSERT_EQ(if1->Command("AT+CPBS=\"ME\""), "\r\nOK\r\n");
    // Over the port, the UCS-2 name comes back in its stored byte form, not as the UTF-8 bytes
    // given to the control command.
    EXPECT_EQ(if1->Command("AT+CPBR=1"), "\r\n+CPBR: 1,\"10086\",129,\"\x80\x73\x8B\"\r\n\r\nOK\r\n");
    // After the range shrinks to 1-5, only entry 1 is left, so "pb list" shows used=1.
    EXPECT_EQ(Card().Control("pb range ME 1 5"), "OK"); // index 7 falls out
    EXPECT_EQ(if1->Command("AT+CPBU?"), "\r\n+CPBU: 1-5,20,14\r\n\r\nOK\r\n");
    EXPECT_EQ(Card().Control("pb list ME"), "OK range=1-5 used=1 1:10086");
    EXPECT_EQ(Card().Control("pb remove ME 1"), "OK");
    // "EN" refuses writes from the port, but the control side can fill it.
    EXPECT_EQ(Card().Control("pb add EN 5 911 Rescue"), "OK 5"); // the control side may fill "EN"
    EXPECT_EQ(Card().Control("pb access off"), "OK");
    EXPECT_FALSE(Card().State().phonebook.accessEnabled);
    // "pb clear" still works with the access switch off, since that switch guards only the port
    // commands.
    EXPECT_EQ(Card().Control("pb clear ME"), "OK");
    EXPECT_TRUE(Card().State().phonebook.storages.at("ME").entries.empty());
}

} // namespace
