// The message workflows through the real device session on the simulated
// card: the card boxes loaded with the loader of the card's firmware and
// deleted from, sends that wait for the card's status reports with the
// names of the phonebook, and a new message announced to the main window.
#include "SessionFixture.h"

#include "carddash/SMSNames.h"
#include "carddash/SMSWorkflows.h"
#include "carddash/contacts/ContactNames.h"

#include <set>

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
    std::vector<int> removed;
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::CardInbox, {0, 2}, false, dashboard->confirm,
                               [&](int row) { removed.push_back(row); }));
    EXPECT_EQ(removed, (std::vector<int>{2, 0}));
    EXPECT_EQ(Commands("AT+CMGD"), (std::vector<std::string>{"AT+CMGD=0", "AT+CMGD=2"}));
    const cardsim::CardState state = (*card)->State();
    const auto &inbox = state.sms.storages.at("MT").messages;
    EXPECT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox.count(5), 1u);
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1005"}));
    EXPECT_TRUE(dashboard->prompt.ShownBoxes().empty());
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
               [&] { outcome = SendMessages(dashboard->messages, request); });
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
    EXPECT_EQ(runs[0].steps[0].text, "Sending(Zhang San)  1/2");
    EXPECT_EQ(runs[0].steps[1].text, "Sending(10086)  2/2");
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
               [&] { EXPECT_EQ(SendMessages(dashboard->messages, request), SendOutcome::Ran); });
    EXPECT_EQ(Commands("AT+CMGS").size(), 2u);
    EXPECT_EQ(dashboard->store.PCOutbox().Count(), 0);
    EXPECT_EQ(dashboard->prompt.Texts(), (std::vector<std::string>{"sent 0, not sent 1"}));
}

// A message that arrives while the dashboard runs.
class Arrival : public SessionFixture, public IMessageBoxObserver {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        o.state.sms.storages["MT"].messages[0] = CardMessage(SmsStatus::RecRead, "1000", "07/05/14,08:00:00", "held");
    }
    // The service's own inbox reads the new message too (on the engine's
    // notification thread); the test lets it finish before it handles the
    // announcements, so that the two do not mix their storage selections.
    void OnItemAdded(IMessageBox *, int) override
    {
        std::lock_guard<std::mutex> guard(lock);
        ++serviceAdds;
        changed.notify_all();
    }
    void OnItemDeleted(IMessageBox *, int) override {}
    void OnItemChanged(IMessageBox *, int) override {}
    bool WaitForServiceInbox(int adds)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(10), [&] { return serviceAdds >= adds; });
    }

    std::mutex lock;
    std::condition_variable changed;
    int serviceAdds = 0;
};

TEST_F(Arrival, ANewMessageIsPostedReadFiledUnreadAndAnnounced)
{
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    RunThrough(clock, {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs},
               [&] { dashboard->messages.LoadCardMessages(false); });
    ASSERT_EQ(dashboard->store.CardInbox().Count(), 1);
    IMessageBox *serviceInbox = Manager().Service()->GetSMSService()->GetInbox();
    serviceInbox->AddObserver(this);

    card->Control("sms inject MT 13912345678 time=07/05/14,11:00:00 priority=2 status=unread hello there");
    // Both handlers the session gave the service post 1040 to the window.
    ASSERT_TRUE(window.WaitForPosted(kMsgMessageArrived, 1, kArrivalInbox));
    ASSERT_TRUE(window.WaitForPosted(kMsgMessageArrived, 1, kArrivalVoiceMail));
    ASSERT_TRUE(WaitForServiceInbox(2)); // it loads the whole storage, both messages
    // The window's handler of 1040 for each message posted.
    std::set<std::pair<uintptr_t, intptr_t>> handled;
    for (const Posted &p : window.PostedMessages())
        if (p.message == kMsgMessageArrived && handled.insert({p.wParam, p.lParam}).second)
            dashboard->messages.OnMessageArrived(static_cast<int>(p.wParam), p.lParam);
    serviceInbox->RemoveObserver(this);

    EXPECT_EQ(handled, (std::set<std::pair<uintptr_t, intptr_t>>{{1, kArrivalInbox}, {1, kArrivalVoiceMail}}));
    ASSERT_EQ(dashboard->store.CardInbox().Count(), 2);
    TSMSRecord arrived = dashboard->store.CardInbox().CopyAt(0);
    EXPECT_EQ(arrived.number, "13912345678");
    EXPECT_EQ(arrived.text, "hello there");
    EXPECT_EQ(arrived.state, kSMSUnread);
    EXPECT_EQ(arrived.id, 1);
    EXPECT_EQ(dashboard->store.VoiceMail().Count(), 0) << "voice mail holds nothing at that index";
    auto posted = window.PostedMessages();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), Posted{kMsgAnnounceMessages, 2, kAnnounceCardMessage}), 1);
    EXPECT_EQ(window.Count(kMsgAnnounceMessages), 1u);
}

} // namespace
