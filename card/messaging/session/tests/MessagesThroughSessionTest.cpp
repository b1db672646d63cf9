// The message workflows through the real device session on the simulated
// card: the card boxes loaded with the loader of the card's firmware and
// deleted from, sends that wait for the card's status reports with the
// names of the phonebook, and a new message announced to the main window.
#include "SessionFixture.h"

#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/contacts/ContactNames.h"

#include <algorithm>
#include <set>
#include <sys/stat.h>
#include <utility>

using namespace carddash;
using namespace sessiontest;
using cardsim::SmsStatus;

namespace {

cardsim::SmsMessage CardMessage(SmsStatus status, const std::string &number, const std::string &time,
                                const std::string &utf8)
{
    cardsim::SmsMessage m = cardsim::SmsMessage::FromUtf8(number, utf8);
    m.status = status;
    m.time = time;
    return m;
}

std::vector<std::string> Numbers(CSMSBox &box)
{
    std::vector<std::string> numbers;
    for (const TSMSRecord &r : box.Snapshot())
        numbers.push_back(r.number);
    return numbers;
}

class CardBoxes : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &s = o.state.sms.storages;
        s["MT"].messages[0] = CardMessage(SmsStatus::RecRead, "1000", "07/05/14,08:00:00", "first");
        s["MT"].messages[2] = CardMessage(SmsStatus::RecUnread, "1002", "07/05/14,10:00:00", "second");
        s["MT"].messages[5] = CardMessage(SmsStatus::RecRead, "1005", "07/05/14,09:00:00", "third");
        s["VM"].messages[0] = CardMessage(SmsStatus::RecUnread, "800", "07/05/14,07:00:00", "voice");
        s["MO"].messages[1] = CardMessage(SmsStatus::StoSent, "2001", "07/05/13,07:00:00", "sent");
    }
};

TEST_F(CardBoxes, LoadedOnceWithTheLoaderOfTheCardsFirmwareAndDeletedLastFirst)
{
    CCardMessages &messages = dashboard->messages;
    CSMSStore &store = dashboard->store;
    EXPECT_EQ(dashboard->smsSession.FirmwareVersion(), (*card)->State().firmwareVersion);
    ASSERT_FALSE(messages.UsesTwoStorageLoader());

    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    // The three-storage loader: 5 s before it starts, 200 ms after each of the three selections.
    RunThrough(clock, {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs},
               [&] { messages.LoadCardMessages(false); });
    EXPECT_TRUE(messages.Loaded());
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1002", "1005", "1000"}));
    EXPECT_EQ(Numbers(store.VoiceMail()), (std::vector<std::string>{"800"}));
    EXPECT_EQ(Numbers(store.CardOutbox()), (std::vector<std::string>{"2001"}));
    EXPECT_TRUE(messages.UnreadMessages());
    EXPECT_TRUE(messages.UnreadVoiceMail());
    const size_t reads = Commands("AT+CMGR").size();
    messages.LoadCardMessages(false); // loaded: nothing is read again
    EXPECT_EQ(Commands("AT+CMGR").size(), reads);

    // Rows 0 and 2 (card indexes 2 and 0) go from the last row to the first.
    std::vector<uint64_t> removed;
    const std::vector<uint64_t> keys = store.CardInbox().KeysAt({0, 2});
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::CardInbox, keys, false, dashboard->confirm,
                               [&](uint64_t key) { removed.push_back(key); }));
    EXPECT_EQ(removed, (std::vector<uint64_t>{keys[1], keys[0]}));
    EXPECT_EQ(Commands("AT+CMGD"), (std::vector<std::string>{"AT+CMGD=0", "AT+CMGD=2"}));
    const cardsim::CardState state = (*card)->State();
    const auto &inbox = state.sms.storages.at("MT").messages;
    EXPECT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.count(5), 1u);
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1005"}));
    EXPECT_TRUE(dashboard->prompt.ShownBoxes().empty());
}

