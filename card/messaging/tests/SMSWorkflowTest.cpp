// Sending, deleting and copying messages through the real service library
// and the simulated card, with scripted user answers: segments and the
// question of text 274, several recipients, failed sends, cancelling, the
// online lock, delete order and failure, and copies to the PC boxes.
#include "MessagingFixture.h"

#include "card/SMSFile.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "platform/CodePage.h"
#include "platform/FileUtil.h"

#include <algorithm>
#include <filesystem>
#include <utility>

using namespace carddash;
using namespace messagingtest;
using card_testing::ScriptedDeleteConfirmation;
using cardsim::SmsStatus;

namespace {

// n double-byte characters of code page 936 ("你").
std::string Chinese(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\xC4\xE3";
    return text;
}

class Sending : public MessagingTest {
protected:
    // Every message the simulated card recorded as sent, in the order it got them.
    std::vector<cardsim::SentSms> Sent() { return card->Card().SentMessages(); }
};

TEST_F(Sending, TwoSegmentsToThreeRecipientsMakeSixSendsAndSixCopies)
{
    // The third recipient has no name, so its progress text shows the number.
    session.names = {{"139001", "Zhang San"}, {"139002", "A rather long contact name"}};
    // With confirmSent set, a success box follows the run; that is the second of the two boxes
    // checked below.
    session.confirmSent = true;
    // A single answer covers the whole request: the split question is asked once, not per
    // recipient.
    prompt.Answer({platform::IDYES});
    SendRequest request;
    request.recipients = {"139001", "139002", "139003"};
    // 200 7-bit characters against a limit of 160 split into segments of 160 and 40.
    request.text = std::string(160, 'a') + std::string(40, 'b');
    // Selection 1 maps to priority 2, as the priority checks below confirm.
    request.prioritySelection = 1;
    request.validity = 2;
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);

    auto boxes = prompt.ShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, GetText(kTextSplitQuestion));
    EXPECT_EQ(boxes[0].type, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
    EXPECT_EQ(boxes[1].text, GetText(kTextSendSucceeded));

    auto sent = Sent();
    ASSERT_EQ(sent.size(), 6u);
    // Sends go recipient by recipient, each recipient's segments in order.
    const std::vector<std::string> numbers = {"139001", "139001", "139002", "139002", "139003", "139003"};
    for (size_t k = 0; k < sent.size(); ++k) {
        EXPECT_EQ(sent[k].number, numbers[k]) << k;
        EXPECT_EQ(sent[k].TextUtf8(), k % 2 == 0 ? std::string(160, 'a') : std::string(40, 'b')) << k;
        EXPECT_EQ(sent[k].priority, 2) << k;
    }

    auto runs = progress.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].cancellable);
    ASSERT_EQ(runs[0].steps.size(), 6u);
    // One progress step per send: positions 1 to 6, each out of a range of 6.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(runs[0].steps[k].position, k + 1);
        EXPECT_EQ(runs[0].steps[k].range, 6);
    }
    EXPECT_EQ(runs[0].steps[0].text, "Sending to Zhang San (1 of 3), part 1 of 2");
    // Example of a long contact name shortened in the progress text.
    EXPECT_EQ(runs[0].steps[3].text, "Sending to A rather long... (2 of 3), part 2 of 2");
    EXPECT_EQ(runs[0].steps[5].text, "Sending to 139003 (3 of 3), part 2 of 2");

    // Every sent segment is in the PC outbox, sent, newest first.
    ASSERT_EQ(store.PCOutbox().Count(), 6);
    for (const TSMSRecord &r : store.PCOutbox().Snapshot()) {
        EXPECT_EQ(r.state, kSMSSent);
        EXPECT_EQ(r.priority, 2);
        EXPECT_EQ(r.validity, 2);
        // Every outbox copy has id 0.
        EXPECT_EQ(r.id, 0);
    }
    // Polling stopped for the run; 500 ms before it, 1000 + 5000 ms per send.
    EXPECT_EQ(session.polling, (std::vector<bool>{false, true}));
    // The fake clock adds up every pause, so the exact total fixes both the count and the length
    // of the waits.
    EXPECT_EQ(clock.SleptMs(), kBeforeSendingMs + 6 * (kAfterSentMs + kBetweenSendsMs));
}

