// The phonebook workflows against the simulated card through the real
// service library, with scripted user answers.
#include "card/TextTable.h"
#include "card/contacts/ContactNames.h"
#include "contacts_testing/CardWorkflowFixture.h"
#include "platform/FileUtil.h"

#include <gtest/gtest.h>

using namespace carddash::contacts;
using carddash::GetText;
using Location = PhonebookLocation;

namespace {

// Double-byte names in code page 936 and the same in UTF-8 (as the card
// tells them).
const std::string kWang = "\xCD\xF5", kWangUtf8 = "\xE7\x8E\x8B";
const std::string kLi = "\xC0\xEE", kLiUtf8 = "\xE6\x9D\x8E";

// Gives n copies of text; n of 0 or less gives an empty string.
std::string Repeat(const std::string &text, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += text;
    return out;
}

using PhonebookWorkflowTest = contacts_testing::CardWorkflowFixture;

// The three numbers become entries 2 to 4 after the existing entry 1, in mobile, home, office
// order.
TEST_F(PhonebookWorkflowTest, CopyingAContactWithThreeNumbersMakesThreeCardEntries)
{
    session.ruim = false; // PC and data card only: no destination to choose
    set.PC().Add(TPhoneBookItemEx("Wang", "13900000001", "01000000002", "02000000003", "w@x.y", "r"));
    CardEntry("ME", 1, "555", "Other");
    flows.CopyContacts(Location::PC, {0});
    EXPECT_EQ(CardEntries("ME"), (std::vector<std::string>{"1:555:Other", "2:13900000001:Wang", "3:01000000002:Wang",
                                                           "4:02000000003:Wang"}));
    EXPECT_TRUE(destination.asked.empty());
    auto runs = progress.Runs();
    // The load comes first because CopyContacts calls EnsureLoaded on the data card. One row means
    // the copy cannot be cancelled.
    ASSERT_EQ(runs.size(), 2u); // loading the data card, then the copy
    EXPECT_FALSE(runs[1].cancellable);
    EXPECT_EQ(runs[1].steps.front().text, GetText(kTextCopying));
    EXPECT_EQ(message.Count(), 0u);
    EXPECT_GE(session.PostedCount(carddash::events::NamesChanged::kNumber), 1u);

    // Again: the card holds the contact already.
    size_t writes = CardWrites();
    // The second copy finds the mobile pair on the card and skips the record whole, home and
    // office included.
    flows.CopyContacts(Location::PC, {0});
    EXPECT_EQ(CardWrites(), writes);
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextDuplicatesOnce)}));

    // And back: the three entries are the PC contact's own numbers under its
    // name, so nothing is added; the other card entry is.
    message.Clear();
    // Copying back, HoldsNumberUnderName finds each of the three entries among the PC contact's
    // numbers, so only Other is added.
    flows.CopyAllContacts(Location::Device);
    ASSERT_EQ(set.PC().GetCount(), 2);
    EXPECT_EQ(*set.PC().Contact(0), TPhoneBookItemEx("Wang", "13900000001", "01000000002", "02000000003", "w@x.y", "r"));
    EXPECT_EQ(*set.PC().Contact(1), TPhoneBookItemEx("Other", "555"));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextDuplicatesOnce)}));
}

// The expectations show names cut to 16 bytes without splitting a two-byte character: 18 bytes
// keep 8 pairs (16), A plus 8 pairs (17 bytes) keeps A plus 7 pairs (15), and 20 letters keep 16.
// The 40-digit number keeps 32.
TEST_F(PhonebookWorkflowTest, CopyingToTheCardCutsLongNamesAndNumbersInsteadOfFailing)
{
    session.ruim = false;
    set.PC().Add(TPhoneBookItemEx(Repeat(kWang, 9), std::string(40, '1'))); // 18 bytes, 40 digits
    set.PC().Add(TPhoneBookItemEx("A" + Repeat(kLi, 8), "13900000002"));    // 17 bytes
    set.PC().Add(TPhoneBookItemEx("ABCDEFGHIJKLMNOPQRST", "13900000003"));
    flows.CopyAllContacts(Location::PC);
    EXPECT_EQ(CardEntries("ME"),
              (std::vector<std::string>{"1:" + std::string(32, '1') + ":" + Repeat(kWangUtf8, 8),
                                        "2:13900000002:A" + Repeat(kLiUtf8, 7), "3:13900000003:ABCDEFGHIJKLMNOP"}));
    EXPECT_EQ(message.Count(), 0u);                  // no "copy failed"
    // Three rows make the copy cancellable.
    EXPECT_TRUE(progress.Runs().back().cancellable); // three rows
    // The store keeps the shortened name as it was sent, before the card's conversion to UTF-8.
    EXPECT_EQ(set.Device().GetAt(0)->name, Repeat(kWang, 8));

    // The shortened entries count as the same contacts the next time.
    size_t writes = CardWrites();
    flows.CopyAllContacts(Location::PC);
    // The shortened pairs match on the second copy, so nothing is written.
    EXPECT_EQ(CardWrites(), writes);
    EXPECT_TRUE(message.WasShown(kTextDuplicatesOnce));
}

