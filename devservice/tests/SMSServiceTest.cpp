// The message service of libDevService.so against the simulated card: the
// card boxes (loading, order, events, delete, state change, unsupported
// write), the command interface and the event forwarding.
#include "ServiceFixture.h"
#include "platform/Clock.h"

#include <algorithm>
#include <future>

using servicetest::EventLog;
using servicetest::ServiceTest;

namespace {

// Runs the message service against the simulated card through its boxes, its command interface and
// its event paths. Tests fill the card with Inject words, open a service with OpenSMS, load or
// watch boxes, and then compare box order, card indexes and states with the card's storage and
// with the AT lines it received. Recorder is used as box observer, event handler and load progress
// sink at once, and puts its name before each event so that several recorders can be told apart in
// assertions. Sends use the card's report setting, and the tests of waits replace the engine clock
// with a TestClock that only the test moves.
class Recorder : public IMessageBoxObserver, public ISMSEventHandler, public ISMSLoadProgress {
public:
    explicit Recorder(std::string name) : m_name(std::move(name)) {}
    void OnItemAdded(IMessageBox *, int position) override { log.Add(m_name + ":added:" + std::to_string(position)); }
    void OnItemDeleted(IMessageBox *, int position) override
    {
        log.Add(m_name + ":deleted:" + std::to_string(position));
    }
    void OnItemChanged(IMessageBox *, int position) override
    {
        log.Add(m_name + ":changed:" + std::to_string(position));
    }
    void OnSMSNew(int index) override { log.Add(m_name + ":new:" + std::to_string(index)); }
    void OnSMSFull() override { log.Add(m_name + ":full"); }
    void OnLoadProgress(const TSMSItem *, int capacity, int index) override
    {
        log.Add(m_name + ":progress:" + std::to_string(index) + "/" + std::to_string(capacity));
    }
    EventLog log;

private:
    std::string m_name;
};

// "sms inject" words for a received message at a given time of 2007-05-14.
std::string Inject(const std::string &storage, const std::string &number, const std::string &time,
                   const std::string &text, const std::string &status = "unread")
{
    // For example Inject("MT", "100", "10:00:00", "a") gives "sms inject MT 100
    // time=07/05/14,10:00:00 status=unread a".
    return "sms inject " + storage + " " + number + " time=07/05/14," + time + " status=" + status + " " + text;
}

class SMSServiceTest : public ServiceTest {
protected:
    // Opens the service and returns its message service.
    ISMS *OpenSMS()
    {
        IDMService *service = Open();
        // Null when Open fails.
        return service ? service->GetSMSService() : nullptr;
    }
    std::vector<std::string> Texts(IMessageBox *box)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < box->GetCount(); ++i)
            texts.push_back(box->GetItem(i)->text);
        return texts;
    }
    bool CardHas(const std::string &storage, int index) const
    {
        // Reads a fresh copy of the card state on each call, so it sees deletes made since the
        // last call.
        return card->State().sms.storages.at(storage).messages.count(index) != 0;
    }
};

} // namespace