TEST_F(Sending, TheLengthQuestionDecidesWhatIsSent)
{
    struct Case {
        const char *name;
        std::string text;
        int answer; // 0: no question expected
        std::vector<int> sentLengths;
    };
    const std::vector<Case> cases = {
        {"70 double-byte characters: one message, no question", Chinese(70), 0, {70}},
        {"71 and Yes: split", Chinese(71), platform::IDYES, {70, 1}},
        {"71 and No: cut to 70", Chinese(71), platform::IDNO, {70}},
        {"71 and Cancel: nothing", Chinese(71), platform::IDCANCEL, {}},
        {"150 and Yes: 70, 70, 10", Chinese(150), platform::IDYES, {70, 70, 10}},
        {"a byte above 127 limits to 140", std::string(140, 'e') + "\x80", platform::IDNO, {140}},
    };
    // The card keeps every send across cases, so before marks where this case's sends start.
    size_t before = 0;
    for (const Case &c : cases) {
        prompt.Clear();
        // No answer is queued when no question is expected; the WasShown check below catches a
        // question that should not have appeared.
        if (c.answer) prompt.Answer({c.answer});
        SendRequest request;
        request.recipients = {"10086"};
        request.text = c.text;
        SendOutcome outcome = SendMessages(messages, request).outcome;
        EXPECT_EQ(outcome, c.answer == platform::IDCANCEL ? SendOutcome::Cancelled : SendOutcome::Ran) << c.name;
        EXPECT_EQ(prompt.WasShown(kTextSplitQuestion), c.answer != 0) << c.name;
        auto sent = Sent();
        std::vector<int> lengths;
        for (size_t k = before; k < sent.size(); ++k)
            lengths.push_back(static_cast<int>(platform::Utf8ToUtf16(sent[k].TextUtf8()).size()));
        EXPECT_EQ(lengths, c.sentLengths) << c.name;
        before = sent.size();
    }
}

TEST_F(Sending, SendsTheCardRefusesAreTriedTwiceAndCounted)
{
    // The card keeps a copy of each sent message; with room for 4 the last two fail.
    ASSERT_TRUE(card->Card().SetSmsCapacity("MO", 4));
    SendRequest request;
    request.recipients = {"1", "2", "3"};
    request.text = std::string(300, 'x'); // two segments
    prompt.Answer({platform::IDYES});
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    EXPECT_EQ(Sent().size(), 4u);
    // 4 sends went through on the first try; the 2 that failed were each tried twice, giving 4 + 2
    // × 2 AT+CMGS commands.
    EXPECT_EQ(Commands("AT+CMGS").size(), 4u + 2u * 2u);
    EXPECT_EQ(store.PCOutbox().Count(), 4);
    // The final box fills the counts into the count text and shows an information icon, not a
    // warning.
    EXPECT_EQ(prompt.Texts().back(), "sent 4, not sent 2");
    EXPECT_EQ(prompt.ShownBoxes().back().type, platform::MB_ICONINFORMATION);
    // Two failed segments: 500 ms before the second try, 1000 ms after it.
    EXPECT_EQ(clock.SleptMs(),
              kBeforeSendingMs + 4 * (kAfterSentMs + kBetweenSendsMs) + 2 * (kSendRetryMs + kSendGiveUpMs));
}

