// The message panels in the running dashboard against the simulated card:
// a two-segment message written and sent to two recipients through the
// real window (the length question answered, every send waiting for the
// card's report), the card's boxes loaded by the read panel (a waiting
// message marked read on the card; the segments read back from the card's
// outbox), a number saved into the phonebook, after which the list shows
// the new name, and a reply. Screenshots of the main window
// with each message panel go to ui-shots/.
#include "card/CoreNames.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgMsg.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinStore.h"
#include "card_testing/ScriptedPrompts.h"
#include "carddash_ui_main_testing/DashboardOnCard.h"
#include "carddash_ui_testing/UiTest.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform/MessageBox.h"
#include "platform/Ras.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

// Lets the given pauses of a workflow pass on the test clock, one after
// another, each once a thread waits for exactly it; true when all came.
class Pauses {
public:
    Pauses(platform::TestClock &clock, std::vector<uint32_t> pauses)
        : m_done(std::async(std::launch::async, [&clock, pauses] {
              for (size_t k = 0; k < pauses.size(); ++k) {
                  if (!clock.WaitForDeadline(clock.NowMs() + pauses[k], 20000)) return false;
                  clock.Advance(pauses[k]);
              }
              return true;
          }))
    {
    }
    bool Passed() { return m_done.get(); }

private:
    std::future<bool> m_done;
};

std::string Chinese(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\xD6\xD0"; // 中
    return text;
}

class MessagesOnCard : public carddash_ui_main_testing::DashboardOnCard {
protected:
    void TearDown() override
    {
        CloseWindow();
        card.reset();
        useClock.reset();
        DashboardOnCard::TearDown();
    }

    // Installed once the window runs, until the card is gone: the card
    // keeps its answers in order on this clock's time, which must not go
    // back.
    std::optional<platform::TestClock> clock;
    std::optional<platform::ScopedClock> useClock;
};