// The window closes while the read panel's load waits before its first
// selection: the end of the session (the card is powered off next) stops
// the load at once; it asks the card nothing more and tells of no failure.
TEST_F(CardBoxes, TheSessionsEndStopsALoadUnderWay)
{
    CCardMessages &messages = dashboard->messages;
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    const size_t selections = Commands("AT+CPMS").size();
    auto load = std::async(std::launch::async, [&] { messages.LoadCardMessages(false); });
    ASSERT_TRUE(clock.WaitForDeadline(clock.NowMs() + kBeforeThreeStorageLoadMs));
    Manager().Worker().EndCardWork();
    ASSERT_EQ(load.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the pause did not end";
    load.get();
    EXPECT_FALSE(messages.Loaded());
    EXPECT_EQ(Commands("AT+CPMS").size(), selections);
    EXPECT_TRUE(Commands("AT+CMGR").empty());
    EXPECT_TRUE(dashboard->prompt.ShownBoxes().empty());
    EXPECT_EQ(dashboard->smsSession.SMSAPI(), nullptr) << "and nothing else reads the card from now on";
}

// The card after a few sends and arrivals: its received and its sent
// messages each numbered from 0 in their own storage.
class SentAndReceived : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &s = o.state.sms.storages;
        for (int i = 0; i < 3; ++i)
            s["MT"].messages[i] = CardMessage(SmsStatus::RecRead, "100" + std::to_string(i),
                                              "07/05/14,0" + std::to_string(i) + ":00:00", "in " + std::to_string(i));
        for (int i = 0; i < 2; ++i)
            s["MO"].messages[i] = CardMessage(SmsStatus::StoSent, "200" + std::to_string(i),
                                              "07/05/15,0" + std::to_string(i) + ":00:00", "out " + std::to_string(i));
    }
};

TEST_F(SentAndReceived, TheCardOutboxShowsWhatTheCardHoldsAfterEveryStart)
{
    for (int start = 1; start <= 2; ++start) {
        if (start == 2) {
            // Closed and started again on the same card.
            dashboard.reset();
            dashboard = std::make_unique<Dashboard>(window, *devices, env.root + "/Phonebook.txt");
            ASSERT_TRUE(Manager().OpenDevice()) << Manager().ErrorText();
        }
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        RunThrough(clock,
                   {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs},
                   [&] { dashboard->messages.LoadCardMessages(false); });
        EXPECT_TRUE(dashboard->messages.Loaded()) << "start " << start;
        EXPECT_EQ(Numbers(dashboard->store.CardInbox()), (std::vector<std::string>{"1002", "1001", "1000"}))
            << "start " << start;
        EXPECT_EQ(Numbers(dashboard->store.CardOutbox()), (std::vector<std::string>{"2001", "2000"}))
            << "start " << start;
    }
}

// What the user has not opened stays unread across starts, although the
// card marks every message read when the dashboard reads it.
class UnreadAcrossStarts : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        auto &s = o.state.sms.storages;
        for (int i = 0; i < 4; ++i)
            s["MT"].messages[i] = CardMessage(SmsStatus::RecUnread, "300" + std::to_string(i),
                                              "07/05/14,1" + std::to_string(i) + ":00:00", "m" + std::to_string(i));
        s["MT"].messages[4] = CardMessage(SmsStatus::RecRead, "3004", "07/05/14,15:00:00", "read before");
        s["VM"].messages[0] = CardMessage(SmsStatus::RecUnread, "800", "07/05/14,07:00:00", "voice");
    }
    // A start as the dashboard makes it: the user's files, then the card's
    // boxes loaded by the read panel.
    void Start(bool again)
    {
        if (again) {
            dashboard.reset();
            dashboard = std::make_unique<Dashboard>(window, *devices, env.root + "/Phonebook.txt");
            ASSERT_TRUE(Manager().OpenDevice()) << Manager().ErrorText();
        }
        dashboard->store.LoadPCBoxes(env.root);
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        RunThrough(clock,
                   {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs},
                   [&] { dashboard->messages.LoadCardMessages(false); });
        ASSERT_TRUE(dashboard->messages.Loaded());
    }
    std::vector<std::string> Unread(CSMSBox &box)
    {
        std::vector<std::string> texts;
        for (const TSMSRecord &r : box.Snapshot())
            if (r.state == kSMSUnread) texts.push_back(r.text);
        std::sort(texts.begin(), texts.end());
        return texts;
    }
    uint64_t KeyOf(CSMSBox &box, const std::string &text)
    {
        for (const TSMSRecord &r : box.Snapshot())
            if (r.text == text) return r.key;
        ADD_FAILURE() << "no message " << text;
        return 0;
    }
};

