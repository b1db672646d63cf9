// New-message indications end to end, from the card's "+CMTI" line to the
// box: a message whose read fails still appears in the box (with the
// defaults and its card index) and can be refreshed and deleted; a voice
// mail goes to the voice-mail box, not to the inbox.
#include "ServiceFixture.h"

using servicetest::EventLog;
using servicetest::ServiceTest;

namespace {

// Records a box's events and its observer calls.
class BoxRecorder : public IMessageBoxObserver, public ISMSEventHandler {
public:
    void OnItemAdded(IMessageBox *, int position) override { log.Add("added:" + std::to_string(position)); }
    void OnItemDeleted(IMessageBox *, int position) override { log.Add("deleted:" + std::to_string(position)); }
    void OnItemChanged(IMessageBox *, int position) override { log.Add("changed:" + std::to_string(position)); }
    void OnSMSNew(int position) override { log.Add("new:" + std::to_string(position)); }
    void OnSMSFull() override { log.Add("full"); }
    EventLog log;
};

std::string Inject(const std::string &storage, const std::string &number, const std::string &time,
                   const std::string &text)
{
    return "sms inject " + storage + " " + number + " time=07/05/14," + time + " status=unread " + text;
}

std::string Indication(const std::string &storage, int index)
{
    return "\r\n+CMTI: \"" + storage + "\"," + std::to_string(index) + "\r\n";
}

class NewMessageTest : public ServiceTest {
protected:
    // The service on a card with one message at index 0 of each storage,
    // the boxes loaded and watched.
    void OpenLoaded()
    {
        Control(Inject("MT", "100", "10:00:00", "inbox"));
        Control(Inject("VM", "200", "10:00:00", "voice mail"));
        IDMService *service = Open();
        ASSERT_NE(service, nullptr);
        sms = service->GetSMSService();
        int res = -1;
        ASSERT_EQ(sms->LoadInbox(nullptr, &res), kDMResultOk);
        ASSERT_EQ(sms->LoadVoiceMailBox(nullptr, &res), kDMResultOk);
        for (auto [box, recorder] : {std::pair{sms->GetInbox(), &inbox}, std::pair{sms->GetVoiceMailBox(), &voiceMail}}) {
            box->SetEventHandler(recorder);
            box->AddObserver(recorder);
        }
    }

    ISMS *sms = nullptr;
    BoxRecorder inbox, voiceMail;
};

bool IsDefaultRecord(const TSMSItem &item)
{
    return item.year == 2000 && item.month == 1 && item.day == 1 && item.hour == 12 && item.minute == 1 &&
           item.second == 1 && item.priority == 0 && item.state == 3 && item.text.empty() && item.number.empty();
}

} // namespace

TEST_F(NewMessageTest, AMessageWhoseReadFailsIsCachedWithTheDefaultsAndAnnounced)
{
    struct Case {
        const char *what;
        int index;
        bool deletable; // whether the card then deletes the index
    };
    // The first case leaves the box as it found it, so that both see the
    // record at the same position.
    const Case cases[] = {
        {"an empty index: the card answers OK without a message", 7, true},
        {"an index beyond the storage: the card answers +CMS ERROR", 60, false},
    };
    OpenLoaded();
    IMessageBox *box = sms->GetInbox();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const size_t events = inbox.log.Events().size();
        const std::string read = "AT+CMGR=" + std::to_string(c.index);
        const size_t reads = CountReceived(read);
        ASSERT_TRUE(SendLines(Indication("MT", c.index)));
        ASSERT_TRUE(inbox.log.WaitFor(events + 2));
        EXPECT_EQ(CountReceived(read), reads + 1) << "the read was tried";
        ASSERT_EQ(box->GetCount(), 2);
        // The defaults' time stamp is older than every message's: last.
        const TSMSItem *item = box->GetItem(1);
        EXPECT_EQ(item->cardIndex, c.index);
        EXPECT_TRUE(IsDefaultRecord(*item));
        std::vector<std::string> seen = inbox.log.Events();
        EXPECT_EQ(std::vector<std::string>(seen.begin() + static_cast<long>(events), seen.end()),
                  (std::vector<std::string>{"added:1", "new:1"}));

        // The program can delete it like any other message.
        EXPECT_EQ(box->Delete(1), c.deletable);
        EXPECT_EQ(box->GetCount(), c.deletable ? 1 : 2);
    }
    EXPECT_TRUE(voiceMail.log.Events().empty());
}

