// A card phonebook store over the phonebook commands: loading with its
// progress, the free index, the card's limits, and the card written before
// the records change.
#include "card/contacts/PhonebookEmbed.h"
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "card_testing/ScriptedPrompts.h"
#include "contacts_testing/FakePhonebookAPI.h"
#include "contacts_testing/TestSession.h"

#include <gtest/gtest.h>

using namespace carddash::contacts;
using contacts_testing::FakePhonebookAPI;

namespace {

TEST(PhonebookEmbed, StorageCodesAndCardLimits)
{
    struct {
        const char *storage;
        int code;
    } codes[] = {{"", 0}, {"LD", 1}, {"EN", 2}, {"MC", 3}, {"ME", 4}, {"MT", 5}, {"RC", 6}, {"SM", 4}, {"xx", 4}};
    // SM and any unknown name share ME's code 4, and the empty name gives 0.
    for (auto c : codes)
        EXPECT_EQ(StorageCode(c.storage), c.code) << c.storage;

    const std::string wang = "\xCD\xF5"; // one double-byte character
    struct {
        const char *label;
        std::string text;
        size_t max;
        std::string fitted;
    } fits[] = {
        {"short enough", "Wang", 16, "Wang"},
        {"ASCII cut", "ABCDEFGHIJKLMNOPQRST", 16, "ABCDEFGHIJKLMNOP"},
        {"nine double-byte characters",
         [&] {
             std::string s;
             for (int i = 0; i < 9; ++i)
                 s += wang;
             return s;
         }(),
         16,
         [&] {
             std::string s;
             for (int i = 0; i < 8; ++i)
                 s += wang;
             return s;
         }()},
        {"never half a character", "a" + wang + wang + wang + wang + wang + wang + wang + wang, 16,
         "a" + wang + wang + wang + wang + wang + wang + wang},
        {"a number of 40 digits", std::string(40, '5'), 32, std::string(32, '5')},
    };
    // FitToCard never splits a double-byte character. Nine of them (18 bytes) fitted to 16 keep
    // eight. With a leading "a", 1 + 16 = 17 bytes, and cutting one byte would leave half a
    // character, so the whole last one goes and 15 bytes remain.
    for (const auto &f : fits)
        EXPECT_EQ(FitToCard(f.text, f.max), f.fitted) << f.label;
}

// SetUp points the session at the fake card. store is constructed before SetUp runs, so at that
// point the session has no API yet.
struct EmbedFixture : ::testing::Test {
    FakePhonebookAPI card;
    contacts_testing::TestSession session;
    card_testing::ScriptedProgressRunner runner;
    CPhonebookEmbed store{session, "ME", &runner};
    // Declared after card, so this binds to the map entry that operator[] creates with the default
    // range 1..100.
    FakePhonebookAPI::Storage &me = card.storages[kPBStorageDevice];