TEST_F(UnreadAcrossStarts, WhatTheUserHasNotOpenedIsUnreadAfterARestart)
{
    ASSERT_NO_FATAL_FAILURE(Start(false));
    CSMSStore *store = &dashboard->store;
    EXPECT_EQ(Unread(store->CardInbox()), (std::vector<std::string>{"m0", "m1", "m2", "m3"}));
    // The user opens one message, deletes another; one more arrives.
    dashboard->messages.MarkRead(SMSBoxId::CardInbox, KeyOf(store->CardInbox(), "m1"));
    ASSERT_TRUE(DeleteMessages(dashboard->messages, SMSBoxId::CardInbox, {KeyOf(store->CardInbox(), "m2")}, false,
                               dashboard->confirm));
    card->Control("sms inject MT 3005 time=07/05/14,16:00:00 status=unread arrived");
    ASSERT_TRUE(window.events.WaitFor<events::NewMessages>());
    ASSERT_TRUE(Manager().Worker().Drain());
    EXPECT_EQ(Unread(store->CardInbox()), (std::vector<std::string>{"arrived", "m0", "m3"}));
    EXPECT_EQ(Unread(store->VoiceMail()), (std::vector<std::string>{"voice"}));
    const cardsim::CardState onCard = (*card)->State();
    for (const auto &[index, message] : onCard.sms.storages.at("MT").messages)
        EXPECT_EQ(message.status, SmsStatus::RecRead) << "the card calls " << index << " read";

    // Closed and started again: as the user left them.
    ASSERT_NO_FATAL_FAILURE(Start(true));
    store = &dashboard->store;
    EXPECT_EQ(Unread(store->CardInbox()), (std::vector<std::string>{"arrived", "m0", "m3"}));
    EXPECT_EQ(Unread(store->VoiceMail()), (std::vector<std::string>{"voice"}));
    EXPECT_EQ(store->CardInbox().Count(), 5);
    struct stat info {};
    ASSERT_EQ(::stat((env.root + "/" + kUnreadMarksFileName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Opened now, it stays read at the next start.
    dashboard->messages.MarkRead(SMSBoxId::CardInbox, KeyOf(store->CardInbox(), "m0"));
    ASSERT_NO_FATAL_FAILURE(Start(true));
    EXPECT_EQ(Unread(dashboard->store.CardInbox()), (std::vector<std::string>{"arrived", "m3"}));
}

class Sending : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override { o.state.sms.reportDelayMs = kReportDelayMs; }
    // Unlike the time-outs of the engine's commands, so that the pause
    // the test lets pass is the card's.
    static constexpr uint32_t kReportDelayMs = 700;
};

TEST_F(Sending, EachSendWaitsForItsStatusReportAndNamesComeFromThePhonebook)
{
    dashboard->set.PC().Add(contacts::TPhoneBookItemEx("Zhang San", "13900000001"));
    window.confirmSent = true;
    SendRequest request;
    request.recipients = {"13900000001", "10086"};
    request.text = "status report please";
    request.prioritySelection = 2;

    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    SendOutcome outcome = SendOutcome::Refused;
    // 500 ms before sending; for each send the card's report after 300 ms,
    // then 1000 ms after the send and 5000 ms before the next one.
    RunThrough(clock,
               {kBeforeSendingMs, kReportDelayMs, kAfterSentMs, kBetweenSendsMs, kReportDelayMs, kAfterSentMs,
                kBetweenSendsMs},
               [&] { outcome = SendMessages(dashboard->messages, request).outcome; });
    EXPECT_EQ(outcome, SendOutcome::Ran);

    auto sent = (*card)->SentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].number, "13900000001");
    EXPECT_EQ(sent[1].number, "10086");
    EXPECT_EQ(sent[1].TextUtf8(), "status report please");
    EXPECT_EQ(sent[1].priority, 3);

    auto runs = dashboard->progress.Runs();
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].steps.size(), 2u);
    EXPECT_EQ(runs[0].steps[0].text, "Sending to Zhang San (1 of 2)");
    EXPECT_EQ(runs[0].steps[1].text, "Sending to 10086 (2 of 2)");
    EXPECT_EQ(dashboard->prompt.Texts(), (std::vector<std::string>{GetText(kTextSendSucceeded)}));
    EXPECT_EQ(window.Polling(), (std::vector<bool>{false, true}));
    ASSERT_EQ(dashboard->store.PCOutbox().Count(), 2);
    EXPECT_EQ(dashboard->store.PCOutbox().CopyAt(0).state, kSMSSent);
}

TEST_F(Sending, AReportOfAFailedDeliveryCountsTheMessageAsNotSent)
{
    ASSERT_TRUE((*card)->SetSmsStatusReport(0, 0)); // "not delivered", at once
    SendRequest request;
    request.recipients = {"10086"};
    request.text = "undeliverable";

    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    // Each attempt: the service's 500 ms after a failed report; the
    // workflow's 500 ms before the second attempt and 1000 ms after it.
    RunThrough(clock, {kBeforeSendingMs, 500, kSendRetryMs, 500, kSendGiveUpMs},
               [&] { EXPECT_EQ(SendMessages(dashboard->messages, request).outcome, SendOutcome::Ran); });
    EXPECT_EQ(Commands("AT+CMGS").size(), 2u);
    EXPECT_EQ(dashboard->store.PCOutbox().Count(), 0);
    EXPECT_EQ(dashboard->prompt.Texts(), (std::vector<std::string>{"sent 0, not sent 1"}));
}