TEST_P(MessagesOnCard, WriteSendReadBackAndSaveTheNumber)
{
    // The card's report comes 700 ms after each send: unlike every other pause.
    constexpr uint32_t kReportMs = 700;
    StartCard([&](cardsim::Options &options) {
        options.state.sms.reportDelayMs = kReportMs;
        cardsim::SmsMessage waiting = cardsim::SmsMessage::FromUtf8("13900000001", "Are you coming?");
        waiting.status = cardsim::SmsStatus::RecUnread;
        waiting.time = "08/05/05,09:30:00";
        // (At the index the first sent message takes in the card's outbox:
        // each storage of this card numbers its messages from 0.)
        options.state.sms.storages["MT"].messages[0] = waiting;
    });
    ASSERT_NO_FATAL_FAILURE(OpenRunning());
    CDashboardSession &session = window->Session();
    session.set.PC().Add(contacts::TPhoneBookItemEx("Zhang San", "13900000001"));

    card_testing::ScriptedRecipientDialogs recipients;
    card_testing::ScriptedDestinationDialog destination;
    card_testing::ScriptedContactDetailDialog detail;
    window->SetRecipientDialogs(&recipients);
    window->SetPhonebookDialogs(&destination, &detail);

    // Write: two recipients typed with New, a text of two segments (100
    // double-byte characters: 70 and 30).
    QTest::mouseClick(window->GetDlgItem(kIdcWriteMessage), Qt::LeftButton);
    ASSERT_EQ(window->Controller().CurrentPanel(), kPanelWriteMessage);
    ASSERT_TRUE(window->RightWrite()->isVisible());
    recipients.AnswerNumber("13700000002");
    recipients.AnswerNumber("13900000001");
    QTest::mouseClick(window->RightWrite()->GetDlgItem(kIdcNewRecipient), Qt::LeftButton);
    QTest::mouseClick(window->RightWrite()->GetDlgItem(kIdcNewRecipient), Qt::LeftButton);
    ASSERT_EQ(window->RightWrite()->Recipients().Numbers(), (std::vector<std::string>{"13900000001", "13700000002"}));
    EXPECT_EQ(window->RightWrite()->List()->item(0, 0)->text(), QStringLiteral("Zhang San"));
    const std::string text = Chinese(95) + "hello";
    window->LeftWrite()->SetText(text);
    EXPECT_EQ(window->LeftWrite()->Counter().text, "100/70");
    carddash_ui_testing::SaveShot(*window, Shot("main-sms-write"));

    // The card's status polling would query the card whenever the test
    // clock passes its period: it pauses while the workflows run on it.
    static_cast<CDialogBase &>(*window).KillTimer(kTimerPoll);

    // Send on the test clock: the length question answered Yes (split), 500
    // ms before the first send, then per send the card's report, 1000 ms
    // after it and 5000 ms before the next.
    clock.emplace(); // from now on
    useClock.emplace(*clock);
    {
        std::vector<uint32_t> pauses{kBeforeSendingMs};
        for (int i = 0; i < 4; ++i)
            pauses.insert(pauses.end(), {kReportMs, kAfterSentMs, kBetweenSendsMs});
        Pauses sending(*clock, pauses);
        boxes.Answer(platform::IDYES);
        QTest::mouseClick(window->RightWrite()->GetDlgItem(kIdcSendSMS), Qt::LeftButton);
        EXPECT_TRUE(sending.Passed());
    }
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextSplitQuestion)});
    const std::vector<cardsim::SentSms> sent = (*card)->SentMessages();
    ASSERT_EQ(sent.size(), 4u);
    const std::string first = Chinese(70), second = Chinese(25) + "hello";
    const std::string firstUtf8 = FromAnsi(first).toStdString();
    const std::string secondUtf8 = FromAnsi(second).toStdString();
    EXPECT_EQ(sent[0].number, "13900000001");
    EXPECT_EQ(sent[0].TextUtf8(), firstUtf8);
    EXPECT_EQ(sent[1].number, "13900000001");
    EXPECT_EQ(sent[1].TextUtf8(), secondUtf8);
    EXPECT_EQ(sent[2].number, "13700000002");
    EXPECT_EQ(sent[3].number, "13700000002");
    EXPECT_EQ(sent[3].TextUtf8(), secondUtf8);
    EXPECT_EQ(session.store.PCOutbox().Count(), 4);
    // Everything went: the editor is empty for the next text, and a notice
    // says the message went to the two recipients.
    EXPECT_EQ(window->LeftWrite()->Text(), "");
    CDlgMsg *notice = CDlgMsg::Existing();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->Message(), Text(kTextMessageSent));
    EXPECT_EQ(notice->Detail(), FromAnsi(FormatText(GetText(kTextSentToMany), {"2"})));

    // Read back: the read panel loads the card's boxes behind its progress
    // dialog (5 s before the loader starts, 200 ms after each of the three
    // storages); the card inbox holds the message that was waiting.
    {
        Pauses loading(
            *clock, {kBeforeThreeStorageLoadMs, kAfterSelectStorageMs, kAfterSelectStorageMs, kAfterSelectStorageMs});
        QTest::mouseClick(window->GetDlgItem(kIdcReadMessage), Qt::LeftButton);
        EXPECT_TRUE(loading.Passed());
    }
    static_cast<CDialogBase &>(*window).SetTimer(kTimerPoll, kPollPeriodMs);
    ASSERT_TRUE(session.messages.Loaded())
        << ::testing::PrintToString(boxes.Texts()) << session.store.CardInbox().Count() << "/"
        << session.store.CardOutbox().Count() << " used " << session.messages.Used() << " cap "
        << session.messages.Capacity();
    ASSERT_EQ(window->Controller().CurrentPanel(), kPanelReadMessage);
    CDlgRightPanelReadSMS *read = window->RightRead();
    ASSERT_TRUE(read->isVisible());
    EXPECT_EQ(read->View(), (SMSView{SMSFolder::Inbox, SMSLocation::Card}));
    QAbstractItemModel *rows = read->CurrentList()->model();
    ASSERT_EQ(rows->rowCount(), 1);
    EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Zhang San"));
    EXPECT_TRUE(read->CounterText().rfind("1/1/", 0) == 0) << read->CounterText();
    EXPECT_TRUE(window->GetDlgItem(kIdcNewMessage)->isVisible());
    // Reading it marks it read on the card too.
    read->CurrentList()->selectRow(0);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return read->CounterText().rfind("0/1/", 0) == 0; }));
    EXPECT_EQ((*card)->State().sms.storages.at("MT").messages.at(0).status, cardsim::SmsStatus::RecRead);
    EXPECT_FALSE(window->GetDlgItem(kIdcNewMessage)->isVisible());
    EXPECT_EQ(window->LeftRead()->Item<QPlainTextEdit>(kIdcReadText)->toPlainText(), QStringLiteral("Are you coming?"));
    EXPECT_FALSE(window->LeftRead()->GetDlgItem(kIdcSaveNumber)->isEnabled()) << "Zhang San is known";

    // The card's outbox holds the four segments sent, newest first.
    auto *folders = read->Item<QComboBox>(kIdcSMSBoxList);
    folders->setCurrentIndex(1);
    emit folders->activated(1);
    ASSERT_EQ(read->View(), (SMSView{SMSFolder::Outbox, SMSLocation::Card}));
    rows = read->CurrentList()->model();
    ASSERT_EQ(rows->rowCount(), 4);
    int unknown = -1;
    for (int r = 0; r < 4; ++r) {
        const QString number = rows->index(r, 1).data().toString();
        EXPECT_TRUE(number == QStringLiteral("13900000001") || number == QStringLiteral("13700000002"));
        const QString shown = rows->index(r, 4).data().toString();
        EXPECT_TRUE(shown == FromAnsi(first) || shown == FromAnsi(second)) << shown.toStdString();
        if (number == QStringLiteral("13700000002")) unknown = r;
    }
    ASSERT_GE(unknown, 0);
    EXPECT_TRUE(read->CounterText().rfind("0/4/", 0) == 0) << read->CounterText();
    read->CurrentList()->selectRow(unknown);
    EXPECT_TRUE(window->LeftRead()
                    ->Item<QLabel>(kIdcReadCaption)
                    ->text()
                    .startsWith(Text(kTextRecipient) + QStringLiteral(":13700000002")));
    carddash_ui_testing::SaveShot(*window, Shot("main-sms-read"));

    // Save the number: the destination, then the detail dialog with the number.
    ASSERT_TRUE(window->LeftRead()->GetDlgItem(kIdcSaveNumber)->isEnabled());
    destination.Answer(kPhonebookKindPC);
    ContactDetail saved;
    saved.name = "Li Si";
    saved.mobile = "13700000002";
    detail.Answer(saved);
    QTest::mouseClick(window->LeftRead()->GetDlgItem(kIdcSaveNumber), Qt::LeftButton);
    ASSERT_EQ(detail.opened.size(), 1u);
    EXPECT_EQ(detail.opened[0].mobile, "13700000002");
    std::string name;
    ASSERT_TRUE(session.set.FindNameByNumber("13700000002", name));
    EXPECT_EQ(name, "Li Si");
    // The names-changed message reaches the list and the left panel.
    ASSERT_TRUE(carddash_ui_testing::WaitUntil(
        [&] { return rows->index(unknown, 0).data().toString() == QStringLiteral("Li Si"); }));
    EXPECT_FALSE(window->LeftRead()->GetDlgItem(kIdcSaveNumber)->isEnabled());

    // Reply hands the recipient to the write panel with an empty text.
    QTest::mouseClick(window->LeftRead()->GetDlgItem(kIdcReplySMS), Qt::LeftButton);
    EXPECT_EQ(window->Controller().CurrentPanel(), kPanelWriteMessage);
    EXPECT_EQ(window->RightWrite()->Recipients().Rows(), (std::vector<TNamedNumber>{{"Li Si", "13700000002"}}));
    EXPECT_EQ(window->LeftWrite()->Text(), "");
}

INSTANTIATE_TEST_SUITE_P(Languages, MessagesOnCard, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