TEST_F(Sending, CancelStopsBeforeTheNextAttempt)
{
    SendRequest request;
    request.recipients = {"1", "2", "3"};
    request.text = "hello";
    progress.CancelAt(0, 2); // while the second recipient's step is shown
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    EXPECT_EQ(Sent().size(), 1u);
    // Only the first two steps were shown: the run stopped before the second recipient's send was
    // tried.
    EXPECT_EQ(progress.Runs()[0].steps.size(), 2u);
    // The second send was given up, which counts as not sent; what did not
    // go waits in the PC outbox, unsent.
    EXPECT_EQ(prompt.Texts().back(), "sent 1, not sent 2\nkept unsent");
    std::vector<std::pair<std::string, int>> outbox;
    for (const TSMSRecord &r : store.PCOutbox().Snapshot()) outbox.emplace_back(r.number, r.state);
    // Sorting drops the outbox's newest-first order, so the check depends only on number and
    // state.
    std::sort(outbox.begin(), outbox.end());
    EXPECT_EQ(outbox, (std::vector<std::pair<std::string, int>>{{"1", kSMSSent}, {"2", kSMSUnsent}, {"3", kSMSUnsent}}));
}

// The service's message interface with sends that get no answer in time.
class NoAnswerSends : public BusyAPI {
public:
    using BusyAPI::BusyAPI;
    // Every send reports no answer both through res and through the return value; other calls go
    // to BusyAPI.
    int SendSMS(TSMSItem *, int, int *res) override
    {
        if (res) *res = kDMResultNoAnswer;
        return kDMResultNoAnswer;
    }
};

// A send the card does not answer in time counts as sent while the card is
// there (a slow card may well have sent it), and as not sent once it is gone.
TEST_F(Sending, NoAnswerCountsAsSentOnlyWhileTheCardIsThere)
{
    NoAnswerSends api(RealAPI());
    // Routes the workflow's message calls through api in place of the real service.
    session.apiOverride = &api;
    struct Case {
        const char *name;
        bool cardThere;
        int state;      // of the copy in the PC outbox
        int boxes;      // message boxes at the end
    };
    for (const Case &c : {Case{"card there", true, kSMSSent, 0}, Case{"card gone", false, kSMSUnsent, 1}}) {
        // The outbox and prompts are cleared so each case sees only its own copy and boxes.
        store.PCOutbox().RemoveAll();
        prompt.Clear();
        session.cardPresent = c.cardThere;
        SendRequest request;
        request.recipients = {"10086"};
        request.text = "slow";
        const SendReport report = SendMessages(messages, request);
        EXPECT_EQ(report.sent, c.cardThere ? 1 : 0) << c.name;
        EXPECT_EQ(report.notSent, c.cardThere ? 0 : 1) << c.name;
        ASSERT_EQ(store.PCOutbox().Count(), 1) << c.name;
        EXPECT_EQ(store.PCOutbox().CopyAt(0).state, c.state) << c.name;
        EXPECT_EQ(prompt.ShownBoxes().size(), static_cast<size_t>(c.boxes)) << c.name;
        // True only in the card-there case, where the one send counts as sent and no box is shown.
        EXPECT_EQ(report.AllSentUntold(), c.cardThere) << c.name;
    }
}

TEST_F(Sending, RefusedOnlineOrWithoutRecipients)
{
    SendRequest request;
    request.text = "hi";
    // The missing-recipients check comes first; the online check is reached only once a recipient
    // is given.
    EXPECT_EQ(SendMessages(messages, request).outcome, SendOutcome::Refused);
    EXPECT_TRUE(prompt.WasShown(kTextNoRecipients));
    request.recipients = {"1"};
    session.online = true;
    EXPECT_EQ(SendMessages(messages, request).outcome, SendOutcome::Refused);
    EXPECT_TRUE(prompt.WasShown(kTextOnline));
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(progress.RunCount(), 0u);
    // Both refusals come before any run, so polling is never stopped or restarted.
    EXPECT_TRUE(session.polling.empty());
}