TEST_F(SMSServiceTest, LoadStopsAtTheUsedCountEvenWhenTheLastMessageSitsFarOut)
{
    Control("sms capacity MT 50");
    // Message i goes to index i with minute 10+i, so a higher index is newer: m0 at 10:10, m40 at
    // 10:50.
    for (int i = 0; i <= 40; ++i)
        Control(Inject("MT", "1380000" + std::to_string(1000 + i), "10:" + std::to_string(10 + i) + ":00",
                       "m" + std::to_string(i)));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    // Leave messages at card indexes 0, 5 and 40 only.
    ISMSAPI *api = sms->GetSMSAPI();
    int res = -1;
    // The deletes below go to the storage this selects.
    api->SelectStorage(kSMSBoxIncoming, &res);
    // Deleting 1 to 39 except 5 leaves indexes 0, 5 and 40, so the card reports 3 used out of 50.
    for (int i = 1; i < 40; ++i) {
        if (i == 5) continue;
        ASSERT_EQ(api->DeleteSMS(i, &res), kDMResultOk) << i;
    }
    int total = 0, used = 0;
    EXPECT_EQ(api->GetStorageInfo(&total, &used, &res), kDMResultOk);
    EXPECT_EQ(total, 50);
    EXPECT_EQ(used, 3);

    card->ClearReceived();
    IMessageBox *inbox = sms->GetInbox();
    EXPECT_FALSE(inbox->IsLoaded());
    EXPECT_EQ(inbox->GetCapacity(), 0);
    Recorder sink("sink");
    res = -1;
    EXPECT_EQ(sms->LoadInbox(&sink, &res), kDMResultOk);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_TRUE(inbox->IsLoaded());
    EXPECT_EQ(inbox->GetCapacity(), 50);
    // Newest first: m40 (10:50), m5 (10:15), m0 (10:10).
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"m40", "m5", "m0"}));
    EXPECT_EQ(inbox->GetItem(0)->cardIndex, 40);
    EXPECT_EQ(inbox->GetItem(2)->cardIndex, 0);

    std::vector<std::string> progress = sink.log.Events();
    // The load reads indexes 0 to 40 and stops on the third message found, at index 40; it never
    // reads 41 to 49 even though the capacity is 50.
    ASSERT_EQ(progress.size(), 41u) << "every visited index, found or not";
    EXPECT_EQ(progress.front(), "sink:progress:0/50");
    EXPECT_EQ(progress.back(), "sink:progress:40/50");
    EXPECT_EQ(CountReceived("AT+CMGR="), 41u);
    EXPECT_EQ(CountReceived("AT+CMGR=41"), 0u);

    // Loading again does nothing.
    card->ClearReceived();
    EXPECT_EQ(inbox->Load(nullptr, &res), kDMResultOk);
    EXPECT_EQ(Received().size(), 0u);
}

TEST_F(SMSServiceTest, NewestFirstWithEqualTimeStampsInArrivalOrder)
{
    Control(Inject("MT", "100", "10:00:00", "a"));
    Control(Inject("MT", "101", "12:00:00", "b"));
    Control(Inject("MT", "102", "11:00:00", "c", "read"));
    Control(Inject("MT", "103", "12:00:00", "d"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    Recorder observer("box");
    inbox->AddObserver(&observer);
    // If the second add counted, each event below would appear twice.
    inbox->AddObserver(&observer); // once only
    int res = -1;
    inbox->Load(nullptr, &res);
    // b and d share 12:00 and stay in arrival order, then c at 11:00, then a at 10:00.
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"b", "d", "c", "a"}));
    // Trace of the inserts: a at 0; b newer, at 0; c between b and a, at 1; d after b, at 1.
    EXPECT_EQ(observer.log.Events(),
              (std::vector<std::string>{"box:added:0", "box:added:0", "box:added:1", "box:added:1"}));

    const TSMSItem *first = inbox->GetItem(0);
    EXPECT_EQ(first->number, "101");
    EXPECT_EQ(first->year, 2007);
    EXPECT_EQ(first->month, 5);
    EXPECT_EQ(first->day, 14);
    EXPECT_EQ(first->hour, 12);
    // State 1 is what the unread status gives and state 0 what read gives; three of the four are
    // unread.
    EXPECT_EQ(first->state, 1);
    EXPECT_EQ(inbox->GetItem(2)->state, 0);
    EXPECT_EQ(inbox->GetUnreadCount(), 3);
    // Positions outside 0 to count-1 give null.
    EXPECT_EQ(inbox->GetItem(4), nullptr);
    EXPECT_EQ(inbox->GetItem(-1), nullptr);
}

