// The search window's model against the simulated card: the search modes
// over all stores, deleting found numbers, the selection handed back, and
// names of numbers from the card's phonebooks with rules and tails.
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "contacts_testing/CardWorkflowFixture.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace carddash::contacts;
using carddash::GetText;

namespace {

using SearchWorkflowTest = contacts_testing::CardWorkflowFixture;

// Records each row the model tells the view to remove, in call order, so the order of removals can
// be checked.
struct RecordingFindList : IFindListView {
    void DeleteRow(int row) override { rows.push_back(row); }
    std::vector<int> rows;
};

// Turns each hit into "name|number|location", where location is the model's RowLocationText value
// for that row, so whole result lists compare in one expectation.
std::vector<std::string> Rows(const CPhonebookSearchModel &model)
{
    std::vector<std::string> rows;
    for (int i = 0; i < model.Results().Count(); ++i) {
        const TFindResult &hit = model.Results().Hits()[i];
        rows.push_back(hit.name + "|" + hit.number + "|" + std::to_string(model.RowLocationText(i)));
    }
    return rows;
}

TEST_F(SearchWorkflowTest, SearchesEveryStoreAndDeletesTheFoundNumbers)
{
    // This contact has two numbers, so one name search gives two rows with the same name.
    set.PC().Add(TPhoneBookItemEx("Wang", "139001", "010001"));
    CardEntry("ME", 3, "138001", "wang li");
    CardEntry("SM", 2, "137001", "Zhao");
    CPhonebookSearchModel model(set, false, message, confirm, progress);

    // Name search ignores case: "WANG" finds both "Wang" and "wang li", but not "Zhao".
    model.Search("WANG", "");
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"Wang|139001|139", "Wang|010001|139", "wang li|138001|221"}));
    EXPECT_EQ(progress.RunCount(), 3u); // the data card, its emergency numbers and the R-UIM loaded

    // A number search also finds an entry that the test never added ("Police").
    model.Search("", "110");
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"Police|110|281"}));
    // With both criteria empty the model gives no hits at all, not every entry.
    model.Search("", "");
    EXPECT_EQ(model.Results().Count(), 0);

    // Spaces around the criteria are dropped: the name " " acts as empty and "001 " matches all
    // four numbers ending in 001.
    model.Search(" ", "001 ");
    ASSERT_EQ(Rows(model), (std::vector<std::string>{"Wang|139001|139", "Wang|010001|139", "wang li|138001|221",
                                                     "Zhao|137001|140"}));
    RecordingFindList view;
    // The view is told to remove the rows from the highest index down (3, 2, 0), so that removing
    // one row never shifts a row still to be removed.
    model.DeleteRows({0, 2, 3}, &view);
    EXPECT_EQ(view.rows, (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"Wang|010001|139"}));
    EXPECT_EQ(*set.PC().Contact(0), TPhoneBookItemEx("Wang", "", "010001"));
    EXPECT_TRUE(CardEntries("ME").empty());
    EXPECT_TRUE(CardEntries("SM").empty());
    // The last run is the deletion: it can be cancelled, its first step shows the deleting text,
    // and its last position is 3, one for each row.
    auto run = progress.Runs().back();
    EXPECT_TRUE(run.cancellable);
    EXPECT_EQ(run.steps.front().text, GetText(kTextDeleting));
    EXPECT_EQ(run.steps.back().position, 3);
    EXPECT_GE(session.PostedCount(carddash::events::NamesChanged::kNumber), 1u);

    // Deleting the only number left deletes the contact.
    model.DeleteRows({0}, &view);
    EXPECT_EQ(set.PC().GetCount(), 0);
    // Deleting a single row runs without a cancel button.
    EXPECT_FALSE(progress.Runs().back().cancellable);
}