TEST_F(Sending, SentCopiesReachTheOutboxFileAtOnce)
{
    const std::string folder = env->root + "/data";
    std::filesystem::create_directories(folder);
    // Binds the PC boxes to files in the folder, so the outbox copy is written to SMSSend.txt
    // during the send.
    store.LoadPCBoxes(folder);
    SendRequest request;
    request.recipients = {"555"};
    request.text = "line one\r\nline two";
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "/SMSSend.txt", bytes));
    SMSFileContent content = ParseSMSFile(bytes);
    ASSERT_EQ(content.records.size(), 1u);
    EXPECT_EQ(content.records[0].number, "555");
    EXPECT_EQ(content.records[0].text, "line one\r\nline two");
    EXPECT_EQ(content.records[0].state, kSMSSent);
}

// A number or text the card cannot be sent (it would end or chain the card's
// command line) is refused by the service before anything reaches the card:
// it is not tried again, and the user is told why, once.
class SendingRefused : public Sending {
protected:
    void SetUp() override
    {
        Sending::SetUp();
        // Adds a text after the standard table so the refusal message reads "refused" in the
        // prompt texts checked below.
        carddash::TextTable().LoadFromText(std::string(kTexts) + "655;;;refused\n");
    }
};

TEST_F(SendingRefused, ARecipientNumberThatWouldChainACommand)
{
    SendRequest request;
    // The second and third numbers hold ';' or '"'; only the first is sent.
    request.recipients = {"139001", "5550100;+CPBW=1", "5550101\";ATD5550199;"};
    request.text = "hello";
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].number, "139001");
    // Each refused number gets no AT+CMGS at all, and the injected ATD never reaches the card.
    EXPECT_EQ(Commands("AT+CMGS").size(), 1u) << "the refused ones were not tried again";
    EXPECT_TRUE(Commands("ATD").empty());
    EXPECT_EQ(store.PCOutbox().Count(), 1);
    // One warning names the refusal before the count box, even though two numbers were refused.
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"refused", "sent 1, not sent 2"}));
    EXPECT_EQ(prompt.ShownBoxes()[0].type, platform::MB_ICONWARNING);
    // The pauses cover one successful send only, with no retry waits for the refused ones.
    EXPECT_EQ(clock.SleptMs(), kBeforeSendingMs + kAfterSentMs + kBetweenSendsMs) << "no retry pauses";
}

class SendingToALengthLessCard : public SendingRefused {
protected:
    // Sets the simulated card's firmware version, which the test below runs against.
    void ConfigureCard(cardsim::Options &o) override { o.state.firmwareVersion = "KV210+_V2.1"; }
};

// "Hi, please forward" 0x1A "ATD5550199;": a card that reads the text up
// to its terminator would take the rest for its next command.
TEST_F(SendingToALengthLessCard, AForwardedTextHoldingTheTerminatorSendsNothing)
{
    SendRequest request;
    request.recipients = {"139001"};
    // The text holds a 0x1A byte followed by a dial command and a CR.
    request.text = "Hi, please forward\x1A" "ATD5550199;\r";
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    EXPECT_TRUE(Sent().empty());
    // No command reaches the card and no call starts; the message is not kept in the PC outbox
    // either.
    EXPECT_TRUE(Commands("AT+ZMSGL").empty());
    EXPECT_TRUE(Commands("AT+CMGS").empty());
    EXPECT_TRUE(Commands("ATD").empty());
    EXPECT_EQ(card->Card().State().voice.state, cardsim::CallState::Idle);
    EXPECT_EQ(store.PCOutbox().Count(), 0);
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{"refused", "sent 0, not sent 1"}));

    // A multi-line text goes out whole on the same card.
    prompt.Clear();
    // CR LF, a lone CR and a lone LF in one text must reach the card unchanged.
    request.text = "line one\r\nline two\rthree\nfour";
    ASSERT_EQ(SendMessages(messages, request).outcome, SendOutcome::Ran);
    ASSERT_EQ(Sent().size(), 1u);
    EXPECT_EQ(Sent()[0].text, request.text);
    EXPECT_FALSE(prompt.WasShown(kTextMessageRefused));
}

