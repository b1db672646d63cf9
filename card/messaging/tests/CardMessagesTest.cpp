// The card's message storages read into the card boxes through the real
// service library and the simulated card: both loaders, progress, reloads,
// busy answers, new messages announced as they arrive, and marking read.
#include "MessagingFixture.h"

#include "card/SMSNames.h"

#include <algorithm>
#include <future>

using namespace carddash;
using namespace messagingtest;
using cardsim::SmsStatus;

namespace {

class ThreeStorageCard : public MessagingTest {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &s = o.state.sms.storages;
        s["MT"].messages[0] = CardMessage(SmsStatus::RecUnread, "1001", "07/05/14,08:00:00", "oldest unread", 3);
        s["MT"].messages[3] = CardMessage(SmsStatus::RecRead, "1003", "07/05/14,10:00:00", "newest");
        s["MT"].messages[7] = CardMessage(SmsStatus::RecUnread, "1007", "07/05/14,09:00:00", "middle");
        s["VM"].capacity = 10;
        s["VM"].messages[1] = CardMessage(SmsStatus::RecUnread, "888", "07/05/14,07:00:00", "voice");
        s["MO"].messages[2] = CardMessage(SmsStatus::StoSent, "2002", "07/05/13,07:00:00", "sent");
        s["MO"].messages[4] = CardMessage(SmsStatus::StoUnsent, "2004", "07/05/13,08:00:00", "draft");
    }
};

TEST_F(ThreeStorageCard, LoadFillsTheCardBoxesNewestFirstAndOnlyOnce)
{
    ASSERT_FALSE(messages.UsesTwoStorageLoader());
    messages.LoadCardMessages(false);
    EXPECT_TRUE(messages.Loaded());
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1003", "1007", "1001"}));
    EXPECT_EQ(Numbers(store.VoiceMail()), (std::vector<std::string>{"888"}));
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"2004", "2002"}));
    TSMSRecord oldest = store.CardInbox().CopyAt(2);
    EXPECT_EQ(oldest.state, kSMSUnread);
    EXPECT_EQ(oldest.id, 0);
    EXPECT_EQ(oldest.priority, 3);
    EXPECT_EQ(oldest.text, "oldest unread");
    EXPECT_EQ(store.CardOutbox().CopyAt(0).state, kSMSUnsent);
    EXPECT_TRUE(messages.UnreadMessages());
    EXPECT_TRUE(messages.UnreadVoiceMail());
    EXPECT_EQ(messages.MessageCapacity(), 50);
    EXPECT_EQ(messages.VoiceMailCapacity(), 10);
    EXPECT_EQ(store.CardInbox().Capacity(), 50);
    EXPECT_EQ(store.VoiceMail().Capacity(), 10);
    // Indexes 0..7 of the inbox, 0..1 of voice mail, 0..4 of the outbox: it
    // stops at the last message each storage reports. Each storage has its
    // own indexes: those the inbox holds are read in the outbox too.
    EXPECT_EQ(Commands("AT+CMGR").size(), 8u + 2u + 5u);
    EXPECT_GE(clock.SleptMs(), kBeforeThreeStorageLoadMs + 3 * kAfterSelectStorageMs);

    const size_t reads = Commands("AT+CMGR").size();
    messages.LoadCardMessages(false);
    EXPECT_EQ(Commands("AT+CMGR").size(), reads);
    EXPECT_TRUE(prompt.ShownBoxes().empty());
    EXPECT_TRUE(session.events.All().empty());
}

TEST_F(ThreeStorageCard, LoadWithProgressRunsBehindADialogWithoutParentOrCancel)
{
    messages.LoadCardMessages(true);
    auto runs = progress.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_FALSE(runs[0].cancellable);
    EXPECT_FALSE(runs[0].withParent);
    ASSERT_EQ(runs[0].steps.size(), 6u);
    // Position index + 1 of the storage's capacity; the number and 4 characters of the text.
    EXPECT_EQ(runs[0].steps[0].position, 1);
    EXPECT_EQ(runs[0].steps[0].range, 50);
    EXPECT_EQ(runs[0].steps[0].text, "[1001]olde");
    EXPECT_EQ(runs[0].steps[3].position, 2);
    EXPECT_EQ(runs[0].steps[3].range, 10);
    EXPECT_EQ(runs[0].steps[3].text, "[888]voic");
    EXPECT_TRUE(messages.Loaded());
}

