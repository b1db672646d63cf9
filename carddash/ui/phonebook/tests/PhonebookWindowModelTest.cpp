// What the phonebook and search windows decide, without widgets: the
// buttons by location, selection and online lock; the locations of the
// combos with and without an R-UIM; the column sort flags; the numbers of
// Call and Message; the hand-back to the main window; the name box's
// typing limit and the detail dialog's checks; the choice dialogs' options.
#include "carddash/ui/PhonebookWindowModel.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;
using carddash::contacts::TPhoneBookItem;
using carddash::contacts::TPhoneBookItemEmbed;
using carddash::contacts::TPhoneBookItemEx;

namespace {

std::string Gbk(const char *utf8)
{
    return platform::WideToAnsi(platform::Utf8ToUtf16(utf8), 936);
}

TEST(PhonebookButtons, FollowLocationSelectionAndOnlineLock)
{
    using L = PhonebookLocation;
    struct Case {
        const char *what;
        L location;
        int count, capacity, selected;
        bool online;
        PhonebookButtons expected; // call, message, new, edit, delete, clear, copy, copy all
    };
    const Case cases[] = {
        {"PC, nothing selected", L::PC, 3, 9999, 0, false, {false, false, true, false, false, true, false, true}},
        {"PC, one row", L::PC, 3, 9999, 1, false, {true, true, true, true, true, true, true, true}},
        {"PC, three rows", L::PC, 3, 9999, 3, false, {false, true, true, false, true, true, true, true}},
        {"PC full", L::PC, 9999, 9999, 1, false, {true, true, false, true, true, true, true, true}},
        {"PC empty", L::PC, 0, 9999, 0, false, {false, false, true, false, false, false, false, false}},
        // Online: the PC keeps its edits but neither copies nor hands back.
        {"PC online", L::PC, 3, 9999, 1, true, {false, false, true, true, true, true, false, false}},
        {"data card", L::Device, 2, 12, 1, false, {true, true, true, true, true, true, true, true}},
        // Online: a card location edits nothing but may still copy.
        {"data card online", L::Device, 2, 12, 1, true, {false, false, false, false, false, false, true, true}},
        {"R-UIM online", L::Ruim, 2, 10, 2, true, {false, false, false, false, false, false, true, true}},
        {"unloaded card store", L::Device, 0, 0, 0, false, {false, false, false, false, false, false, false, false}},
        // Emergency numbers: only Call, with exactly one row and not online.
        {"emergency, one row", L::Emergency, 3, 10, 1, false, {true, false, false, false, false, false, false, false}},
        {"emergency, two rows", L::Emergency, 3, 10, 2, false, {}},
        {"emergency online", L::Emergency, 3, 10, 1, true, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CPhonebookWindowModel::Buttons(c.location, c.count, c.capacity, c.selected, c.online), c.expected)
            << c.what;
}

TEST(PhonebookLocations, TheDataCardIsTheSecondEntryWithoutAnRuim)
{
    CPhonebookWindowModel without(false), with(true);
    EXPECT_EQ(without.LocationTexts(), (std::vector<int>{139, 221}));
    EXPECT_EQ(with.LocationTexts(), (std::vector<int>{139, 140, 221}));
    EXPECT_EQ(CPhonebookWindowModel::CardListTexts(), (std::vector<int>{280, 281}));
    EXPECT_EQ(without.LocationOf(0, 1), PhonebookLocation::PC);
    EXPECT_EQ(without.LocationOf(1, 0), PhonebookLocation::Device);
    EXPECT_EQ(without.LocationOf(1, 1), PhonebookLocation::Emergency);
    EXPECT_EQ(with.LocationOf(1, 1), PhonebookLocation::Ruim);
    EXPECT_EQ(with.LocationOf(2, 0), PhonebookLocation::Device);
    EXPECT_EQ(with.LocationOf(2, 1), PhonebookLocation::Emergency);
    EXPECT_TRUE(CPhonebookWindowModel::ShowsCardList(PhonebookLocation::Emergency));
    EXPECT_FALSE(CPhonebookWindowModel::ShowsCardList(PhonebookLocation::Ruim));
}

TEST(PhonebookColumnSort, OnlyTheNameColumnSortsAndEachFlagFlipsOnItsOwn)
{
    CPhonebookWindowModel::ResetSortFlags();
    bool ascending = false;
    // The first click on the name sorts ascending (the order shown), the next descending.
    EXPECT_TRUE(CPhonebookWindowModel::ColumnClick(0, ascending));
    EXPECT_TRUE(ascending);
    EXPECT_TRUE(CPhonebookWindowModel::ColumnClick(0, ascending));
    EXPECT_FALSE(ascending);
    // Other columns flip their own flag only.
    EXPECT_FALSE(CPhonebookWindowModel::ColumnClick(2, ascending));
    EXPECT_TRUE(CPhonebookWindowModel::SortFlag(2));
    EXPECT_FALSE(CPhonebookWindowModel::SortFlag(0));
    EXPECT_FALSE(CPhonebookWindowModel::ColumnClick(6, ascending));
    CPhonebookWindowModel::ResetSortFlags();
}

TEST(PhonebookHandBackNumbers, CallOffersEveryNumberAndMessageTakesTheFirst)
{
    const TPhoneBookItemEx homeOnly("Li", "", "010", "");
    const TPhoneBookItemEx mobileAndOffice("Wang", "139", "", "021");
    const TPhoneBookItemEx none("Nobody", "");
    const TPhoneBookItemEmbed card("Zhao", "138", 4);
    EXPECT_EQ(CPhonebookWindowModel::CallNumbers(homeOnly), std::vector<std::string>{"010"});
    EXPECT_EQ(CPhonebookWindowModel::CallNumbers(mobileAndOffice), (std::vector<std::string>{"139", "021"}));
    EXPECT_TRUE(CPhonebookWindowModel::CallNumbers(none).empty());
    EXPECT_EQ(CPhonebookWindowModel::CallNumbers(card), std::vector<std::string>{"138"});
    EXPECT_EQ(CPhonebookWindowModel::MessageNumber(homeOnly), "010");
    EXPECT_EQ(CPhonebookWindowModel::MessageNumber(TPhoneBookItemEx("A", "", "", "022")), "022");
    EXPECT_EQ(CPhonebookWindowModel::MessageNumber(mobileAndOffice), "139");
    EXPECT_EQ(CPhonebookWindowModel::MessageNumber(none), "");
}

TEST(PhonebookHandBack, DialsTheFirstPairOrWritesToAllUnlessOnline)
{
    const std::vector<Recipient> pairs = {{"A", "1"}, {"B", "2"}, {"C", "3"}};
    PhonebookHandBack back = DecideHandBack(kPbActionCall, pairs, false);
    EXPECT_EQ(back.kind, PhonebookHandBack::Dial);
    EXPECT_EQ(back.recipients, std::vector<Recipient>{pairs[0]});
    back = DecideHandBack(kPbActionMessage, pairs, false);
    EXPECT_EQ(back.kind, PhonebookHandBack::Write);
    EXPECT_EQ(back.recipients, pairs);
    EXPECT_EQ(DecideHandBack(kPbActionMessage, pairs, true).kind, PhonebookHandBack::Nothing);
    EXPECT_EQ(DecideHandBack(kPbActionCall, {}, false).kind, PhonebookHandBack::Nothing);
    EXPECT_EQ(DecideHandBack(kPbActionNone, pairs, false).kind, PhonebookHandBack::Nothing);
}

TEST(DetailNameLimit, DoubleByteNamesStopAfterSixCharactersLatinOnesAfterTwelve)
{
    struct Case {
        std::string name;
        int limit;
    };
    const Case cases[] = {
        {"", 12},
        {"Alexander", 12},
        {"ABCDEFGHIJKLMNO", 12},
        {Gbk("王"), 50},
        {Gbk("王小明ab"), 50},       // 5 characters
        {Gbk("王小明abc"), 9},       // 6 characters: their 9 bytes
        {Gbk("王a小b明c"), 9},       // likewise
        {Gbk("王小明李四五"), 12},   // 6 double-byte characters
        {Gbk("王小明李四五六"), 12}, // past six: still the bytes of the first six
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameLimitWhileTyping(c.name), c.limit) << platform::Utf16ToUtf8(platform::AnsiToWide(c.name, 936));
}

TEST(DetailCheck, RefusesLongFieldsAMissingNameAndNoNumber)
{
    ContactDetail detail;
    detail.name = "Li";
    detail.mobile = "139";
    EXPECT_TRUE(CheckDetail(detail).Ok());
    // A home number alone is a number.
    detail.mobile.clear();
    detail.home = "010";
    EXPECT_TRUE(CheckDetail(detail).Ok());
    detail.home.clear();
    EXPECT_EQ(CheckDetail(detail).text, kTextPbNoNumber);
    detail.name.clear();
    detail.mobile = "139";
    EXPECT_EQ(CheckDetail(detail).text, kTextPbNoName);
    // Thirteen bytes of name, or 33 digits, are refused with the box and its limit.
    detail.name = "ABCDEFGHIJKLM";
    DetailCheck check = CheckDetail(detail);
    EXPECT_EQ(check.overLimitControl, kIdcDetailName);
    EXPECT_EQ(check.limit, 12);
    detail.name = Gbk("王小明李四五");
    detail.office = std::string(33, '1');
    check = CheckDetail(detail);
    EXPECT_EQ(check.overLimitControl, kIdcDetailOffice);
    EXPECT_EQ(check.limit, 32);
    // Fields a card dialog does not show are not checked.
    detail.full = false;
    EXPECT_TRUE(CheckDetail(detail).Ok());
}

TEST(ChoiceDialogs, OfferWhatThereIsAndCheckTheFirst)
{
    // Copy from the PC with an R-UIM: R-UIM checked, PC disabled.
    DestinationOptions options = DestinationChoices(kPhonebookKindPC, true);
    EXPECT_EQ(options.enabled, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(options.checked, kPhonebookKindRUIM);
    // Save number without an R-UIM: PC and data card, the R-UIM hidden.
    options = DestinationChoices(kPhonebookKindNone, false);
    EXPECT_EQ(options.enabled, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(options.shown, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(options.checked, kPhonebookKindPC);
    // Mobile and office: home disabled, mobile checked.
    NumberOptions numbers = NumberChoices("139", "", "021");
    EXPECT_EQ(numbers.enabled, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(numbers.checked, 0);
    EXPECT_EQ(NumberChoices("", "010", "021").checked, 1);
}

TEST(SearchButtons, FollowTheSelection)
{
    EXPECT_EQ(SearchButtonStates(0), (SearchButtons{false, false, false}));
    EXPECT_EQ(SearchButtonStates(1), (SearchButtons{true, true, true}));
    EXPECT_EQ(SearchButtonStates(3), (SearchButtons{true, false, true}));
}

} // namespace