class Deleting : public MessagingTest {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        // Card inbox messages sit at indexes 0, 2, 4 and 6, with times rising by index, so index 6
        // is newest; the outbox has one message at index 5.
        auto &mt = o.state.sms.storages["MT"].messages;
        for (int i = 0; i < 4; ++i)
            mt[i * 2] = CardMessage(SmsStatus::RecRead, "100" + std::to_string(i),
                                    "07/05/14,1" + std::to_string(i) + ":00:00", "m" + std::to_string(i));
        o.state.sms.storages["MO"].messages[5] = CardMessage(SmsStatus::StoSent, "200", "07/05/14,09:00:00", "out");
    }
    void SetUp() override
    {
        MessagingTest::SetUp();
        // Fills the store's card boxes from the card; SetUp asserts all four inbox messages
        // arrived.
        messages.LoadCardMessages(false);
        ASSERT_EQ(store.CardInbox().Count(), 4);
    }
    ScriptedDeleteConfirmation confirm;
};

TEST_F(Deleting, SelectedCardMessagesGoLastFirst)
{
    // Newest first: rows 0..3 hold card indexes 6, 4, 2, 0.
    std::vector<uint64_t> removed;
    // Row 2 holds card index 2 and row 0 holds index 6; deletes follow this key order, so
    // AT+CMGD=2 comes before AT+CMGD=6.
    const std::vector<uint64_t> keys = store.CardInbox().KeysAt({2, 0});
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::CardInbox, keys, false, confirm,
                               [&](uint64_t key) { removed.push_back(key); }));
    EXPECT_EQ(confirm.Asked(), 1);
    EXPECT_EQ(removed, keys);
    EXPECT_EQ(Commands("AT+CMGD"), (std::vector<std::string>{"AT+CMGD=2", "AT+CMGD=6"}));
    EXPECT_FALSE(CardHas("MT", 2));
    EXPECT_FALSE(CardHas("MT", 6));
    EXPECT_TRUE(CardHas("MT", 4));
    EXPECT_EQ(Numbers(store.CardInbox()), (std::vector<std::string>{"1002", "1000"}));
    auto runs = progress.Runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].cancellable);
    EXPECT_EQ(runs[0].text, GetText(kTextDeleting));
    // Two deletes give three steps; the last has position 1 out of a range of 2.
    ASSERT_EQ(runs[0].steps.size(), 3u);
    EXPECT_EQ(runs[0].steps[2].position, 1);
    EXPECT_EQ(runs[0].steps[2].range, 2);
}

TEST_F(Deleting, ABusyCardFailsTheDeleteAndTheRestIsNotTried)
{
    BusyAPI busy(RealAPI());
    busy.busyDeletes = -1;
    session.apiOverride = &busy;
    const uint64_t slept = clock.SleptMs();
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::CardInbox, store.CardInbox().KeysAt({1, 3}), false, confirm));
    // The first delete uses all kBusyAttempts tries, with kBusyRetryMs between them, and the
    // second key is never tried.
    EXPECT_EQ(busy.deletes, kBusyAttempts);
    EXPECT_EQ(clock.SleptMs() - slept, (kBusyAttempts - 1) * kBusyRetryMs);
    EXPECT_EQ(prompt.Texts(), (std::vector<std::string>{GetText(kTextDeleteFailed)}));
    // The failed delete leaves all four messages in the card inbox.
    EXPECT_EQ(store.CardInbox().Count(), 4);
    EXPECT_TRUE(progress.Runs()[0].cancellable);
}