TEST_F(SearchWorkflowTest, RowsFollowTheirEntriesAfterAFailedDeletion)
{
    for (int i = 1; i <= 4; ++i)
        CardEntry("ME", i, "55" + std::to_string(i), "m" + std::to_string(i));
    CPhonebookSearchModel model(set, false, message, confirm, progress);
    model.Search("", "55");
    ASSERT_EQ(model.Results().Count(), 4);
    // The card refuses after the first deletion (row 3): rows 0 and 1 stay.
    progress.SetStepHook([&](size_t, const carddash::ProgressStep &step) {
        if (step.position == 2 && step.text.empty()) card->SetPhonebookAccess(false);
    });
    RecordingFindList view;
    model.DeleteRows({1, 3}, &view);
    EXPECT_EQ(view.rows, (std::vector<int>{3}));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextDeleteFailed)}));
    card->SetPhonebookAccess(true);
    progress.SetStepHook(nullptr);
    // The indices now refer to the rows that are left (m1, m2, m3), so rows 2 and 0 are m3 and m1,
    // leaving only m2.
    model.DeleteRows({2, 0}, &view);
    EXPECT_EQ(CardEntries("ME"), (std::vector<std::string>{"2:552:m2"}));
    EXPECT_EQ(Rows(model), (std::vector<std::string>{"m2|552|221"}));
}

TEST_F(SearchWorkflowTest, TheOnlineLockKeepsCardHitsAndTheSelectionFollowsRowOrder)
{
    set.PC().Add(TPhoneBookItemEx("A", "1001", "", "2001"));
    CardEntry("ME", 1, "3001", "B");
    // A model created with false searches first, before the model created with true searches while
    // the session is online.
    CPhonebookSearchModel loaded(set, false, message, confirm, progress);
    loaded.Search("", "001");
    CPhonebookSearchModel model(set, true, message, confirm, progress);
    session.online = true;
    model.Search("", "001"); // the stores are searched as they are
    ASSERT_EQ(Rows(model), (std::vector<std::string>{"A|1001|139", "A|2001|139", "B|3001|221"}));
    // While online, this model refuses to delete: it shows the online message, keeps all three
    // rows and asks for no confirmation.
    model.DeleteRows({0, 2}, nullptr);
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextOnline)}));
    EXPECT_EQ(model.Results().Count(), 3);
    EXPECT_EQ(confirm.Asked(), 0);

    // The rows are given as 2, 0, but the selection comes back in row order: A before B.
    model.Choose({2, 0}, CPhonebookSearchModel::kActionMessage);
    EXPECT_EQ(model.Selection(), (std::vector<carddash::Recipient>{{"A", "1001"}, {"B", "3001"}}));
    EXPECT_EQ(model.Action(), CPhonebookSearchModel::kActionMessage);
}

TEST_F(SearchWorkflowTest, NamesOfNumbersComeFromTheCardStoresWithTheRulesFile)
{
    CardEntry("ME", 1, "+8613912345678", "Card tail");
    CardEntry("SM", 1, "012345678", "Ruim rule");
    set.Device().EnsureLoaded(false);
    set.Ruim().EnsureLoaded(false);
    // "13912345678" finds "+8613912345678" by its tail; "12345678" matches nothing yet and gives
    // the unknown-name text.
    EXPECT_EQ(set.GetNameByNumber("13912345678"), "Card tail");
    EXPECT_EQ(set.GetNameByNumber("12345678"), GetText(kTextUnknownName));
    // The program folder's rules file, read at the first lookup with it.
    {
        std::ofstream rules(env.root + "/bin/PBMatchRules.txt", std::ios::binary);
        rules << "# a national prefix\r\n   0XXXXXXXX\r\n";
    }
    set.SetMatchRules(nullptr);
    // The comment line is dropped, and the rule is trimmed and lower-cased.
    EXPECT_EQ(MatchRules().Rules(), (std::vector<std::string>{"0xxxxxxxx"}));
    // With the rule, "12345678" matches "012345678": one leading 0 followed by eight digits, the
    // same shape as the pattern's 0 and eight x.
    EXPECT_EQ(set.GetNameByNumber("12345678"), "Ruim rule");
    EXPECT_EQ(set.GetNameByNumber("13912345678"), "Card tail");
}

} // namespace