// A's 21-digit mobile is left out and its 20-digit home number written; B's 20 digits are written;
// the too-long message appears once.
TEST_F(PhonebookWorkflowTest, CopyingToTheRuimLeavesOutNumbersOverTwentyDigits)
{
    set.PC().Add(TPhoneBookItemEx("A", std::string(21, '1'), std::string(20, '2')));
    set.PC().Add(TPhoneBookItemEx("B", std::string(20, '3')));
    destination.Answer(carddash::kPhonebookKindRUIM);
    flows.CopyAllContacts(Location::PC);
    ASSERT_EQ(destination.asked.size(), 1u);
    // The source kind is PC, and the fixture has an R-UIM present.
    EXPECT_EQ(destination.asked[0], std::make_pair(carddash::kPhonebookKindPC, true));
    EXPECT_EQ(CardEntries("SM"),
              (std::vector<std::string>{"1:" + std::string(20, '2') + ":A", "2:" + std::string(20, '3') + ":B"}));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextNumberOver20)}));
    EXPECT_TRUE(CardEntries("ME").empty());
}

// Two/222 is already on the PC and is skipped; One/111 becomes PC row 1.
TEST_F(PhonebookWorkflowTest, CopyingFromTheCardToThePCAndAFullDestination)
{
    CardEntry("ME", 1, "111", "One");
    CardEntry("ME", 2, "222", "Two");
    set.Device().EnsureLoaded(true);
    set.PC().Add(TPhoneBookItemEx("Two", "222"));
    destination.Answer(carddash::kPhonebookKindPC);
    flows.CopyAllContacts(Location::Device);
    ASSERT_EQ(set.PC().GetCount(), 2);
    EXPECT_EQ(*set.PC().Contact(1), TPhoneBookItemEx("One", "111"));
    EXPECT_TRUE(message.WasShown(kTextDuplicatesOnce));
    std::string file;
    ASSERT_TRUE(platform::ReadWholeFile(env.root + "/Phonebook.txt", file));
    // The file holds both contacts after the copy.
    EXPECT_EQ(ParsePhonebookFile(file).size(), 2u); // written once the copy ended

    // The R-UIM of 1 to 10 with 9 entries takes one more.
    for (int i = 1; i <= 9; ++i)
        CardEntry("SM", i, std::to_string(900 + i), "R");
    message.Clear();
    destination.Answer(carddash::kPhonebookKindRUIM);
    // The first number of Three takes index 10, and the second meets CopyNumber's full check,
    // which shows kTextFull and stops.
    set.PC().Add(TPhoneBookItemEx("Three", "333", "3333"));
    flows.CopyContacts(Location::PC, {2});
    EXPECT_EQ(CardEntries("SM").back(), "10:333:Three");
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextFull)}));
}