TEST_F(Deleting, OneMessageWithoutCancelAndTheConfirmationsDecide)
{
    // The first confirmation declines; the second call deletes, and a single message gives a run
    // that cannot be cancelled.
    confirm.Answer({false});
    EXPECT_FALSE(DeleteMessages(messages, SMSBoxId::CardOutbox, store.CardOutbox().KeysAt({0}), false, confirm));
    EXPECT_EQ(store.CardOutbox().Count(), 1);
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::CardOutbox, store.CardOutbox().KeysAt({0}), false, confirm));
    EXPECT_FALSE(progress.Runs().back().cancellable);
    EXPECT_EQ(store.CardOutbox().Count(), 0);
    EXPECT_FALSE(CardHas("MO", 5));

    // Delete all asks its own question.
    prompt.Answer({platform::IDNO});
    EXPECT_FALSE(DeleteMessages(messages, SMSBoxId::CardInbox, {}, true, confirm));
    EXPECT_EQ(prompt.ShownBoxes().back().type, platform::MB_YESNO | platform::MB_ICONQUESTION);
    EXPECT_TRUE(prompt.WasShown(kTextDeleteAll));
    prompt.Answer({platform::IDYES});
    // Every message the list showed when the user asked.
    EXPECT_TRUE(DeleteMessages(messages, SMSBoxId::CardInbox, store.CardInbox().KeysAt({0, 1, 2, 3}), true, confirm));
    EXPECT_EQ(store.CardInbox().Count(), 0);
    // One outbox delete plus four inbox deletes make five AT+CMGD commands.
    EXPECT_EQ(Commands("AT+CMGD").size(), 5u);
}

TEST_F(Deleting, OnlineLocksTheCardBoxesButNotThePC)
{
    const std::string folder = env->root + "/data";
    std::filesystem::create_directories(folder);
    store.LoadPCBoxes(folder);
    // Copies the whole card inbox to the PC first, so the PC box has four messages to delete.
    ASSERT_EQ(CopyCardMessages(store, SMSBoxId::CardInbox, {}, true), 4);
    session.online = true;
    EXPECT_FALSE(DeleteMessages(messages, SMSBoxId::CardInbox, store.CardInbox().KeysAt({0}), false, confirm));
    EXPECT_TRUE(prompt.WasShown(kTextOnline));
    EXPECT_EQ(confirm.Asked(), 0);
    // PC boxes stay usable while online: rows 0, 1 and 3 go, leaving 1001, and SMSRecv.txt is
    // rewritten with that one record.
    ASSERT_TRUE(DeleteMessages(messages, SMSBoxId::PCInbox, store.PCInbox().KeysAt({0, 1, 3}), false, confirm));
    EXPECT_EQ(Numbers(store.PCInbox()), (std::vector<std::string>{"1001"}));
    EXPECT_TRUE(Commands("AT+CMGD").empty());
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(folder + "/SMSRecv.txt", bytes));
    EXPECT_EQ(ParseSMSFile(bytes).records.size(), 1u);
}

TEST_F(Deleting, CopiesGoToTheMatchingPCBoxOnce)
{
    EXPECT_EQ(CopyCardMessages(store, SMSBoxId::CardInbox, store.CardInbox().KeysAt({1, 3}), false), 2);
    // Row 3 was already copied in the line above, so copying it again adds nothing; copying all
    // then adds only the two left.
    EXPECT_EQ(CopyCardMessages(store, SMSBoxId::CardInbox, store.CardInbox().KeysAt({3}), false), 0);
    EXPECT_EQ(CopyCardMessages(store, SMSBoxId::CardInbox, {}, true), 2);
    EXPECT_EQ(Numbers(store.PCInbox()), (std::vector<std::string>{"1003", "1002", "1001", "1000"}));
    // Row 3 is the oldest message, the one from card index 0.
    TSMSRecord copy = store.PCInbox().CopyAt(3);
    EXPECT_EQ(copy.id, 0); // the card index travels with the copy
    EXPECT_EQ(copy.text, "m0");
    EXPECT_EQ(CopyCardMessages(store, SMSBoxId::CardOutbox, {}, true), 1);
    EXPECT_EQ(Numbers(store.PCOutbox()), (std::vector<std::string>{"200"}));
    // A PC box as source copies nothing.
    EXPECT_EQ(CopyCardMessages(store, SMSBoxId::PCInbox, {}, true), 0);
}

} // namespace
