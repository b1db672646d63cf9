// What the message panels decide, without windows: the editor's counter
// and its red state, the read panel's counter and views, what one message
// allows (no reply from voice mail, no save for a known number), the
// recipients list and the numbers the select dialog offers, and the
// template dialog's choices against its file.
#include "carddash/ui/SMSPanelModels.h"
#include "card/SMSNames.h"
#include "card/TextTable.h"
#include "card/contacts/PhonebookSet.h"
#include "contacts_testing/TestSession.h"
#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;

namespace {

// n copies of the double-byte character "中" (code page 936).
std::string Chinese(int n)
{
    // Each character adds two bytes, so Chinese(70) is 140 bytes but the counter counts it as 70
    // characters.
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\xD6\xD0";
    return text;
}

// Only number, state and time vary between the records built here. The text is always "hello", and
// every other field keeps TSMSRecord's default.
TSMSRecord Message(const std::string &number, int state, int64_t time = 1000)
{
    TSMSRecord record;
    record.number = number;
    record.state = state;
    record.time = time;
    record.text = "hello";
    return record;
}

TEST(WriteCounter, CountsCharactersAgainstTheLimitOfTheTextsClass)
{
    struct Case {
        std::string text;
        std::string shown;
        bool red;
    };
    // Any double-byte pair switches the limit to 70 and counts as one character, so "a" plus one
    // pair shows "2/70". Single-byte text keeps 160. CR LF counts as two characters: 4 + 2 + 5
    // gives "11/160". The count passing its limit is what turns the counter red.
    const Case cases[] = {
        {"", "0/160", false},
        {Chinese(70), "70/70", false},
        {Chinese(71), "71/70", true},
        {"a" + Chinese(1), "2/70", false},
        {std::string(160, 'x'), "160/160", false},
        {std::string(161, 'x'), "161/160", true},
        {std::string(140, 'x') + "\x80", "141/140", true}, // a byte above 127 that leads nothing: 8-bit
        {"line\r\nbreak", "11/160", false},
    };
    for (const Case &c : cases) {
        const TextCounter counter = CountMessageText(c.text);
        EXPECT_EQ(counter.text, c.shown) << c.text;
        EXPECT_EQ(counter.over, c.red) << c.text;
    }
}

TEST(ReadCounter, UnreadRecordsAndCapacityOfTheBox)
{
    // Every number gets the same name, because this test looks only at counts and states.
    CSMSRows rows([](const std::string &) { return std::string("<?>"); });
    std::vector<TSMSRecord> records;
    // The first three records are unread, so the counter starts at 3 unread of 10. The default
    // capacity is expected to print as 9999.
    for (int i = 0; i < 10; ++i)
        records.push_back(Message("100" + std::to_string(i), i < 3 ? kSMSUnread : kSMSRead));
    rows.Assign(records);
    EXPECT_EQ(SMSCounterText(rows.Unread(), rows.Count(), kDefaultBoxCapacity), "3/10/9999");
    // Rows follow the box's changes.
    rows.Update(0, Message("1000", kSMSRead));
    rows.Insert(0, Message("2000", kSMSUnread));
    rows.Remove(5);
    EXPECT_EQ(SMSCounterText(rows.Unread(), rows.Count(), 30), "3/10/30");
    // A card box whose capacity the card has not told yet.
    EXPECT_EQ(SMSCounterText(rows.Unread(), rows.Count(), 0), "3/10");
    EXPECT_EQ(rows.At(0).record.number, "2000");
    // An unread row yields its state as the icon. A sent row yields none.
    EXPECT_EQ(CSMSRows::Icon(rows.At(0)), std::optional<int>(kSMSUnread));
    EXPECT_EQ(CSMSRows::Icon(SMSRow{Message("1", kSMSSent), ""}), std::nullopt);
}

TEST(ReadCounter, NamesAreLookedUpOncePerNumberAndAgainOnRefresh)
{
    int lookups = 0;
    std::string known = "Li";
    CSMSRows rows([&](const std::string &number) {
        ++lookups;
        return number == "1" ? known : std::string("<unknown>");
    });
    // Four rows carry two distinct numbers, so two lookups show that the names are cached per
    // number. RefreshNames calls the lookup again, which is how the changed name reaches row 3.
    rows.Assign({Message("1", 0), Message("2", 0), Message("1", 0), Message("1", 0)});
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(rows.At(2).name, "Li");
    EXPECT_EQ(rows.At(1).name, "<unknown>");
    known = "Li Si";
    rows.RefreshNames();
    EXPECT_EQ(rows.At(3).name, "Li Si");
}

TEST(ReadViews, BoxesListsAndLocationsOfTheViews)
{
    struct Case {
        SMSView view;
        SMSBoxId box;
        int list;
    };
    // The PC and card locations of a folder share one list control. Voice mail has its own list.
    const Case cases[] = {
        {{SMSFolder::Inbox, SMSLocation::PC}, SMSBoxId::PCInbox, kIdcInboxList},
        {{SMSFolder::Inbox, SMSLocation::Card}, SMSBoxId::CardInbox, kIdcInboxList},
        {{SMSFolder::Inbox, SMSLocation::VoiceMail}, SMSBoxId::VoiceMail, kIdcVoiceMailList},
        {{SMSFolder::Outbox, SMSLocation::PC}, SMSBoxId::PCOutbox, kIdcOutboxList},
        {{SMSFolder::Outbox, SMSLocation::Card}, SMSBoxId::CardOutbox, kIdcOutboxList},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(BoxOfView(c.view), c.box);
        EXPECT_EQ(ListOfView(c.view), c.list);
    }
    // The outbox has no voice mail: the card is shown instead.
    EXPECT_EQ(ChangeFolder({SMSFolder::Inbox, SMSLocation::VoiceMail}, SMSFolder::Outbox),
              (SMSView{SMSFolder::Outbox, SMSLocation::Card}));
    EXPECT_EQ(ChangeFolder({SMSFolder::Inbox, SMSLocation::PC}, SMSFolder::Outbox),
              (SMSView{SMSFolder::Outbox, SMSLocation::PC}));
    // The outbox offers only the PC and the card.
    EXPECT_EQ(LocationsOf(SMSFolder::Outbox).size(), 2u);
    // Copy only from the card; delete everywhere.
    const ReadPanelButtons pc = ReadButtons({SMSFolder::Inbox, SMSLocation::PC}, 5, 1);
    EXPECT_TRUE(pc.deleteSelected && pc.deleteAll);
    EXPECT_FALSE(pc.copy || pc.copyAll);
    const ReadPanelButtons card = ReadButtons({SMSFolder::Outbox, SMSLocation::Card}, 5, 0);
    EXPECT_FALSE(card.copy || card.deleteSelected);
    EXPECT_TRUE(card.copyAll && card.deleteAll);
    const ReadPanelButtons empty = ReadButtons({SMSFolder::Inbox, SMSLocation::Card}, 0, 0);
    EXPECT_FALSE(empty.copyAll || empty.deleteAll);
}

TEST(ReadDetail, WhatOneMessageAllows)
{
    // Texts 179, 180 and 160 give the captions their labels. The table is emptied at the end so
    // that later tests do not see these texts.
    TextTable().LoadFromText("179;;;From\n180;;;To\n160;;;Date\n");
    auto hasName = [](const std::string &number) { return number == "10086"; };
    const SMSView inbox{SMSFolder::Inbox, SMSLocation::Card};
    const SMSView voiceMail{SMSFolder::Inbox, SMSLocation::VoiceMail};
    const SMSView outbox{SMSFolder::Outbox, SMSLocation::PC};
    SMSRow known{Message("10086", kSMSRead), "Operator"};
    SMSRow unknown{Message("13800000000", kSMSRead), "<unknown>"};
    SMSRow noNumber{Message("", kSMSRead), "<unknown>"};

    struct Case {
        std::optional<SMSRow> row;
        SMSView view;
        bool call, reply, forward, save;
    };
    // A known number loses only save. Voice mail keeps only call. An empty number, or no row at
    // all, allows nothing.
    const Case cases[] = {
        {known, inbox, true, true, true, false},           {unknown, inbox, true, true, true, true},
        {unknown, voiceMail, true, false, false, false},   {noNumber, inbox, false, false, false, false},
        {std::nullopt, inbox, false, false, false, false},
    };
    for (const Case &c : cases) {
        const ReadDetail detail = DescribeMessage(c.row, c.view, hasName);
        EXPECT_EQ(detail.call, c.call);
        EXPECT_EQ(detail.reply, c.reply);
        EXPECT_EQ(detail.forward, c.forward);
        EXPECT_EQ(detail.saveNumber, c.save);
    }
    // With no row, the labels stand without values, joined by CR LF. The outbox uses the recipient
    // label with the name. An unnamed number is shown as its digits rather than the row's name.
    EXPECT_EQ(DescribeMessage(std::nullopt, inbox, hasName).caption, "From:\r\nDate:");
    EXPECT_EQ(DescribeMessage(known, outbox, hasName).caption.substr(0, 12), "To:Operator\r");
    EXPECT_EQ(DescribeMessage(unknown, inbox, hasName).caption.substr(0, 17), "From:13800000000\r");
    TextTable().LoadFromText("");
}

TEST(Recipients, NewEditDeleteAndTheButtons)
{
    CRecipientRows rows;
    EXPECT_FALSE(rows.CanSend());
    // A row with an empty number is refused and adds nothing.
    EXPECT_FALSE(rows.AddFront("", "nobody"));
    // The same number twice makes two rows, the newest first.
    EXPECT_TRUE(rows.AddFront("10086", "A"));
    EXPECT_TRUE(rows.AddFront("10086", "A"));
    EXPECT_TRUE(rows.AddFront("13900000001", "B"));
    EXPECT_EQ(rows.Numbers(), (std::vector<std::string>{"13900000001", "10086", "10086"}));
    EXPECT_TRUE(rows.Replace(1, "10010", "C"));
    EXPECT_EQ(rows.Rows()[1], (TNamedNumber{"C", "10010"}));
    // Removal takes indices in any order. Here rows 2 and 0 go, which leaves only the replaced
    // row.
    rows.Remove({2, 0});
    EXPECT_EQ(rows.Numbers(), (std::vector<std::string>{"10010"}));
    EXPECT_TRUE(rows.CanSend() && rows.CanClear());
    // CanEdit and CanDelete take a selection count: editing needs exactly one selected row, and
    // deleting needs at least one.
    EXPECT_TRUE(CRecipientRows::CanEdit(1));
    EXPECT_FALSE(CRecipientRows::CanEdit(2));
    EXPECT_FALSE(CRecipientRows::CanDelete(0));
    // The write operation's empty names come from the phonebooks.
    EXPECT_EQ(FillNames({{"", "1"}, {"Given", "2"}}, [](const std::string &n) { return "name of " + n; }),
              (std::vector<TNamedNumber>{{"name of 1", "1"}, {"Given", "2"}}));
}

// A send ends with a word: a box when something did not go or the option
// asks for text 209, otherwise the notice; the editor empties once
// everything went.
TEST(SentNotice, WhatTheWindowSaysAfterASend)
{
    // Text 119 is the unknown-name text that the notice treats as no name. Text 201 is the title,
    // 660 the body, and 661 and 662 are the formats for one recipient and for several.
    TextTable().LoadFromText("119;;;<unknown>\n201;;;Info\n660;;;Sent\n661;;;to %s\n662;;;to %d people\n");
    auto report = [](SendOutcome outcome, int sent, int notSent, bool confirmed) {
        SendReport r;
        r.outcome = outcome;
        r.sent = sent;
        r.notSent = notSent;
        r.confirmed = confirmed;
        return r;
    };
    struct Case {
        const char *name;
        SendReport report;
        std::vector<TNamedNumber> recipients;
        std::optional<SentNotice> notice;
        bool clears;
    };
    // The people count comes from the recipients, not from the sent segments (6 sent, three
    // people). A confirmed report has no notice but still clears. Any unsent message, a refusal or
    // a cancel gives neither a notice nor a clear.
    const std::vector<Case> cases = {
        {"one known recipient", report(SendOutcome::Ran, 1, 0, false), {{"Zhang San", "139"}},
         SentNotice{"Info", "Sent", "to Zhang San"}, true},
        {"one without a name", report(SendOutcome::Ran, 1, 0, false), {{"<unknown>", "139"}},
         SentNotice{"Info", "Sent", "to 139"}, true},
        {"three, two segments each", report(SendOutcome::Ran, 6, 0, false), {{"", "1"}, {"", "2"}, {"", "3"}},
         SentNotice{"Info", "Sent", "to 3 people"}, true},
        {"text 209 said it", report(SendOutcome::Ran, 1, 0, true), {{"", "1"}}, std::nullopt, true},
        {"one did not go", report(SendOutcome::Ran, 1, 1, false), {{"", "1"}, {"", "2"}}, std::nullopt, false},
        {"refused online", report(SendOutcome::Refused, 0, 0, false), {{"", "1"}}, std::nullopt, false},
        {"cancelled at the length question", report(SendOutcome::Cancelled, 0, 0, false), {{"", "1"}},
         std::nullopt, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SentNoticeOf(c.report, c.recipients), c.notice) << c.name;
        EXPECT_EQ(ClearsTextAfter(c.report), c.clears) << c.name;
    }
    TextTable().LoadFromText("");
}

TEST(Templates, ASpaceKeepsWordsApartWhereATemplateMeetsTheText)
{
    struct Case {
        char16_t before, after;
        bool space;
    };
    // A space is added only when neither side is whitespace and the two sides are not both
    // ideographic text. Two ideographs, or ideographic punctuation or space beside an ideograph,
    // join directly, while an ideograph next to a Latin letter or digit gets a space.
    for (const Case &c : {Case{u'9', u'I', true}, Case{u'.', u'S', true}, Case{u' ', u'I', false},
                          Case{u'o', u'\n', false}, Case{u'\t', u'x', false}, Case{u'\u4F60', u'\u597D', false},
                          Case{u'\u4F60', u'I', true}, Case{u'k', u'\u597D', true}, Case{u'\u3002', u'\u597D', false},
                          Case{u'\u3000', u'x', false}})
        EXPECT_EQ(SpaceBetween(c.before, c.after), c.space) << int(c.before) << " " << int(c.after);
}

TEST(Recipients, TheSelectDialogOffersEveryNumberOnce)
{
    contacts_testing::TestSession session;
    contacts::CPhonebookSet set(session);
    // The arguments after the name are the entry's numbers, and empty ones are skipped. "Zhao
    // again" repeats numbers already listed, so each number is offered once, under its first
    // owner's name. The already chosen 10086 is not offered at all.
    set.PC().Add(contacts::TPhoneBookItemEx("Wang", "13900000001", "", "01088880000"));
    set.PC().Add(contacts::TPhoneBookItemEx("Zhao", "13900000002", "02155556666", ""));
    set.PC().Add(contacts::TPhoneBookItemEx("Zhao again", "13900000002", "", "13900000001"));
    set.PC().Add(contacts::TPhoneBookItemEx("Chosen", "10086"));

    const std::vector<TNamedNumber> available = AvailableNumbers({{"Chosen", "10086"}}, set);
    EXPECT_EQ(available,
              (std::vector<TNamedNumber>{
                  {"Wang", "13900000001"}, {"Wang", "01088880000"}, {"Zhao", "13900000002"}, {"Zhao", "02155556666"}}));

    CSelectSenderModel model({{"Chosen", "10086"}}, available);
    // Available rows 1 and 3 move ahead of the existing choice in list order, leaving two rows
    // offered.
    model.Add({3, 1});
    EXPECT_EQ(model.Chosen(),
              (std::vector<TNamedNumber>{{"Wang", "01088880000"}, {"Zhao", "02155556666"}, {"Chosen", "10086"}}));
    EXPECT_EQ(model.Available().size(), 2u);
    model.Remove({0});
    // Clear returns everything to the offered list: the four original numbers plus the formerly
    // chosen 10086.
    model.Clear();
    EXPECT_TRUE(model.Chosen().empty());
    EXPECT_EQ(model.Available().size(), 5u);
}

TEST(Templates, NewSaveDeleteAndChoose)
{
    platform_testing::TempEnvironment env;
    CSMSTemplates templates(env.root);
    ASSERT_TRUE(templates.Load());
    CTemplateChoice choice(templates);
    EXPECT_FALSE(choice.CanSaveOrDelete());
    choice.New();
    // An empty text is refused, so the list stays empty.
    EXPECT_EQ(choice.Save(""), CTemplateChoice::SaveResult::Empty);
    for (const char *text : {"first", "second", "third"}) {
        choice.New();
        EXPECT_EQ(choice.Save(text), CTemplateChoice::SaveResult::Saved);
    }
    // Each New followed by Save appends a row and selects it, so the third save leaves row 2
    // selected.
    EXPECT_EQ(choice.Selected(), 2);
    std::string written;
    ASSERT_TRUE(platform::ReadWholeFile(templates.FilePath(), written));
    EXPECT_EQ(ParseTemplates(written), (std::vector<std::string>{"first", "second", "third"}));

    // Deleting the first and choosing the new first row gives the former second;
    // the file keeps the deleted text until the next Save.
    choice.Select(0);
    // Delete changes only the list in memory.
    EXPECT_TRUE(choice.Delete());
    choice.Select(0);
    EXPECT_EQ(choice.Result(), "second");
    std::string kept;
    ASSERT_TRUE(platform::ReadWholeFile(templates.FilePath(), kept));
    EXPECT_EQ(kept, written);
    // Save writes the whole list. It replaces the selected row, the former second, with the new
    // text, so the reread file holds two templates.
    EXPECT_EQ(choice.Save("second, changed"), CTemplateChoice::SaveResult::Saved);
    CSMSTemplates reread(env.root);
    ASSERT_TRUE(reread.Load());
    EXPECT_EQ(reread.Templates(), (std::vector<std::string>{"second, changed", "third"}));
}

} // namespace
