// "Phonebook.txt": the exact bytes written, what reads back unchanged, what
// a reader of the old files must still make of them, and damaged files.
#include "card/contacts/PhonebookFile.h"

#include <gtest/gtest.h>

using namespace carddash::contacts;

namespace {

// One contact's six fields, in the order Make passes them to the TPhoneBookItemEx constructor.
struct C {
    std::string name, mobile, home, office, email, remark;
};

// Copies a C into a contact through the six-field constructor.
TPhoneBookItemEx Make(const C &c)
{
    return TPhoneBookItemEx(c.name, c.mobile, c.home, c.office, c.email, c.remark);
}

// Builds a list of owned contacts, in the given order, for FormatPhonebookFile.
ContactList List(std::initializer_list<C> contacts)
{
    ContactList list;
    for (const C &c : contacts)
        list.push_back(std::make_unique<TPhoneBookItemEx>(Make(c)));
    return list;
}

// Stops at a size mismatch (ASSERT), then compares every field of each contact. Each failure
// carries the label and the contact's 1-based number, since i is incremented before the messages
// are built.
void ExpectContacts(const ContactList &actual, std::initializer_list<C> expected, const std::string &label)
{
    ASSERT_EQ(actual.size(), expected.size()) << label;
    size_t i = 0;
    for (const C &c : expected) {
        const TPhoneBookItemEx &a = *actual[i++];
        EXPECT_EQ(a.name, c.name) << label << " #" << i;
        EXPECT_EQ(a.mobile, c.mobile) << label << " #" << i;
        EXPECT_EQ(a.home, c.home) << label << " #" << i;
        EXPECT_EQ(a.office, c.office) << label << " #" << i;
        EXPECT_EQ(a.email, c.email) << label << " #" << i;
        EXPECT_EQ(a.remark, c.remark) << label << " #" << i;
    }
}

TEST(PhonebookFile, WritesTheCountThenSevenLinesPerContactWithTheRemarkAsStored)
{
    ContactList contacts = List({{"Wang", "13912345678", "0105551234", "", "wang@example.com", "line 1\r\nline 2"},
                                 {"\xCD\xF5", "", "", "02087654321", "", ""}});
    // The remark's CR LF appears as CR CR LF because AppendTextMode puts a CR before each LF
    // without looking at what precedes it.
    EXPECT_EQ(FormatPhonebookFile(contacts), "2\r\n"
                                             "Name:Wang\r\n"
                                             "Mobile:13912345678\r\n"
                                             "Home:0105551234\r\n"
                                             "Office:\r\n"
                                             "Remark:line 1\r\r\nline 2\r\n"
                                             "Email:wang@example.com\r\n"
                                             "\r\n"
                                             "Name:\xCD\xF5\r\n"
                                             "Mobile:\r\n"
                                             "Home:\r\n"
                                             "Office:02087654321\r\n"
                                             "Remark:\r\n"
                                             "Email:\r\n"
                                             "\r\n");
    // An empty list still writes its count line.
    EXPECT_EQ(FormatPhonebookFile({}), "0\r\n");
}

// Remark lines that begin with Email: stay in the remark, because only the contact's last Email:
// line is followed by its end. A lone LF is written as CR LF and reads back as LF, and a lone CR
// is never a line end.
TEST(PhonebookFile, ContactsReadBackAsWritten)
{
    struct Case {
        const char *label;
        C contact;
    } cases[] = {
        {"all fields", {"Li Lei", "13800138000", "010-1", "020-2", "li@example.com", "friend"}},
        {"empty fields", {"Nobody", "", "", "", "", ""}},
        {"double-byte name", {"\xC0\xEE\xC0\xD7", "13800138000", "", "", "", ""}},
        {"two-line remark", {"A", "1", "", "", "", "first\r\nsecond"}},
        {"remark with an empty line", {"A", "1", "", "", "", "first\r\n\r\nthird"}},
        {"remark line that begins Email:", {"A", "1", "", "", "a@b.c", "met at\r\nEmail: old@x.y\r\nnote"}},
        {"remark ending in an Email: line", {"A", "1", "", "", "a@b.c", "x\r\nEmail:old"}},
        {"remark line Email: and an empty email", {"A", "1", "", "", "", "x\r\nEmail:old\r\ny"}},
        {"remark line Name:", {"A", "1", "", "", "e", "x\r\nName:B"}},
        {"remark of 1000 bytes", {"A", "1", "", "", "e", std::string(1000, 'r')}},
        {"remark of 5000 bytes on one line", {"A", "1", "", "", "e", std::string(5000, 'r')}},
        {"remark with a lone LF and a lone CR", {"A", "1", "", "", "e", "lf\nthen cr\rend"}},
        {"remark ending in a line break", {"A", "1", "", "", "e", "x\r\n"}},
        {"remark starting with a line break", {"A", "1", "", "", "e", "\r\nx"}},
    };
    for (const Case &c : cases) {
        // Each case is followed by a second contact, so a reader that ends a contact in the wrong
        // place fails on Next as well as on the case itself.
        ContactList contacts = List({c.contact, {"Next", "2", "", "", "n@x", ""}});
        ExpectContacts(ParsePhonebookFile(FormatPhonebookFile(contacts)), {c.contact, {"Next", "2", "", "", "n@x", ""}},
                       c.label);
    }
}

// Old files may use LF alone, carry a byte-order mark, or put a key anywhere in its line. In that
// last case the key's length is cut from the front of the line, so xName:Ann gives :Ann.
TEST(PhonebookFile, ReadingKeepsTheRulesOfTheFilesAlreadyWritten)
{
    struct Case {
        const char *label;
        std::string file;
        std::initializer_list<C> expected;
    } cases[] = {
        {"fields lose leading blanks",
         "1\r\nName:  Ann\r\nMobile: 1\r\nHome:\t2\r\nOffice:3\r\nRemark: r\r\nEmail: e\r\n\r\n",
         {{"Ann", "1", "2", "3", "e", "r"}}},
        {"a key anywhere in its line",
         "1\r\nxName:Ann\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n",
         {{":Ann", "1", "", "", "", ""}}},
        {"a missing key leaves its field empty",
         "1\r\nAnn\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n",
         {{"", "1", "", "", "", ""}}},
        {"LF line ends (a remark's line break is then an LF)",
         "1\nName:Ann\nMobile:1\nHome:\nOffice:\nRemark:a\nb\nEmail:e\n\n",
         {{"Ann", "1", "", "", "e", "a\nb"}}},
        {"a byte-order mark before the count",
         "\xEF\xBB\xBF"
         "1\r\nName:Ann\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n",
         {{"Ann", "1", "", "", "", ""}}},
        {"empty lines before a contact",
         "2\r\n\r\n\r\nName:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n"
         "\r\n\r\nName:B\r\nMobile:2\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n",
         {{"A", "1", "", "", "", ""}, {"B", "2", "", "", "", ""}}},
        // An email of two lines keeps its first; the second line is taken
        // for the empty one, and the next contact still reads.
        {"two-line email",
         "2\r\nName:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:e1\r\r\ne2\r\n\r\n"
         "Name:B\r\nMobile:2\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n",
         {{"A", "1", "", "", "e1", ""}, {"B", "2", "", "", "", ""}}},
        {"a line over 1023 bytes is read whole",
         "1\r\nName:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:" + std::string(1100, 'r') + "\r\nEmail:e\r\n\r\n",
         {{"A", "1", "", "", "e", std::string(1100, 'r')}}},
    };
    // The 1100-byte line comes through whole because ReadTextLine, unlike ReadLine, has no length
    // limit.
    for (const Case &c : cases)
        ExpectContacts(ParsePhonebookFile(c.file), c.expected, c.label);
}

// Every contact that can be found is returned whatever the damage. complete is true only when the
// count matches and no damage was noted, so a wrong, zero, negative or oversized count alone makes
// it false. In the damaged middle the stray lines are noted as damage and skipped, and B still
// reads. The binary case gives its length explicitly because its bytes include a NUL.
TEST(PhonebookFile, DamagedFilesGiveEveryContactThereAndSayTheyWereNotWhole)
{
    const std::string one = "Name:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n";
    const std::string two = one + "Name:B\r\nMobile:2\r\nHome:\r\nOffice:\r\nRemark:\r\nEmail:\r\n\r\n";
    struct Case {
        const char *label;
        std::string file;
        size_t count;
        bool complete;
    } cases[] = {
        {"empty file", "", 0, false},
        {"count only", "3\r\n", 0, false},
        {"count and contacts", "2\r\n" + two, 2, true},
        {"count above the contacts", "5\r\n" + two, 2, false},
        {"count below the contacts", "1\r\n" + two, 2, false},
        {"count 0", "0\r\n" + two, 2, false},
        {"count not a number", "abc\r\n" + two, 2, false},
        {"no count line", two, 2, false},
        {"negative count", "-2\r\n" + two, 2, false},
        {"count beyond int", "99999999999999999999\r\n" + two, 2, false},
        {"first line over 127 bytes", std::string(130, '9') + "\r\n" + two, 2, false},
        {"a damaged middle", "2\r\n" + one + "garbage\r\n\r\nmore\r\n\r\n" + two.substr(one.size()), 2, false},
        {"a contact without its key lines", "1\r\nName:A\r\nMobile:1\r\nx\r\ny\r\nz\r\nEmail:\r\n\r\n", 1, false},
        {"truncated in a contact", "2\r\nName:A\r\nMobile:1\r\nHo", 1, false},
        {"binary", std::string("2\r\n\0\xFF\xFE\r\n\x01Name:\x80\r\n", 17), 1, false},
    };
    for (const Case &c : cases) {
        // complete starts opposite to the expectation, so a parse that never writes it fails.
        bool complete = !c.complete;
        EXPECT_EQ(ParsePhonebookFile(c.file, &complete).size(), c.count) << c.label;
        EXPECT_EQ(complete, c.complete) << c.label;
    }
    // A file cut inside the home line keeps the fields read before the cut: mobile is there, while
    // the partial Ho line lacks the Home: key and leaves home empty.
    ContactList truncated = ParsePhonebookFile("2\r\nName:A\r\nMobile:1\r\nHo");
    ASSERT_EQ(truncated.size(), 1u);
    EXPECT_EQ(truncated[0]->mobile, "1");
    EXPECT_EQ(truncated[0]->home, "");
}

} // namespace