TEST_F(PhonebookWorkflowTest, NewContactAsksAboutDuplicatesAndShowsTheDialogAgain)
{
    set.PC().Add(TPhoneBookItemEx("Wang", "139", "010", "020", "w@x.y", "r"));
    detail.Answer(Detail("Wang", "139", "010", "020", "w@x.y", "r")); // identical
    detail.Answer(Detail("Wang", "138"));                             // the same name
    detail.Answer(Detail("Wang", "137"));
    // IDOK closes the identical message, IDNO refuses 138 and the dialog shows again, and IDYES
    // accepts 137.
    message.Answer({platform::IDOK, platform::IDNO, platform::IDYES});
    EXPECT_TRUE(flows.NewContact(Location::PC, &list));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextAlreadyExists), GetText(kTextPartlyDuplicate),
                                                         GetText(kTextPartlyDuplicate)}));
    ASSERT_EQ(detail.opened.size(), 3u);
    EXPECT_EQ(detail.opened[0].caption, GetText(kTextNewContactCaption));
    EXPECT_TRUE(detail.opened[0].full);
    EXPECT_EQ(detail.opened[0].name, "");
    // The third opening still shows 138, the values of the refused second answer.
    EXPECT_EQ(detail.opened[2].mobile, "138"); // shown again with the refused values
    ASSERT_EQ(set.PC().GetCount(), 2);
    EXPECT_EQ(*set.PC().Contact(1), TPhoneBookItemEx("Wang", "137"));
    // Row 1 is GetCount() minus 1 after the add.
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"update 1"}));
    EXPECT_EQ(session.PostedCount(carddash::events::NamesChanged::kNumber), 1u);
    auto steps = progress.Runs().back().steps;
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].text, GetText(kTextAdding));
    // The second step's position is 2 of 2, after a successful write.
    EXPECT_EQ(steps[1].position, 2);
}

TEST_F(PhonebookWorkflowTest, NewContactOnTheDataCardTakesTheFirstFreeIndex)
{
    CardEntry("ME", 1, "101", "A");
    CardEntry("ME", 2, "102", "B");
    CardEntry("ME", 4, "104", "D");
    detail.Answer(Detail(kLi, "138"));
    // Indexes 1, 2 and 4 are taken, so the card puts the new entry at 3; the list row is
    // GetCount() minus 1, here 3.
    EXPECT_TRUE(flows.NewContact(Location::Device, &list));
    EXPECT_EQ(CardEntries("ME")[2], "3:138:" + kLiUtf8);
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"update 3"}));
    EXPECT_FALSE(detail.opened[0].full);
    EXPECT_EQ(detail.opened[0].mode, carddash::kPhonebookKindCard);
    // The same entry again is identical: refused, and Cancel ends it.
    detail.Answer(Detail(kLi, "138"));
    EXPECT_FALSE(flows.NewContact(Location::Device, &list));
    EXPECT_TRUE(message.WasShown(kTextAlreadyExists));
    // A card that refuses the write.
    card->SetPhonebookAccess(false);
    detail.Answer(Detail("C", "103"));
    // The write fails in the worker, so the message is shown and the call gives false.
    EXPECT_FALSE(flows.NewContact(Location::Device, &list));
    EXPECT_TRUE(message.WasShown(kTextWriteCardFailed));
}

TEST_F(PhonebookWorkflowTest, EditingWritesOnlyAChangeAndAsksOnlyAboutTheOtherContacts)
{
    CardEntry("ME", 5, "139", "Wang");
    CardEntry("ME", 6, "188", "Zhao");
    set.Device().EnsureLoaded(true);
    const size_t writes = CardWrites();
    detail.Answer(Detail("Wang", "139"));
    // Unchanged values give false and no write.
    EXPECT_FALSE(flows.EditContact(Location::Device, 0, &list));
    EXPECT_EQ(CardWrites(), writes);
    EXPECT_EQ(detail.opened[0].caption, GetText(kTextEditContactCaption));
    EXPECT_EQ(detail.opened[0].mobile, "139");

    // The contact is no duplicate of itself: a new number alone asks nothing.
    detail.Answer(Detail("Wang", "1390"));
    EXPECT_TRUE(flows.EditContact(Location::Device, 0, &list));
    EXPECT_TRUE(message.Texts().empty());
    EXPECT_EQ(CardEntries("ME"), (std::vector<std::string>{"5:1390:Wang", "6:188:Zhao"}));

    // Another contact's number: the question, then the write.
    detail.Answer(Detail("Wang", "188"));
    message.Answer({platform::IDYES});
    EXPECT_TRUE(flows.EditContact(Location::Device, 0, &list));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextPartlyDuplicate)}));
    EXPECT_EQ(CardEntries("ME"), (std::vector<std::string>{"5:188:Wang", "6:188:Zhao"}));
    // Only the two successful edits update row 0.
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"update 0", "update 0"}));

    card->SetPhonebookAccess(false);
    detail.Answer(Detail("Li", "1"));
    EXPECT_FALSE(flows.EditContact(Location::Device, 0, &list));
    EXPECT_TRUE(message.WasShown(kTextEditFailed));
    // A refused edit leaves the store's entry as it was.
    EXPECT_EQ(set.Device().GetAt(0)->name, "Wang");
}

