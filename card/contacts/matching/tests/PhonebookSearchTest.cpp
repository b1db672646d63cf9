// The contact search over the stores, deleting found numbers, and the
// remaining hits after a deletion.
#include "card/contacts/PhonebookSearch.h"
#include "card/contacts/PhonebookSet.h"
#include "contacts_testing/FakePhonebookAPI.h"
#include "contacts_testing/TestSession.h"

#include <gtest/gtest.h>

using namespace carddash::contacts;

namespace {

struct SearchFixture : ::testing::Test {
    contacts_testing::TestSession session;
    CPhonebookSet set{session};

    // The stores come in the order PC, data card, emergency, R-UIM, which is also the order of the
    // hits.
    std::vector<CPhonebook *> Stores() { return {&set.PC(), &set.Device(), &set.Emergency(), &set.Ruim()}; }
    // Each hit becomes "name|number|kind|position". The rows show kind 0 for mobile, 1 for office
    // and 2 for home.
    static std::vector<std::string> Rows(const std::vector<TFindResult> &hits)
    {
        std::vector<std::string> rows;
        for (const TFindResult &hit : hits)
            rows.push_back(hit.name + "|" + hit.number + "|" + std::to_string(hit.kind) + "|" +
                           std::to_string(hit.position));
        return rows;
    }
};

TEST_F(SearchFixture, ModesFindNamesNumbersOrBoth)
{
    // "Zhao" has only a home number, "0109999", which lacks "0001" and so drops out of the
    // by-number case.
    set.PC().Add(TPhoneBookItemEx("Wang", "1390001", "0100001", "0200001"));
    set.PC().Add(TPhoneBookItemEx("Zhao", "", "0109999"));
    set.Device().BeginLoad(1, 100);
    set.Device().AppendLoaded("wang li", "1380001", 1);
    // The two-byte name is one double-byte character. Its second byte is only a trail byte, so the
    // search never starts a compare there.
    set.Device().AppendLoaded("\xCD\xF5", "0001", 2);
    struct Case {
        const char *label;
        std::string name, number;
        std::vector<std::string> rows;
    } cases[] = {
        {"by name, case ignored, PC first",
         " WANG ",
         "",
         {"Wang|1390001|0|0", "Wang|0100001|2|0", "Wang|0200001|1|0", "wang li|1380001|0|0"}},
        {"by number: every number containing it",
         "",
         " 0001",
         {"Wang|1390001|0|0", "Wang|0100001|2|0", "Wang|0200001|1|0", "wang li|1380001|0|0", "\xCD\xF5|0001|0|1"}},
        {"by both", "zhao", "010", {"Zhao|0109999|2|1"}},
        {"both empty", "  ", "", {}},
        {"a double-byte name by its character", "\xCD\xF5", "", {"\xCD\xF5|0001|0|1"}},
        // "\xF5\x57" would straddle the two halves of a double-byte character.
        {"never half a double-byte character", "\xF5", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Rows(SearchPhonebooks(Stores(), c.name, c.number)), c.rows) << c.label;
    EXPECT_EQ(SearchModeOf(" ", "\t"), SearchMode::None);
}

TEST_F(SearchFixture, DeletingAFoundNumberOfAPCContactKeepsItsOtherNumbers)
{
    // Searching "0" finds Wang's home and Li's home, but not "139".
    set.PC().Add(TPhoneBookItemEx("Wang", "139", "010"));
    set.PC().Add(TPhoneBookItemEx("Li", "", "020"));
    std::vector<TFindResult> hits = SearchPhonebooks(Stores(), "", "0");
    ASSERT_EQ(Rows(hits), (std::vector<std::string>{"Wang|010|2|0", "Li|020|2|1"}));
    bool removed = true;
    EXPECT_TRUE(DeleteFindResult(hits[0], &removed));
    // Wang keeps the mobile, so the entry stays and only the home number is cleared.
    EXPECT_FALSE(removed);
    EXPECT_EQ(*set.PC().Contact(0), TPhoneBookItemEx("Wang", "139"));
    EXPECT_TRUE(DeleteFindResult(hits[1], &removed));
    // Li's only number is gone, so the whole entry is deleted.
    EXPECT_TRUE(removed);
    EXPECT_EQ(set.PC().GetCount(), 1);
    // A hit whose number is gone is refused.
    EXPECT_FALSE(DeleteFindResult(hits[0]));
    TFindResult badKind = SearchPhonebooks(Stores(), "", "139")[0];
    // Kind 7 is none of the three number kinds.
    badKind.kind = 7;
    EXPECT_FALSE(DeleteFindResult(badKind));
}

// Records the rows the list view was told to remove, in call order.
struct RecordingList : IFindListView {
    void DeleteRow(int row) override { deleted.push_back(row); }
    std::vector<int> deleted;
};

TEST_F(SearchFixture, RemainingHitsFollowTheirEntriesAfterADeletion)
{
    // Hits of several stores, deleted in any order: each deletion takes the
    // number the row shows.
    for (int i = 0; i < 6; ++i)
        set.PC().Add(TPhoneBookItemEx("pc" + std::to_string(i), "77" + std::to_string(i)));
    // "both" yields two hits, 771 and 778, so the PC gives eight hits and the card four, twelve in
    // all.
    set.PC().Add(TPhoneBookItemEx("both", "771", "778"));
    contacts_testing::FakePhonebookAPI card;
    for (int i = 0; i < 4; ++i)
        card.storages[kPBStorageDevice].entries[i + 1] = {"me" + std::to_string(i), "77" + std::to_string(i), i + 1};
    session.api = &card;
    set.Device().EnsureLoaded(false);
    CFindResults results;
    results.Assign(SearchPhonebooks(Stores(), "", "77"));
    ASSERT_EQ(results.Count(), 12);
    RecordingList list;
    // Rows are taken from the list as it stands after each deletion: 0 is pc0, 2 is pc3, 6 is me0,
    // 4 is the 771 of "both", then 0 is pc1.
    for (int row : {0, 2, 6, 4, 0}) {
        const TFindResult hit = results.Hits()[row];
        ASSERT_TRUE(results.DeleteRow(row, &list)) << hit.name;
        for (const TFindResult &other : results.Hits()) {
            const TPhoneBookItem *record = other.store->GetAt(other.position);
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(record->name, other.name);
        }
    }
    EXPECT_EQ(list.deleted, (std::vector<int>{0, 2, 6, 4, 0}));
    std::vector<std::string> left;
    for (int i = 0; i < set.PC().GetCount(); ++i)
        left.push_back(set.PC().GetAt(i)->name);
    // Deleted: pc0, pc3, the card's me0, the mobile of "both", pc1.
    EXPECT_EQ(left, (std::vector<std::string>{"pc2", "pc4", "pc5", "both"}));
    // "both" lost only its mobile, so it stays at position 3 with its home number.
    EXPECT_EQ(*set.PC().Contact(3), TPhoneBookItemEx("both", "", "778"));
    // Deleting me0 removed index 1 from the card itself, and the store's count still follows the
    // card.
    EXPECT_EQ(card.storages[kPBStorageDevice].entries.count(1), 0u);
    EXPECT_EQ(set.Device().GetCount(), static_cast<int>(card.storages[kPBStorageDevice].entries.size()));
}

} // namespace