    void SetUp() override { session.api = &card; }
    void Entries(std::initializer_list<std::tuple<int, const char *, const char *>> entries)
    {
        for (auto [index, name, number] : entries)
            me.entries[index] = {name, number, index};
    }
    // Card indexes in the current list order; the downcast relies on every record of this store
    // being a TPhoneBookItemEmbed.
    std::vector<int> CardIndexes()
    {
        std::vector<int> out;
        for (int i = 0; i < store.GetCount(); ++i)
            out.push_back(static_cast<const TPhoneBookItemEmbed *>(store.GetAt(i))->cardIndex);
        return out;
    }
};

// In the range 1..4 each index gives one progress step. Empty indexes show the loading text and
// filled ones show "name [number]".
TEST_F(EmbedFixture, LoadingShowsEachIndexAndMarksACompleteStoreLoaded)
{
    me.first = 1;
    me.last = 4;
    Entries({{2, "Wang", "139"}, {4, "", "110"}});
    store.EnsureLoaded(true);
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(CardIndexes(), (std::vector<int>{2, 4}));
    // Capacity is the size of the range (4), not the count of filled entries.
    EXPECT_EQ(store.GetCapacity(), 4);
    ASSERT_EQ(runner.RunCount(), 1u);
    auto run = runner.Runs()[0];
    EXPECT_FALSE(run.cancellable);
    EXPECT_FALSE(run.withParent);
    const std::string empty = carddash::GetText(kTextLoadingPhonebook);
    std::vector<std::string> texts;
    for (const auto &step : run.steps) {
        EXPECT_EQ(step.range, 4);
        texts.push_back(std::to_string(step.position) + " " + step.text);
    }
    // Index 4 has an empty name, so its text starts with a space before the bracketed number.
    EXPECT_EQ(texts, (std::vector<std::string>{"1 " + empty, "2 Wang [139]", "3 " + empty, "4  [110]"}));
    bool loaded = false;
    // The load is reported to the session under the storage's name, together with one NamesChanged
    // event.
    EXPECT_TRUE(session.LoadedReported("ME", loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(session.PostedCount(carddash::events::NamesChanged::kNumber), 1u);
    // Loaded once: a second use reads nothing.
    int reads = card.reads;
    store.EnsureLoaded(true);
    EXPECT_EQ(card.reads, reads);

    // The emergency numbers say so for their empty indexes.
    CPhonebookEmbed emergency(session, "EN", &runner);
    // EN keeps the default first index 1, so last = 2 gives exactly two steps.
    card.storages[kPBStorageEmergency].last = 2;
    card.storages[kPBStorageEmergency].entries[2] = {"Police", "110", 2};
    emergency.EnsureLoaded(true);
    auto steps = runner.Runs().back().steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, carddash::GetText(kTextLoadingEmergency));
    EXPECT_EQ(steps[1].text, "Police [110]");
}

TEST_F(EmbedFixture, AFailedIndexLeavesTheStoreUnloadedAndTheNextUseLoadsAfresh)
{
    me.last = 5;
    Entries({{1, "A", "1"}, {3, "C", "3"}});
    me.failingReads = {2};
    // The read at index 2 fails, so the store stays unloaded but keeps what it did read.
    store.EnsureLoaded(false);
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(store.GetCount(), 2); // index 2 skipped
    me.failingReads.clear();
    Entries({{2, "B", "2"}});
    // The store reloads from scratch rather than adding to what it kept, so each index appears
    // once.
    store.EnsureLoaded(false);
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(CardIndexes(), (std::vector<int>{1, 2, 3})); // not twice
}

TEST_F(EmbedFixture, NothingIsLoadedUnderTheOnlineLockOrWhenTheStorageIsRefused)
{
    Entries({{1, "A", "1"}});
    session.online = true;
    store.EnsureLoaded(true);
    // Under the online lock not even a progress run starts, so the check comes before any card
    // access.
    EXPECT_EQ(card.reads, 0);
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(runner.RunCount(), 0u);
    session.online = false;
    me.refuseSelect = true;
    store.EnsureLoaded(false);
    // A refused storage selection leaves no records and no loaded mark.
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_EQ(store.GetCount(), 0);
    // No service at all.
    session.api = nullptr;
    store.EnsureLoaded(false);
    EXPECT_FALSE(store.IsLoaded());
}

TEST_F(EmbedFixture, EmptyAndTinyStorages)
{
    me.last = 10;
    store.EnsureLoaded(false);
    // All ten indexes read empty, so nothing failed.
    EXPECT_TRUE(store.IsLoaded()); // all empty: an empty, loaded store
    EXPECT_EQ(store.GetCount(), 0);
    CPhonebookEmbed ruim(session, "");
    // A one-index range reports capacity 0 and no free index, so Add fails without a card write.
    card.storages[kPBStorageRUIM].first = card.storages[kPBStorageRUIM].last = 1;
    ruim.EnsureLoaded(false);
    EXPECT_EQ(ruim.GetCapacity(), 0);
    EXPECT_EQ(ruim.FirstFreeIndex(), -1);
    EXPECT_FALSE(ruim.Add(TPhoneBookItem("A", "1")));
    EXPECT_TRUE(card.writes.empty());
}

// A range from the card that an int cannot span, or that starts below 0,
// is no phonebook: nothing is read and the store stays unloaded.
TEST_F(EmbedFixture, ARangeNoCardHasLoadsNothing)
{
    // 1..INT_MAX has a size no int can hold, and INT_MIN..5 starts below 0; 0..10000 is refused as
    // well.
    const std::pair<int, int> ranges[] = {{1, 2147483647}, {-2147483647 - 1, 5}, {0, 10000}};
    for (auto [first, last] : ranges) {
        me.first = first;
        me.last = last;
        // Reset for each range so that each case counts only its own reads.
        card.reads = 0;
        store.EnsureLoaded(false);
        EXPECT_FALSE(store.IsLoaded()) << first << ".." << last;
        EXPECT_EQ(card.reads, 0) << first << ".." << last;
        EXPECT_EQ(store.GetCapacity(), 0) << first << ".." << last;
    }
    me.first = 1;
    // kCardRangeMax itself is accepted, so the bound is inclusive.
    me.last = kCardRangeMax;
    store.EnsureLoaded(false);
    EXPECT_TRUE(store.IsLoaded());
    EXPECT_EQ(store.GetCapacity(), kCardRangeMax);
}

TEST_F(EmbedFixture, AddTakesTheFirstFreeIndexAndCutsToTheCardsLimits)
{
    me.last = 10;
    Entries({{1, "A", "1"}, {2, "B", "2"}, {4, "D", "4"}});
    store.EnsureLoaded(false);
    // Indexes 1, 2 and 4 are taken in 1..10, so 3 is the first free one and then 5.
    EXPECT_EQ(store.FirstFreeIndex(), 3);
    const std::string wang = "\xCD\xF5";
    std::string longName;
    for (int i = 0; i < 9; ++i)
        longName += wang;
    // The 18-byte name and the 35-digit number are cut to 16 and 32 before the write; the fake
    // refuses anything longer.
    ASSERT_TRUE(store.Add(TPhoneBookItem(longName, std::string(35, '8'))));
    ASSERT_EQ(card.writes.size(), 1u);
    EXPECT_EQ(card.writes[0].index, 3);
    EXPECT_EQ(card.writes[0].name, longName.substr(0, 16));
    EXPECT_EQ(card.writes[0].number, std::string(32, '8'));
    EXPECT_EQ(store.GetAt(3)->name, longName.substr(0, 16)); // held as the card holds it
    EXPECT_EQ(store.FirstFreeIndex(), 5);

    // A record without a number is refused.
    EXPECT_FALSE(store.Add(TPhoneBookItem("no number", "")));
    me.failingWrites = {5};
    // The write fails at 5, the next free index, and the list keeps its four entries.
    EXPECT_FALSE(store.Add(TPhoneBookItem("E", "5")));
    EXPECT_EQ(store.GetCount(), 4); // unchanged after a refused write
}

TEST_F(EmbedFixture, DeleteAndEditWriteTheEntrysCardIndex)
{
    Entries({{7, "G", "7"}, {3, "C", "3"}});
    store.EnsureLoaded(false);
    store.Sort(true); // C(3), G(7)
    // After the sort, list position 1 is the entry at card index 7, and that is the index written.
    ASSERT_TRUE(store.Edit(TPhoneBookItem("G2", "77"), 1));
    EXPECT_EQ(card.writes.back().index, 7);
    EXPECT_EQ(store.GetAt(1)->name, "G2");
    EXPECT_FALSE(store.Edit(TPhoneBookItem("G3", ""), 1)); // would clear the entry
    me.failingWrites = {3};
    // A failed card write keeps the entry in the list.
    EXPECT_FALSE(store.Delete(0));
    EXPECT_EQ(store.GetCount(), 2);
    me.failingWrites.clear();
    ASSERT_TRUE(store.Delete(0));
    // The fake erases an entry only on a write with empty name and number, so that is what Delete
    // sent.
    EXPECT_EQ(me.entries.count(3), 0u);
    EXPECT_EQ(CardIndexes(), (std::vector<int>{7}));
}

TEST_F(EmbedFixture, ADeletionAfterAnIncompleteLoadStillTakesTheEntryShown)
{
    me.last = 5;
    Entries({{1, "Z", "1"}, {2, "A", "2"}});
    me.failingReads = {5};
    store.EnsureLoaded(false);
    ASSERT_FALSE(store.IsLoaded());
    store.Sort(true); // shown: A (index 2), Z (index 1)
    me.failingReads.clear();
    ASSERT_TRUE(store.Delete(0)); // loads again, in card order, first
    // The entry shown at position 0 (card index 2) is the one removed, even though the reload
    // first puts the list back in card order.
    EXPECT_EQ(me.entries.count(2), 0u);
    EXPECT_EQ(me.entries.count(1), 1u);
    EXPECT_EQ(CardIndexes(), (std::vector<int>{1}));
}

TEST_F(EmbedFixture, DuplicatesOnTheCardCompareNameAndNumber)
{
    Entries({{1, "Wang", "139"}});
    store.EnsureLoaded(false);
    // Same name and number is identical; the same number under another name is partly a duplicate.
    EXPECT_EQ(store.CheckDuplicate(TPhoneBookItem("Wang", "139")), kDuplicateIdentical);
    EXPECT_EQ(store.CheckDuplicate(TPhoneBookItem("Li", "139")), kDuplicatePartly);
    EXPECT_EQ(store.CheckDuplicate(TPhoneBookItem("Li", "138")), kDuplicateNone);
    int index = -1;
    // An exact Find needs name and number both; a loose one matches on the number alone and
    // reports list position 0.
    EXPECT_FALSE(store.Find(TPhoneBookItem("Li", "139"), &index, true));
    EXPECT_TRUE(store.Find(TPhoneBookItem("Li", "139"), &index, false));
    EXPECT_EQ(index, 0);
}

} // namespace