TEST_F(PhonebookWorkflowTest, DeletingGoesFromTheLastRowAndStopsAtTheFirstFailure)
{
    for (int i = 1; i <= 10; ++i)
        CardEntry("ME", i, std::to_string(100 + i), "n" + std::to_string(i));
    set.Device().EnsureLoaded(true);
    // Rows 2, 5 and 9: the card refuses from the second deletion on.
    progress.SetStepHook([&](size_t run, const carddash::ProgressStep &step) {
        // Run 0 is the load. In the delete run, position 1 is set before the second deletion, so
        // row 8 (card index 9) goes and row 4 (card index 5) fails.
        if (run == 1 && step.position == 1) card->SetPhonebookAccess(false);
    });
    // 1 is the smallest row asked for, still present among the 9 left.
    EXPECT_EQ(flows.DeleteContacts(Location::Device, {4, 1, 8}, &list), 1);
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"delete 8"}));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextDeleteFailed)}));
    EXPECT_TRUE(progress.Runs().back().cancellable);
    EXPECT_EQ(set.Device().GetCount(), 9);
    EXPECT_EQ(card->State().phonebook.storages.at("ME").entries.count(9), 0u);
    EXPECT_EQ(card->State().phonebook.storages.at("ME").entries.count(2), 1u);
    EXPECT_EQ(confirm.Asked(), 1);

    card->SetPhonebookAccess(true);
    progress.SetStepHook(nullptr);
    // Row 4 (card index 5) goes first, then row 1 (card index 2); 1 is below the 7 left.
    EXPECT_EQ(flows.DeleteContacts(Location::Device, {1, 4}, &list), 1);
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"delete 8", "delete 4", "delete 1"}));
    EXPECT_EQ(CardEntries("ME"), (std::vector<std::string>{"1:101:n1", "3:103:n3", "4:104:n4", "6:106:n6", "7:107:n7",
                                                           "8:108:n8", "10:110:n10"}));
    // Declined: nothing happens.
    confirm.Answer({false});
    EXPECT_EQ(flows.ClearContacts(Location::Device, &list), -1);
    EXPECT_EQ(set.Device().GetCount(), 7);
}

TEST_F(PhonebookWorkflowTest, ACancelledClearEndsAfterTheStepInProgress)
{
    set.PC().Add(TPhoneBookItemEx("a", "1"));
    set.PC().Add(TPhoneBookItemEx("b", "2"));
    set.PC().Add(TPhoneBookItemEx("c", "3"));
    set.PC().Add(TPhoneBookItemEx("d", "4"));
    // The stop comes after the step for row 2, so rows 3 and 2 go and the result is 0, the
    // smallest row, with 2 left.
    progress.CancelAt(0, 1);
    EXPECT_EQ(flows.ClearContacts(Location::PC, &list), 0);
    EXPECT_EQ(list.Calls(), (std::vector<std::string>{"delete 3", "delete 2"}));
    EXPECT_EQ(set.PC().GetCount(), 2);
    std::string file;
    ASSERT_TRUE(platform::ReadWholeFile(env.root + "/Phonebook.txt", file));
    // The file holds the two contacts left.
    EXPECT_EQ(ParsePhonebookFile(file).size(), 2u);
}