TEST_F(ThreeStorageCard, ReloadReadsOnlyWhatIsNewAndAnnouncesTheUnreadCount)
{
    messages.LoadCardMessages(false);
    const size_t reads = Commands("AT+CMGR").size();
    messages.ReloadCardMessages();
    EXPECT_TRUE(messages.Loaded());
    EXPECT_EQ(Commands("AT+CMGR").size(), reads);
    auto news = session.events.Of<events::NewMessages>();
    ASSERT_EQ(session.events.All().size(), 1u);
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].kind, events::NewMessages::Kind::Reloaded);
    EXPECT_EQ(news[0].unread, 2);
}

// The reload after a hang-up runs on the card thread while the user opens
// the read panel: the panel's load waits for the loader and then finds the
// boxes loaded, without a second round of selections and pauses (which the
// close of the window would otherwise have to wait for).
TEST_F(ThreeStorageCard, ALoadThatWaitedForTheReloadReadsNothingAgain)
{
    std::promise<void> loadCame;
    std::atomic<bool> came{false};
    std::future<void> load;
    bool first = true;
    session.onPause = [&] {
        if (!first) return;
        first = false;
        // The reload holds the loader in its first pause when the load comes.
        session.onOnlineCheck = [&] {
            if (!came.exchange(true)) loadCame.set_value();
        };
        load = std::async(std::launch::async, [&] { messages.LoadCardMessages(false); });
        ASSERT_EQ(loadCame.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    };
    messages.ReloadCardMessages();
    ASSERT_TRUE(load.valid());
    load.get();
    EXPECT_TRUE(messages.Loaded());
    EXPECT_EQ(session.pauses.load(), 4) << "one load: before it and after each of the three selections";
    EXPECT_EQ(Commands("AT+CMGR").size(), 8u + 2u + 5u);
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1003", "1007", "1001"}));
}

TEST_F(ThreeStorageCard, AStorageThatCannotBeSelectedFailsTheLoadWithText556)
{
    BusyAPI failing(RealAPI());
    failing.failStorageInfo = true;
    session.apiOverride = &failing;
    messages.LoadCardMessages(false);
    EXPECT_FALSE(messages.Loaded());
    ASSERT_EQ(prompt.ShownBoxes().size(), 1u);
    EXPECT_EQ(prompt.ShownBoxes()[0].text, GetText(kTextLoadFailed));
    EXPECT_EQ(prompt.ShownBoxes()[0].type, platform::MB_ICONWARNING);
}

TEST_F(ThreeStorageCard, AServiceLetGoForAConnectionIsNoLoadFailure)
{
    // A reload after a hang-up that comes when the next connection has
    // taken the card: nothing to read, nothing to say, loaded later.
    session.apiOverride = nullptr;
    IDMService *service = session.service;
    session.service = nullptr;
    messages.ReloadCardMessages();
    messages.LoadCardMessages(false);
    session.service = service;
    EXPECT_FALSE(messages.Loaded());
    EXPECT_TRUE(prompt.ShownBoxes().empty());
    messages.LoadCardMessages(false);
    EXPECT_TRUE(messages.Loaded());
}

TEST_F(ThreeStorageCard, NothingIsReadWhileOnline)
{
    session.online = true;
    messages.LoadCardMessages(false);
    EXPECT_FALSE(messages.Loaded());
    EXPECT_TRUE(Commands("AT+CMGR").empty());
    EXPECT_EQ(store.CardInbox().Count(), 0);
}

TEST_F(ThreeStorageCard, ABusyCardIsAskedFiveTimesPerIndex)
{
    BusyAPI busy(RealAPI());
    busy.busyReads = -1;
    session.apiOverride = &busy;
    EXPECT_FALSE(messages.ReadCardMessage(3, "MT"));
    EXPECT_EQ(busy.reads, kBusyAttempts);
    EXPECT_EQ(clock.SleptMs(), (kBusyAttempts - 1) * kBusyRetryMs);
    // Busy twice, then the card answers.
    busy.busyReads = 2;
    busy.reads = 0;
    std::optional<TSMSRecord> record = messages.ReadCardMessage(3, "MT");
    ASSERT_TRUE(record);
    EXPECT_EQ(busy.reads, 3);
    EXPECT_EQ(record->number, "1003");
    EXPECT_EQ(record->id, 3);
    EXPECT_FALSE(messages.ReadCardMessage(5, "MT")); // an empty index
}

TEST_F(ThreeStorageCard, MarkingReadAsksTheCardForCardBoxesOnly)
{
    messages.LoadCardMessages(false);
    const int row = store.CardInbox().IndexOfId(7);
    ASSERT_GE(row, 0);
    const uint64_t key = store.CardInbox().CopyAt(row).key;
    const size_t reads = Commands("AT+CMGR=7").size();
    // A message arriving meanwhile moves the row: the record marked is the
    // one selected, not what is at its old position now.
    TSMSRecord newer;
    newer.number = "999";
    newer.state = kSMSUnread;
    newer.id = 40;
    store.CardInbox().InsertFront(newer);
    messages.MarkRead(SMSBoxId::CardInbox, key);
    EXPECT_EQ(store.CardInbox().CopyAt(store.CardInbox().IndexOfId(7)).state, kSMSRead);
    EXPECT_EQ(store.CardInbox().CopyAt(0).state, kSMSUnread) << "the arrival at the selected row's place stays unread";
    EXPECT_EQ(Commands("AT+CMGR=7").size(), reads + 1);
    // A read message is not asked again.
    messages.MarkRead(SMSBoxId::CardInbox, key);
    EXPECT_EQ(Commands("AT+CMGR=7").size(), reads + 1);

    // While online a card message stays unread, with text 227.
    const uint64_t voiceKey = store.VoiceMail().CopyAt(0).key;
    session.online = true;
    messages.MarkRead(SMSBoxId::VoiceMail, voiceKey);
    EXPECT_EQ(store.VoiceMail().CopyAt(0).state, kSMSUnread);
    EXPECT_TRUE(prompt.WasShown(kTextOnline));

    // A PC message is only marked in its box.
    TSMSRecord pc;
    pc.number = "pc";
    pc.state = kSMSUnread;
    pc.id = 7;
    store.PCInbox().InsertFront(pc);
    const size_t all = Commands("AT+CMGR").size();
    messages.MarkRead(SMSBoxId::PCInbox, store.PCInbox().CopyAt(0).key);
    EXPECT_EQ(store.PCInbox().CopyAt(0).state, kSMSRead);
    EXPECT_EQ(Commands("AT+CMGR").size(), all);
}

TEST_F(ThreeStorageCard, AnnouncementTextsByPriority)
{
    using Kind = events::NewMessages::Kind;
    struct Case {
        int priority;
        Kind kind;
        int title;
        int priorityText;
    };
    for (Case c : {Case{0, Kind::Message, kTextNewMessage, kTextPriorityNormal},
                   Case{1, Kind::Message, kTextNewMessage, kTextPriorityUrgent},
                   Case{2, Kind::VoiceMail, kTextNewVoiceMail, kTextPriorityUrgent},
                   Case{3, Kind::Message, kTextNewMessage, kTextPriorityEmergency},
                   Case{7, Kind::Message, kTextNewMessage, kTextPriorityEmergency}}) {
        Announcement a = NewMessageAnnouncement(events::NewMessages{c.kind, c.priority, 0});
        EXPECT_EQ(a.title, GetText(c.title));
        EXPECT_EQ(a.line, GetText(kTextPriority) + "  " + GetText(c.priorityText));
    }
}

// A card whose messages arrive while the dashboard runs: the service's
// inbox and voice-mail boxes tell their handlers, which leave the reading
// to the session's card work.
class ArrivingMessages : public MessagingTest {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &s = o.state.sms.storages;
        s["MT"].capacity = 2;
        s["MT"].messages[0] = CardMessage(SmsStatus::RecRead, "1000", "07/05/14,08:00:00", "held");
        s["VM"].messages[0] = CardMessage(SmsStatus::RecRead, "800", "07/05/14,08:00:00", "held voice");
        s["VM"].messages[1] = CardMessage(SmsStatus::RecRead, "801", "07/05/14,08:30:00", "held voice 2");
    }
    void Register()
    {
        ISMS *sms = session.service->GetSMSService();
        inboxHandler.SetBox(sms->GetInbox());
        sms->GetInbox()->SetEventHandler(&inboxHandler);
        voiceMailHandler.SetBox(sms->GetVoiceMailBox());
        sms->GetVoiceMailBox()->SetEventHandler(&voiceMailHandler);
    }
    void TearDown() override
    {
        ISMS *sms = session.service->GetSMSService();
        sms->GetInbox()->SetEventHandler(nullptr);
        sms->GetVoiceMailBox()->SetEventHandler(nullptr);
        MessagingTest::TearDown();
    }

    CCardArrivalHandler inboxHandler{messages, CardStorage::Inbox};
    CCardArrivalHandler voiceMailHandler{messages, CardStorage::VoiceMail};
};