TEST_F(SMSServiceTest, EachBoxReadsItsOwnStorage)
{
    Control(Inject("MT", "100", "10:00:00", "in"));
    Control(Inject("VM", "200", "10:00:00", "voice mail"));
    Control(Inject("MO", "300", "10:00:00", "sent", "sent"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    int res = -1;
    // Each box selects its own storage whatever the order of the loads, so no box sees another's
    // message.
    EXPECT_EQ(sms->LoadVoiceMailBox(nullptr, &res), kDMResultOk);
    EXPECT_EQ(sms->LoadOutbox(nullptr, &res), kDMResultOk);
    EXPECT_EQ(sms->LoadInbox(nullptr, &res), kDMResultOk);
    EXPECT_EQ(Texts(sms->GetVoiceMailBox()), std::vector<std::string>{"voice mail"});
    EXPECT_EQ(Texts(sms->GetOutbox()), std::vector<std::string>{"sent"});
    // The status "sent" gives state 2.
    EXPECT_EQ(sms->GetOutbox()->GetItem(0)->state, 2);
    EXPECT_EQ(Texts(sms->GetInbox()), std::vector<std::string>{"in"});
}

TEST_F(SMSServiceTest, NewMessageEventsReachTheHandlersThenTheInbox)
{
    Control(Inject("MT", "100", "10:00:00", "old"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    int res = -1;
    inbox->Load(nullptr, &res);
    Recorder events("api");
    Recorder boxHandler("box");
    Recorder observer("observer");
    sms->GetSMSAPI()->AddEventHandler(&events);
    sms->GetSMSAPI()->AddEventHandler(&events); // once only
    inbox->SetEventHandler(&boxHandler);
    inbox->AddObserver(&observer);

    // The card files a new message at index 1 and announces it.
    Control(Inject("MT", "200", "11:00:00", "new"));
    ASSERT_TRUE(boxHandler.log.WaitFor(1));
    // The program's handler gets the card index (1); the box handler gets the position in the box
    // (0).
    EXPECT_EQ(events.log.Events(), std::vector<std::string>{"api:new:1"});
    EXPECT_EQ(boxHandler.log.Events(), std::vector<std::string>{"box:new:0"}) << "the position in the box";
    EXPECT_EQ(observer.log.Events(), std::vector<std::string>{"observer:added:0"});
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"new", "old"}));

    // An index already cached inserts nothing and reports its position.
    sms->OnSMSNew(0);
    EXPECT_EQ(boxHandler.log.Events(), (std::vector<std::string>{"box:new:0", "box:new:1"}));
    EXPECT_EQ(inbox->GetCount(), 2);
    EXPECT_EQ(observer.log.Events().size(), 1u);

    // A message that cannot be read is cached with the defaults (the oldest
    // time stamp, so last) and announced.
    sms->OnSMSNew(30);
    EXPECT_EQ(inbox->GetCount(), 3);
    EXPECT_EQ(inbox->GetItem(2)->cardIndex, 30);
    EXPECT_EQ(boxHandler.log.Events(), (std::vector<std::string>{"box:new:0", "box:new:1", "box:new:2"}));
    EXPECT_EQ(events.log.Events().size(), 3u) << "the program's handlers hear of it too";

    // Storage full goes the same way.
    ASSERT_TRUE(SendLines("\r\n+ZMGF: \"MT\"\r\n"));
    ASSERT_TRUE(boxHandler.log.WaitFor(4));
    EXPECT_EQ(events.log.Events().back(), "api:full");
    EXPECT_EQ(boxHandler.log.Events().back(), "box:full");

    sms->GetSMSAPI()->RemoveEventHandler(&events);
    inbox->SetEventHandler(nullptr);
    // With the handler removed and the box handler cleared, this call adds nothing to either log.
    sms->OnSMSFull();
    EXPECT_EQ(events.log.Events().size(), 4u);
    EXPECT_EQ(boxHandler.log.Events().size(), 4u);
}

TEST_F(SMSServiceTest, NewMessageOnAnUnloadedInboxLoadsIt)
{
    Control(Inject("MT", "100", "10:00:00", "a"));
    Control(Inject("MT", "101", "12:00:00", "b"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    Recorder boxHandler("box");
    inbox->SetEventHandler(&boxHandler);
    // The box is not loaded when the indication comes, so the box loads the whole storage, c
    // included, before announcing.
    Control(Inject("MT", "102", "11:00:00", "c"));
    ASSERT_TRUE(boxHandler.log.WaitFor(1));
    EXPECT_TRUE(inbox->IsLoaded());
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"b", "c", "a"}));
    // c at 11:00 sits between b and a, so the box reports position 1.
    EXPECT_EQ(boxHandler.log.Events(), std::vector<std::string>{"box:new:1"});
}