TEST_F(PhonebookWorkflowTest, TheOnlineLockRefusesWhatWouldReachTheCard)
{
    CardEntry("ME", 1, "101", "A");
    set.Device().EnsureLoaded(true);
    set.PC().Add(TPhoneBookItemEx("P", "1"));
    session.online = true;
    session.ruim = false;
    const size_t writes = CardWrites();
    // Seven refusals: the clear, the PC delete (deleting is refused everywhere while online), the
    // copy from the card, the PC copy whose destination without an R-UIM is the card, the new
    // R-UIM contact, the card edit, and the save to the card.
    EXPECT_EQ(flows.ClearContacts(Location::Device, &list), -1);
    EXPECT_EQ(flows.DeleteContacts(Location::PC, {0}, &list), -1);
    flows.CopyContacts(Location::Device, {0});
    flows.CopyContacts(Location::PC, {0});
    EXPECT_FALSE(flows.NewContact(Location::Ruim, &list));
    EXPECT_FALSE(flows.EditContact(Location::Device, 0, &list));
    destination.Answer(carddash::kPhonebookKindCard);
    EXPECT_FALSE(flows.SaveNumber(SavePanel::ReadMessage, "139"));
    EXPECT_EQ(message.Texts(), std::vector<std::string>(7, GetText(kTextOnline)));
    EXPECT_EQ(confirm.Asked(), 0);
    EXPECT_TRUE(detail.opened.empty());
    EXPECT_EQ(CardWrites(), writes);
    EXPECT_EQ(set.PC().GetCount(), 1);
    EXPECT_EQ(progress.RunCount(), 1u); // only the load before going online
}

TEST_F(PhonebookWorkflowTest, SavingANumberRespectsTheRuimAndDataCardLimits)
{
    const std::string twenty(20, '7'), twentyOne(21, '7');
    // The read-message panel: 21 digits do not go to the R-UIM, 20 do.
    destination.Answer(carddash::kPhonebookKindRUIM);
    detail.Answer(Detail("Far", twentyOne));
    EXPECT_FALSE(flows.SaveNumber(SavePanel::ReadMessage, twentyOne, "Far"));
    EXPECT_EQ(message.Texts(), (std::vector<std::string>{GetText(kTextNumberOver20)}));
    EXPECT_TRUE(CardEntries("SM").empty());
    ASSERT_EQ(detail.opened.size(), 1u);
    // The dialog opens with the number and name that were passed in.
    EXPECT_EQ(detail.opened[0].mobile, twentyOne);
    EXPECT_EQ(detail.opened[0].name, "Far");
    EXPECT_EQ(detail.opened[0].mode, carddash::kPhonebookKindRUIM);
    // No source kind; the fixture has an R-UIM.
    EXPECT_EQ(destination.asked[0], std::make_pair(carddash::kPhonebookKindNone, true));

    destination.Answer(carddash::kPhonebookKindRUIM);
    detail.Answer(Detail("Far", twenty));
    EXPECT_TRUE(flows.SaveNumber(SavePanel::ReadMessage, twenty, "Far"));
    EXPECT_EQ(CardEntries("SM"), (std::vector<std::string>{"1:" + twenty + ":Far"}));
    auto run = progress.Runs().back();
    EXPECT_FALSE(run.cancellable);
    // AddContactFromPanel runs its worker neither cancellable nor with a parent.
    EXPECT_FALSE(run.withParent);
    EXPECT_EQ(run.text, GetText(kTextAdding));

    // The call-record panel names the contact in its refusal.
    message.Clear();
    destination.Answer(carddash::kPhonebookKindRUIM);
    detail.Answer(Detail("Far", twentyOne));
    // The call-record panel refuses in SaveNumber itself, with the name before the text.
    EXPECT_FALSE(flows.SaveNumber(SavePanel::CallRecords, twentyOne));
    destination.Answer(carddash::kPhonebookKindCard);
    detail.Answer(Detail("Longer", std::string(33, '8')));
    // 33 digits are over the data card's 32.
    EXPECT_FALSE(flows.SaveNumber(SavePanel::CallRecords, std::string(33, '8')));
    EXPECT_EQ(message.Texts(),
              (std::vector<std::string>{"Far" + GetText(kTextNumberOver20), "Longer" + GetText(kTextNumberOver32)}));
    // To the PC: all six fields, straight into the store.
    destination.Answer(carddash::kPhonebookKindPC);
    detail.Answer(Detail("Home", "139", "010", "", "h@x.y", "from a message"));
    EXPECT_TRUE(flows.SaveNumber(SavePanel::ReadMessage, "139"));
    EXPECT_EQ(*set.PC().Contact(0), TPhoneBookItemEx("Home", "139", "010", "", "h@x.y", "from a message"));
    EXPECT_TRUE(detail.opened.back().full);
    // At least 3: SaveNumber posts after AddContactFromPanel whether it succeeded or not (the
    // refused and accepted R-UIM saves and the PC save), but the call-record refusals return
    // before posting.
    EXPECT_GE(session.PostedCount(carddash::events::NamesChanged::kNumber), 3u);
}

} // namespace