TEST_F(ArrivingMessages, NewMessagesAreReadInTheirStorageFiledUnreadAndAnnouncedOnce)
{
    Register();
    messages.LoadCardMessages(false);
    ASSERT_EQ(store.CardInbox().Count(), 1);
    ASSERT_EQ(store.VoiceMail().Count(), 2);

    // A received message fills the inbox: the new index and the storage full.
    card->Control("sms inject MT 13912345678 time=07/05/14,11:00:00 priority=2 status=unread hello there");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(1));
    ASSERT_TRUE(session.events.WaitFor<events::StorageFull>(1));
    ASSERT_TRUE(session.worker.Drain());
    auto news = session.events.Of<events::NewMessages>();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].kind, events::NewMessages::Kind::Message);
    EXPECT_EQ(news[0].priority, 2);
    ASSERT_EQ(store.CardInbox().Count(), 2);
    TSMSRecord arrived = store.CardInbox().CopyAt(0);
    EXPECT_EQ(arrived.number, "13912345678");
    EXPECT_EQ(arrived.state, kSMSUnread); // the card marked it read when it was read
    EXPECT_EQ(arrived.id, 1);
    EXPECT_EQ(store.VoiceMail().Count(), 2) << "nothing was read from voice mail for an inbox message";
    EXPECT_TRUE(messages.UnreadMessages());

    // A voice-mail notice at index 2: read from voice mail only.
    card->Control("sms inject VM 800 time=07/05/14,12:00:00 status=unread call me");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(2));
    ASSERT_TRUE(session.worker.Drain());
    ASSERT_EQ(store.VoiceMail().Count(), 3);
    EXPECT_EQ(store.VoiceMail().CopyAt(0).text, "call me");
    EXPECT_EQ(store.VoiceMail().CopyAt(0).id, 2);
    EXPECT_EQ(store.CardInbox().Count(), 2);
    news = session.events.Of<events::NewMessages>();
    ASSERT_EQ(news.size(), 2u);
    EXPECT_EQ(news[1].kind, events::NewMessages::Kind::VoiceMail);
}