TEST_F(NewMessageTest, ARecordOfDefaultsIsRefreshedByTheNextStateChange)
{
    OpenLoaded();
    IMessageBox *box = sms->GetInbox();
    // The card announces index 1 before the message can be read there.
    ASSERT_TRUE(SendLines(Indication("MT", 1)));
    ASSERT_TRUE(inbox.log.WaitForEvent("new:1"));
    ASSERT_EQ(box->GetCount(), 2);
    ASSERT_TRUE(IsDefaultRecord(*box->GetItem(1)));
    TSMSItem *record = box->GetItem(1);
    EXPECT_EQ(box->GetUnreadCount(), 1) << "the defaults' state is 3 (unsent), not unread";

    // Now the message is there; its own indication finds the record cached.
    Control(Inject("MT", "300", "11:00:00", "late"));
    ASSERT_TRUE(inbox.log.WaitFor(3));
    EXPECT_EQ(inbox.log.Events().back(), "new:1") << "the existing position, nothing inserted";
    EXPECT_EQ(box->GetCount(), 2);

    // Marking it read reads it again: the record becomes the message.
    EXPECT_TRUE(box->SetState(1, 0));
    EXPECT_EQ(box->GetItem(1), record) << "refreshed in place";
    EXPECT_EQ(record->text, "late");
    EXPECT_EQ(record->number, "300");
    EXPECT_EQ(record->hour, 11);
    EXPECT_EQ(record->state, 0);
    EXPECT_EQ(record->cardIndex, 1);
    EXPECT_EQ(inbox.log.Events().back(), "changed:1");

    EXPECT_TRUE(box->Delete(1));
    EXPECT_EQ(card->State().sms.storages.at("MT").messages.count(1), 0u);
    EXPECT_EQ(box->GetCount(), 1);
}

TEST_F(NewMessageTest, AVoiceMailIndicationGoesToTheVoiceMailBoxAndNotToTheInbox)
{
    struct Case {
        const char *what;
        bool loaded; // the boxes were loaded before the indication
    };
    const Case cases[] = {{"loaded boxes", true}, {"boxes not loaded yet", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) {
            TearDown(); // a fresh card for each case
            SetUp();
        }
        Control(Inject("MT", "100", "10:00:00", "inbox"));
        Control(Inject("VM", "200", "10:00:00", "first voice mail"));
        IDMService *service = Open();
        ASSERT_NE(service, nullptr);
        sms = service->GetSMSService();
        IMessageBox *inboxBox = sms->GetInbox();
        IMessageBox *voiceMailBox = sms->GetVoiceMailBox();
        BoxRecorder inboxLog, voiceMailLog, program;
        int res = -1;
        if (c.loaded) {
            ASSERT_EQ(sms->LoadInbox(nullptr, &res), kDMResultOk);
            ASSERT_EQ(sms->LoadVoiceMailBox(nullptr, &res), kDMResultOk);
        }
        inboxBox->SetEventHandler(&inboxLog);
        inboxBox->AddObserver(&inboxLog);
        voiceMailBox->SetEventHandler(&voiceMailLog);
        sms->GetSMSAPI()->AddEventHandler(&program);
        card->ClearReceived();

        // The network leaves a voice mail: the card files it at VM index 1.
        Control(Inject("VM", "300", "11:00:00", "new voice mail"));
        ASSERT_TRUE(voiceMailLog.log.WaitForEvent("new:0")) << "the newest first";
        EXPECT_EQ(program.log.Events(), std::vector<std::string>{"new:1"}) << "the card index";
        ASSERT_EQ(voiceMailBox->GetCount(), 2);
        EXPECT_EQ(voiceMailBox->GetItem(0)->text, "new voice mail");
        EXPECT_EQ(voiceMailBox->GetItem(0)->cardIndex, 1);
        EXPECT_TRUE(inboxLog.log.Events().empty()) << "the inbox is not touched";
        EXPECT_EQ(inboxBox->IsLoaded(), c.loaded);
        EXPECT_EQ(inboxBox->GetCount(), c.loaded ? 1 : 0);
        for (const std::string &line : Received())
            if (line.rfind("AT+CPMS=", 0) == 0) {
                EXPECT_EQ(line.find("\"MT\""), std::string::npos) << line;
            }

        // A message to the inbox still goes there.
        Control(Inject("MT", "400", "12:00:00", "new message"));
        ASSERT_TRUE(inboxLog.log.WaitForEvent("new:0"));
        EXPECT_EQ(inboxBox->GetItem(0)->text, "new message");
        EXPECT_EQ(voiceMailBox->GetCount(), 2);
        EXPECT_EQ(program.log.Events(), (std::vector<std::string>{"new:1", "new:1"}));
        Release(service); // before the recorders go
    }
}