// The card is pulled out while a text goes to three recipients, after the
// first had it: nothing is sent into the void and called sent. The two
// that did not go wait in the PC outbox, unsent, and the user is told.
TEST_F(Sending, APullBetweenTwoRecipientsKeepsWhatDidNotGoUnsent)
{
    SendRequest request;
    request.recipients = {"13900000001", "13900000002", "13900000003"};
    request.text = "three of us";

    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    SendOutcome outcome = SendOutcome::Refused;
    RunThrough(
        clock, {kBeforeSendingMs, kReportDelayMs, kAfterSentMs, kBetweenSendsMs},
        [&] { outcome = SendMessages(dashboard->messages, request).outcome; },
        [&](size_t k) {
            if (k == 3) (*card)->Remove(); // while it waits to send the second
        });
    EXPECT_EQ(outcome, SendOutcome::Ran);

    auto sent = (*card)->SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].number, "13900000001");
    std::vector<std::pair<std::string, int>> outbox;
    for (const TSMSRecord &r : dashboard->store.PCOutbox().Snapshot()) outbox.emplace_back(r.number, r.state);
    std::sort(outbox.begin(), outbox.end());
    EXPECT_EQ(outbox, (std::vector<std::pair<std::string, int>>{
                          {"13900000001", kSMSSent}, {"13900000002", kSMSUnsent}, {"13900000003", kSMSUnsent}}));
    EXPECT_EQ(dashboard->prompt.Texts(),
              (std::vector<std::string>{"sent 1, not sent 2\nkept unsent"}));
    EXPECT_EQ(dashboard->progress.Runs().size(), 1u);
}

// Messages that arrive while the dashboard runs: the service's boxes tell
// the session, the session's card thread reads each in its storage.
class Arrival : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        o.state.sms.storages["MT"].messages[0] = CardMessage(SmsStatus::RecRead, "1000", "07/05/14,08:00:00", "held");
    }
    // Waits until the card work queued so far is done.
    void Settle() { ASSERT_TRUE(Manager().Worker().Drain()); }
};

TEST_F(Arrival, ANewMessageIsReadInItsStorageFiledUnreadAndAnnouncedOnce)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    RunThrough(clock, {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs},
               [&] { dashboard->messages.LoadCardMessages(false); });
    ASSERT_EQ(dashboard->store.CardInbox().Count(), 1);

    card->Control("sms inject MT 13912345678 time=07/05/14,11:00:00 priority=2 status=unread hello there");
    ASSERT_TRUE(window.events.WaitFor<events::NewMessages>());
    Settle();
    ASSERT_EQ(dashboard->store.CardInbox().Count(), 2);
    TSMSRecord arrived = dashboard->store.CardInbox().CopyAt(0);
    EXPECT_EQ(arrived.number, "13912345678");
    EXPECT_EQ(arrived.text, "hello there");
    EXPECT_EQ(arrived.state, kSMSUnread);
    EXPECT_EQ(arrived.id, 1);
    EXPECT_EQ(dashboard->store.VoiceMail().Count(), 0);
    auto news = window.events.Of<events::NewMessages>();
    ASSERT_EQ(news.size(), 1u);
    EXPECT_EQ(news[0].kind, events::NewMessages::Kind::Message);
    EXPECT_EQ(news[0].priority, 2);
    EXPECT_TRUE(Commands("AT+CMGR=1").size() >= 1u);
}

// Twenty messages with no pause between them, inbox and voice mail in
// turn, while the card boxes load: each is listed once, in its own box.
TEST_F(Arrival, ABurstOfTwentyDuringALoadIsListedOnceInTheRightBoxes)
{
    auto load = std::async(std::launch::async, [&] { dashboard->messages.LoadCardMessages(false); });
    for (int i = 0; i < 20; ++i) {
        const bool voiceMail = i % 2 == 1;
        card->Control(std::string("sms inject ") + (voiceMail ? "VM 800" : "MT 139000") + std::to_string(i) +
                      " time=07/05/14,12:" + (i < 10 ? "0" : "") + std::to_string(i) + ":00 status=unread burst " +
                      std::to_string(i));
    }
    load.get();
    ASSERT_TRUE(window.events.WaitFor<events::NewMessages>(20));
    Settle();
    std::multiset<std::string> inbox, voiceMail;
    for (const TSMSRecord &r : dashboard->store.CardInbox().Snapshot()) inbox.insert(r.text);
    for (const TSMSRecord &r : dashboard->store.VoiceMail().Snapshot()) voiceMail.insert(r.text);
    EXPECT_EQ(inbox.size(), 11u) << "the held message and ten new ones";
    EXPECT_EQ(voiceMail.size(), 10u);
    for (int i = 0; i < 20; ++i) {
        const std::string text = "burst " + std::to_string(i);
        EXPECT_EQ((i % 2 ? voiceMail : inbox).count(text), 1u) << text;
        EXPECT_EQ((i % 2 ? inbox : voiceMail).count(text), 0u) << text << " in the other box";
    }
    EXPECT_EQ(window.events.Count<events::NewMessages>(), 20u) << "each announced once";
}

} // namespace