// Messages that arrive before the card's boxes were loaded (the loader
// waits 5 s before it starts): the box counts against the card's storage
// from the first, not against the PC's 9999.
TEST_F(ArrivingMessages, AnArrivalBeforeTheLoadLearnsTheCapacityOfItsStorage)
{
    Register();
    card->Control("sms inject VM 801 time=07/05/14,12:00:00 status=unread early voice");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(1));
    ASSERT_TRUE(session.worker.Drain());
    EXPECT_EQ(messages.VoiceMailCapacity(), 50);
    EXPECT_EQ(store.VoiceMail().Capacity(), 50);
    EXPECT_EQ(messages.MessageCapacity(), 0) << "the inbox was not asked yet";

    card->Control("sms inject MT 555 time=07/05/14,12:00:00 status=unread early");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(2));
    ASSERT_TRUE(session.worker.Drain());
    EXPECT_EQ(messages.MessageCapacity(), 2);
    EXPECT_EQ(store.CardInbox().Capacity(), 2);
    EXPECT_EQ(store.CardOutbox().Capacity(), 2);
    EXPECT_FALSE(messages.Loaded());
    EXPECT_EQ(session.pauses.load(), 2) << "200 ms after each of the two selections";

    // Known now: the next arrival reads its message only.
    card->Control("sms inject VM 802 time=07/05/14,12:30:00 status=unread later voice");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(3));
    ASSERT_TRUE(session.worker.Drain());
    EXPECT_EQ(session.pauses.load(), 2);
    EXPECT_EQ(store.VoiceMail().Count(), 2) << "the two that arrived (the box is not loaded yet)";
}