TEST_F(SMSServiceTest, DeleteRemovesTheMessageFromCardAndBox)
{
    Control(Inject("MT", "100", "10:00:00", "a"));
    Control(Inject("MT", "101", "12:00:00", "b"));
    Control(Inject("MT", "102", "11:00:00", "c"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    int res = -1;
    inbox->Load(nullptr, &res);
    Recorder observer("box");
    inbox->AddObserver(&observer);
    ASSERT_EQ(inbox->GetItem(1)->text, "c");
    // Position 1 is "c", at card index 2; that index goes from the card and the others stay.
    EXPECT_TRUE(inbox->Delete(1));
    EXPECT_FALSE(CardHas("MT", 2));
    EXPECT_TRUE(CardHas("MT", 0));
    EXPECT_EQ(Texts(inbox), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(observer.log.Events(), std::vector<std::string>{"box:deleted:1"});
    // Only two messages remain, so position 2 is out of range, as is -1.
    EXPECT_FALSE(inbox->Delete(2));
    EXPECT_FALSE(inbox->Delete(-1));
    inbox->RemoveObserver(&observer);
    EXPECT_TRUE(inbox->Delete(0));
    EXPECT_EQ(observer.log.Events().size(), 1u);
}

TEST_F(SMSServiceTest, StateChangeReadsTheMessageAgainAndTellsTheObservers)
{
    Control(Inject("MT", "100", "10:00:00", "a"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    int res = -1;
    inbox->Load(nullptr, &res);
    // Loading read the message, which the card then counts as read; the box
    // keeps what it saw.
    TSMSItem *item = inbox->GetItem(0);
    ASSERT_EQ(item->state, 1);
    Recorder observer("box");
    inbox->AddObserver(&observer);

    card->ClearReceived();
    // Asking for the state the record already has returns true and sends no read.
    EXPECT_TRUE(inbox->SetState(0, 1)) << "same state: nothing to do";
    EXPECT_EQ(CountReceived("AT+CMGR="), 0u);
    // Changing the state reads the message again at its card index and updates the same record, so
    // pointers held by callers stay valid.
    EXPECT_TRUE(inbox->SetState(0, 0));
    EXPECT_EQ(CountReceived("AT+CMGR=0"), 1u);
    EXPECT_EQ(inbox->GetItem(0), item) << "changed in place";
    EXPECT_EQ(item->state, 0);
    EXPECT_EQ(item->text, "a");
    EXPECT_EQ(item->cardIndex, 0);
    EXPECT_EQ(inbox->GetUnreadCount(), 0);
    EXPECT_EQ(observer.log.Events(), std::vector<std::string>{"box:changed:0"});
    // The box holds one message, so position 1 fails.
    EXPECT_FALSE(inbox->SetState(1, 0));
}

TEST_F(SMSServiceTest, WritingIsNotSupportedSoOnlyKnownMessagesCanBeAdded)
{
    Control(Inject("MT", "100", "10:00:00", "a"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    IMessageBox *inbox = sms->GetInbox();
    int res = -1;
    inbox->Load(nullptr, &res);
    ISMSAPI *api = sms->GetSMSAPI();

    TSMSItem *item = api->NewSMSItem();
    ASSERT_NE(item, nullptr);
    // WriteSMS is not supported: it returns 0 and sets the result to not supported.
    EXPECT_EQ(api->WriteSMS(item, &res), 0);
    EXPECT_EQ(res, kDMResultNotSupported);
    item->text = "fresh";
    item->number = "555";
    bool exists = true;
    // A message the box does not hold can't be added, since it can't be written, and exists stays
    // false.
    EXPECT_FALSE(inbox->Add(item, &exists));
    EXPECT_FALSE(exists);
    EXPECT_EQ(inbox->GetCount(), 1);

    *item = *inbox->GetItem(0);
    item->cardIndex = kNewSMSItemIndex;
    item->state = 0; // the state does not count
    EXPECT_TRUE(inbox->Add(item, &exists));
    EXPECT_TRUE(exists);
    EXPECT_EQ(inbox->GetCount(), 1);
    api->FreeSMSItem(item);
}

TEST_F(SMSServiceTest, RecordsOfTheProgramAndOfTheBoxes)
{
    Control(Inject("MT", "100", "10:00:00", "kept"));
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    ISMSAPI *api = sms->GetSMSAPI();
    TSMSItem *item = api->NewSMSItem();
    ASSERT_NE(item, nullptr);
    // A new record holds the defaults: 2000-01-01 12:01:01, priority 0, state 3, empty text and
    // number, and kNewSMSItemIndex.
    EXPECT_EQ(item->cardIndex, kNewSMSItemIndex);
    EXPECT_EQ(std::vector<int>({item->year, item->month, item->day, item->hour, item->minute, item->second}),
              std::vector<int>({2000, 1, 1, 12, 1, 1}));
    EXPECT_EQ(item->priority, 0);
    EXPECT_EQ(item->state, 3);
    EXPECT_TRUE(item->text.empty());
    EXPECT_TRUE(item->number.empty());

    int res = -1;
    api->SelectStorage(kSMSBoxIncoming, &res);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(api->ReadSMS(0, item, 0, &res), kDMResultOk);
    EXPECT_EQ(item->text, "kept");
    EXPECT_EQ(item->cardIndex, kNewSMSItemIndex) << "a read fills the message fields only";
    // Index 9 is empty: the read fails and leaves the item as it was.
    EXPECT_EQ(api->ReadSMS(9, item, 0, &res), kDMResultFailed) << "an empty index";
    EXPECT_EQ(item->text, "kept");
    api->FreeSMSItem(item);
    // Freeing null is allowed.
    api->FreeSMSItem(nullptr);

    sms->LoadInbox(nullptr, &res);
    IMessageBox *inbox = sms->GetInbox();
    // FreeSMSItem leaves a record owned by a box alone; it stays in the box and readable.
    api->FreeSMSItem(inbox->GetItem(0)); // the box's record: not freed
    ASSERT_EQ(inbox->GetCount(), 1);
    EXPECT_EQ(inbox->GetItem(0)->text, "kept");
}

TEST_F(SMSServiceTest, SendMapsTheValidityIndexToDays)
{
    ISMS *sms = OpenSMS();
    ASSERT_NE(sms, nullptr);
    // Sets the card's status report before any send; every send in the loop below must end with
    // success.
    Control("sms report 32768 0");
    ISMSAPI *api = sms->GetSMSAPI();
    TSMSItem *item = api->NewSMSItem();
    item->number = "13900000000";
    item->text = "hello";
    // Validity index 0 to 4 maps to 1, 2, 7 and 30 days, then -1 for index 4.
    const int days[] = {1, 2, 7, 30, -1};
    for (int index = 0; index < 5; ++index) {
        int res = -1;
        // Odd indexes send through the API, even ones through the service, so both paths are
        // checked against the same map.
        int result = index % 2 ? api->SendSMS(item, index, &res) : sms->SendSMS(item, index, &res);
        EXPECT_EQ(result, kDMResultOk) << index;
        EXPECT_EQ(res, kDMResultOk) << index;
        std::vector<cardsim::SentSms> sent = card->SentMessages();
        ASSERT_EQ(sent.size(), static_cast<size_t>(index + 1));
        EXPECT_EQ(sent.back().validity, days[index]) << index;
        EXPECT_EQ(sent.back().number, "13900000000");
        EXPECT_EQ(sent.back().text, "hello");
    }
    // A failed status report is a failed send, after a pause.
    Control("sms report 0 0");
    int res = -1;
    {
        std::future<int> send; // before the clock: the clock's removal ends its waits
        platform::TestClock clock;
        platform::ScopedClock scoped(clock);
        send = std::async(std::launch::async, [&] { return sms->SendSMS(item, 0, &res); });
        // After the failed report the send waits until 500 ms past the current time on the test
        // clock; moving the clock by that much lets it return.
        EXPECT_TRUE(clock.WaitForDeadline(clock.NowMs() + 500)) << "the pause after a failed report";
        clock.Advance(500);
        ASSERT_EQ(send.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(send.get(), kDMResultFailed);
    }
    EXPECT_EQ(res, kDMResultFailed);
    // A null item fails at once.
    EXPECT_EQ(api->SendSMS(nullptr, 0, &res), kDMResultFailed);
    api->FreeSMSItem(item);
}