TEST_F(ArrivingMessages, AnArrivalAtAnIndexTheBoxHoldsReplacesAMessageTheCardNoLongerHas)
{
    Register();
    messages.LoadCardMessages(false);
    ASSERT_EQ(store.CardInbox().CopyAt(0).text, "held");
    // Another program emptied the inbox; the card gives index 0 again.
    card->Control("sms clear MT");
    card->Control("sms inject MT 555 time=07/05/14,13:00:00 status=unread new at zero");
    ASSERT_TRUE(session.events.WaitFor<events::NewMessages>(1));
    ASSERT_TRUE(session.worker.Drain());
    ASSERT_EQ(store.CardInbox().Count(), 1);
    EXPECT_EQ(store.CardInbox().CopyAt(0).text, "new at zero");
    EXPECT_EQ(store.CardInbox().CopyAt(0).state, kSMSUnread);

    // The same message heard of again (a load read it meanwhile) is not
    // filed twice.
    messages.OnMessageArrived(CardStorage::Inbox, 0);
    EXPECT_EQ(store.CardInbox().Count(), 1);
}

class TwoStorageCard : public MessagingTest {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        o.state.firmwareVersion = "KV210_V2.1";
        auto &mt = o.state.sms.storages["MT"];
        mt.messages[0] = CardMessage(SmsStatus::RecUnread, "3000", "07/05/14,08:00:00", "first");
        mt.messages[2] = CardMessage(SmsStatus::RecRead, "3002", "07/05/14,09:00:00", "second");
    }
};

TEST_F(TwoStorageCard, OneSharedStorageIsReadWithPausesAndReportsEmptyIndexes)
{
    ASSERT_TRUE(messages.UsesTwoStorageLoader());
    CThreadLoadSMS loader(messages);
    progress.RunModal(loader, false, false);
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"3002", "3000"}));
    EXPECT_EQ(store.CardOutbox().Count(), 0);
    auto steps = progress.Runs()[0].steps;
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[1].position, 2);
    EXPECT_EQ(steps[1].text, GetText(kTextReadingMessage) + "...");
    // Three reads with 100 ms after each, and two storage selections (the
    // outbox is refused by these cards and skipped without a word).
    EXPECT_EQ(Commands("AT+CMGR").size(), 3u);
    EXPECT_EQ(clock.SleptMs(), 3 * kBetweenInboxReadsMs + 2 * kAfterSelectStorageMs);
    EXPECT_TRUE(prompt.ShownBoxes().empty());
    // This loader never marks the card loaded: the next showing reads again.
    EXPECT_FALSE(messages.Loaded());
}

} // namespace
