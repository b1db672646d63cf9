// The message panels and their dialogs as windows on the offscreen
// platform, with the shipped skin and texts: the read pair's counter,
// views, marking read, what a voice-mail notice allows, reply, forward,
// call, copy and delete, rows arriving from another thread; the write
// pair's counter in red, its keys, duplicate recipients and the buttons;
// the number dialog's filter, the select dialog and the template dialog.
// Screenshots of each panel and dialog, in Chinese and English, go to
// ui-shots/.
#include "card/SMSNames.h"
#include "card/TextTable.h"
#include "card/contacts/PhonebookSet.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SMSPanels.h"
#include "carddash/ui/SkinStore.h"
#include "card_testing/ScriptedPrompts.h"
#include "carddash_ui_testing/UiTest.h"
#include "contacts_testing/TestSession.h"
#include "platform/FileUtil.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QHelpEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <gtest/gtest.h>

#include <thread>

using namespace carddash;
using namespace carddash::ui;
using carddash_ui_testing::Language;

namespace {

// The device session without a card: names from the phonebooks.
class NoCardSession : public ISMSSession {
public:
    explicit NoCardSession(contacts::CPhonebookSet &set) : m_set(set) {}
    ISMSAPI *SMSAPI() override { return nullptr; }
    bool IsOnlineLocked() override { return false; }
    std::string FirmwareVersion() override { return {}; }
    void Post(DashEvent) override {}
    std::recursive_mutex &CardLock() override { return m_cardLock; }
    void RunCardWork(std::function<void()> job) override { job(); }
    bool PauseCardWork(uint32_t) override { return true; }
    void SetStatusPolling(bool) override {}
    bool ConfirmSentMessages() override { return false; }
    std::string GetNameByNumber(const std::string &number) override { return m_set.GetNameByNumber(number); }
    bool CardPresent() override { return false; }

private:
    std::recursive_mutex m_cardLock;
    contacts::CPhonebookSet &m_set;
};

// The main window's dial and write operations, recorded.
class RecordingMain : public IMainCtrl {
public:
    bool Dial(const std::string &number, const std::string &name) override
    {
        dialed.push_back({name, number});
        return true;
    }
    void WriteMessage(const std::vector<TNamedNumber> &recipients, const std::string &text) override
    {
        written.push_back({recipients, text});
    }
    std::vector<TNamedNumber> dialed;
    std::vector<std::pair<std::vector<TNamedNumber>, std::string>> written;
};

// "中" n times, in the texts' code page.
std::string Chinese(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\xD6\xD0";
    return text;
}

TSMSRecord Message(const std::string &number, int state, int64_t time, const std::string &text, int id = 0)
{
    TSMSRecord record;
    record.number = number;
    record.state = state;
    record.time = time;
    record.text = text;
    record.id = id;
    return record;
}

class MessagePanels : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set("TZ", "UTC");
        env.Set("LANG", GetParam() == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        tzset();
        carddash_ui_testing::LoadShippedTexts(GetParam());
        CSkinStore::Reset();
        set.PC().Add(contacts::TPhoneBookItemEx("\xD5\xC5\xC8\xFD", "13900000001")); // 张三
        set.PC().Add(contacts::TPhoneBookItemEx("Li Si", "13900000002", "", "01088880000"));
    }
    void TearDown() override
    {
        TextTable().LoadFromText("");
        CSkinStore::Reset();
        env.Unset("TZ");
        tzset();
    }
    QString Shot(const char *name) const
    {
        return QString::fromLatin1(name) + (GetParam() == Language::Chinese ? "-zh" : "-en");
    }
    NameOfNumber Names()
    {
        return [this](const std::string &number) { return set.GetNameByNumber(number); };
    }
    HasName Known()
    {
        return [this](const std::string &number) {
            std::string name;
            return set.FindNameByNumber(number, name);
        };
    }
    // Ten PC messages, three unread; three card messages; one voice-mail notice.
    void FillBoxes()
    {
        std::vector<TSMSRecord> inbox;
        for (int i = 0; i < 10; ++i)
            inbox.push_back(Message(i % 2 ? "13900000001" : "1360000000" + std::to_string(i), i < 3 ? 1 : 0,
                                    1210000000 - i * 3600, "PC message " + std::to_string(i) + " " + Chinese(3)));
        for (const TSMSRecord &r : inbox)
            store.PCInbox().Append(r);
        store.CardInbox().Append(Message("13900000002", kSMSUnread, 1210003600, Chinese(20), 4));
        store.CardInbox().Append(Message("10086", kSMSRead, 1209990000, "Balance: 12.50", 2));
        store.CardInbox().Append(Message("13700000000", kSMSRead, 1209980000, "See you at 8", 1));
        store.VoiceMail().Append(Message("800", kSMSUnread, 1210000000, "1 new voice message", 0));
        store.CardOutbox().Append(Message("13900000001", kSMSSent, 1209970000, "On my way", 6));
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    contacts_testing::TestSession phonebookSession;
    contacts::CPhonebookSet set{phonebookSession};
    NoCardSession session{set};
    CSMSStore store;
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
    card_testing::ScriptedProgressRunner progress;
    CCardMessages messages{session, store, prompt, progress};
    RecordingMain main;
};

TEST_P(MessagePanels, ReadPairCountsMarksReadAndHandsMessagesBack)
{
    set.PC().Add(contacts::TPhoneBookItemEx("Alice Wong", "13600000002"));
    FillBoxes();
    std::vector<std::pair<bool, bool>> indicators;
    std::vector<std::string> saved;
    QWidget frame;
    frame.resize(600, 320);
    CDlgLeftPanelReadSMS left(&frame, main, Known(),
                              [&](const std::string &number, const std::string &) { saved.push_back(number); });
    CDlgRightPanelReadSMS right(&frame,
                                ReadPanelServices{messages, confirm, Names(),
                                                  [&](bool m, bool v) {
                                                      indicators.push_back({m, v});
                                                  }},
                                &left);
    left.setGeometry(0, 0, 220, 240);
    right.setGeometry(230, 0, 353, 294);
    frame.show();

    // The data card's inbox at start: 1 unread of 3, the indicators of the
    // card. The card has not told its capacity (its boxes are not loaded):
    // the counter names none rather than the PC's 9999.
    EXPECT_EQ(right.View(), (SMSView{SMSFolder::Inbox, SMSLocation::Card}));
    EXPECT_EQ(right.CounterText(), "1/3");
    ASSERT_FALSE(indicators.empty());
    EXPECT_EQ(indicators.back(), std::make_pair(true, true));
    EXPECT_FALSE(right.GetDlgItem(kIdcCopySMS)->isEnabled());
    EXPECT_TRUE(right.GetDlgItem(kIdcCopyAllSMS)->isEnabled());

    // The PC inbox: 3 unread among 10 of 9999.
    right.SetView({SMSFolder::Inbox, SMSLocation::PC});
    EXPECT_EQ(right.CounterText(), "3/10/9999");
    EXPECT_FALSE(right.GetDlgItem(kIdcCopyAllSMS)->isEnabled());
    CSMSListCtrl *list = right.CurrentList();
    ASSERT_EQ(list->model()->rowCount(), 10);
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), FromAnsi("\xD5\xC5\xC8\xFD"));
    // (The unknown name is the text of the first lookup in the process.)
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), FromAnsi(set.GetNameByNumber("0")));
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), FromAnsi(GetText(kTextPriorityNormal)));
    EXPECT_EQ(list->model()->index(0, 3).data().toString(), QStringLiteral("2008-05-05 15:06:40"));
    // The panel is narrower than the row: a name of ten letters beside its
    // icon (in the bold of unread rows), the number and the whole date and
    // time show whole and the list scrolls; the text is whole in its tool tip.
    ASSERT_EQ(list->model()->index(2, 0).data().toString(), QStringLiteral("Alice Wong"));
    const auto whole = [&](int column) {
        return list->columnWidth(column) >= static_cast<QAbstractItemView *>(list)->sizeHintForColumn(column);
    };
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return whole(0) && whole(1) && whole(3); }))
        << list->columnWidth(0) << " " << list->columnWidth(1) << " " << list->columnWidth(3);
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
    const QRect textCell = list->visualRect(list->model()->index(0, 4));
    QHelpEvent onText(QEvent::ToolTip, textCell.center(), list->viewport()->mapToGlobal(textCell.center()));
    QApplication::sendEvent(list->viewport(), &onText);
    EXPECT_EQ(QToolTip::text(), FromAnsi("PC message 0 " + Chinese(3)));
    // The user widens the name column: it stays so through the clicks below.
    QWidget *heading = list->horizontalHeader()->viewport();
    const int widened = list->columnWidth(0) + 40;
    const QPoint edge(list->columnWidth(0) - 1, heading->height() / 2);
    QTest::mousePress(heading, Qt::LeftButton, {}, edge);
    QTest::mouseMove(heading, edge + QPoint(40, 0));
    QTest::mouseRelease(heading, Qt::LeftButton, {}, edge + QPoint(40, 0));
    ASSERT_EQ(list->columnWidth(0), widened);

    // Selecting an unread message marks it read; the left panel shows it.
    list->selectRow(1);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return right.CounterText() == "2/10/9999"; }))
        << right.CounterText();
    QApplication::processEvents();
    EXPECT_EQ(list->columnWidth(0), widened);
    EXPECT_EQ(store.PCInbox().CopyAt(1).state, kSMSRead);
    const QString caption = left.Item<QLabel>(kIdcReadCaption)->text();
    EXPECT_TRUE(caption.startsWith(Text(kTextSender) + QStringLiteral(":") + FromAnsi("\xD5\xC5\xC8\xFD") +
                                   QStringLiteral("\n")))
        << caption.toStdString();
    EXPECT_TRUE(left.Item<QPlainTextEdit>(kIdcReadText)->toPlainText().startsWith(QStringLiteral("PC message 1")));
    EXPECT_FALSE(left.GetDlgItem(kIdcSaveNumber)->isEnabled()) << "the number has a name";
    carddash_ui_testing::SaveShot(left, Shot("sms-read-left"));
    carddash_ui_testing::SaveShot(right, Shot("sms-read-right"));

    QTest::mouseClick(left.GetDlgItem(kIdcReplySMS), Qt::LeftButton);
    QTest::mouseClick(left.GetDlgItem(kIdcForwardSMS), Qt::LeftButton);
    QTest::mouseClick(left.GetDlgItem(kIdcCallSender), Qt::LeftButton);
    ASSERT_EQ(main.written.size(), 2u);
    EXPECT_EQ(main.written[0].first, (std::vector<TNamedNumber>{{"\xD5\xC5\xC8\xFD", "13900000001"}}));
    EXPECT_EQ(main.written[0].second, "");
    EXPECT_TRUE(main.written[1].first.empty());
    EXPECT_EQ(main.written[1].second, "PC message 1 " + Chinese(3));
    EXPECT_EQ(main.dialed, (std::vector<TNamedNumber>{{"\xD5\xC5\xC8\xFD", "13900000001"}}));

    // A number without a name can be saved.
    list->selectRow(0);
    ASSERT_TRUE(left.GetDlgItem(kIdcSaveNumber)->isEnabled());
    QTest::mouseClick(left.GetDlgItem(kIdcSaveNumber), Qt::LeftButton);
    EXPECT_EQ(saved, std::vector<std::string>{"13600000000"});

    // Voice mail: a call, but no reply, forward or save.
    right.SetView({SMSFolder::Inbox, SMSLocation::VoiceMail});
    EXPECT_EQ(right.CounterText(), "1/1");
    right.CurrentList()->selectRow(0);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return right.CounterText() == "0/1"; }));
    EXPECT_TRUE(left.GetDlgItem(kIdcCallSender)->isEnabled());
    for (int id : {kIdcReplySMS, kIdcForwardSMS, kIdcSaveNumber})
        EXPECT_FALSE(left.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(indicators.back(), std::make_pair(true, false));
    carddash_ui_testing::SaveShot(right, Shot("sms-read-voicemail"));

    // The outbox offers the PC and the card; the card's sent message copied to the PC outbox once.
    auto *folders = right.Item<QComboBox>(kIdcSMSBoxList);
    folders->setCurrentIndex(1);
    emit folders->activated(1);
    EXPECT_EQ(right.View(), (SMSView{SMSFolder::Outbox, SMSLocation::Card}));
    EXPECT_EQ(right.Item<QComboBox>(kIdcSMSLocationList)->count(), 2);
    EXPECT_EQ(left.Item<QLabel>(kIdcReadCaption)->text(),
              Text(kTextRecipient) + QStringLiteral(":\n") + Text(kTextSMSDate) + QStringLiteral(":"));
    QTest::mouseClick(right.GetDlgItem(kIdcCopyAllSMS), Qt::LeftButton);
    QTest::mouseClick(right.GetDlgItem(kIdcCopyAllSMS), Qt::LeftButton);
    EXPECT_EQ(store.PCOutbox().Count(), 1);

    // Deleting two PC messages after the confirmation; a refusal deletes
    // nothing. The focus goes back to the list, never on to Clear.
    right.SetView({SMSFolder::Inbox, SMSLocation::PC});
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    list->selectRow(2);
    list->selectionModel()->select(list->model()->index(4, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    confirm.Answer({false, true});
    QTest::mouseClick(right.GetDlgItem(kIdcDeleteSMS), Qt::LeftButton);
    EXPECT_EQ(store.PCInbox().Count(), 10);
    right.GetDlgItem(kIdcDeleteSMS)->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), right.GetDlgItem(kIdcDeleteSMS));
    QTest::mouseClick(right.GetDlgItem(kIdcDeleteSMS), Qt::LeftButton);
    EXPECT_EQ(store.PCInbox().Count(), 8);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->model()->rowCount(), 8);
    EXPECT_EQ(right.CounterText(), "0/8/9999"); // rows 0 and 1 were read when selected, 2 is gone

    // A message filed by another thread reaches the list through the panel's queue.
    std::thread worker([&] { store.PCInbox().InsertFront(Message("13900000002", kSMSUnread, 1300000000, "new")); });
    worker.join();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return list->model()->rowCount() == 9; }));
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("Li Si"));
    EXPECT_EQ(right.CounterText(), "1/9/9999");

    // A name given later (message 1053) reaches the rows.
    set.PC().Add(contacts::TPhoneBookItemEx("Wang Wu", "13600000000"));
    right.RefreshNames();
    const int row = [&] {
        for (int r = 0; r < list->model()->rowCount(); ++r)
            if (list->model()->index(r, 1).data().toString() == QStringLiteral("13600000000")) return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    EXPECT_EQ(list->model()->index(row, 0).data().toString(), QStringLiteral("Wang Wu"));
}

TEST_P(MessagePanels, ReadPanelShowsEveryLineAndNamesWrittenAsHtmlAsTheyAre)
{
    set.PC().Add(contacts::TPhoneBookItemEx("<b>Bold</b>", "13900000009"));
    store.PCInbox().Append(Message("13900000009", kSMSRead, 1210000000, "one\r\ntwo\nthree\rfour"));
    QWidget frame;
    frame.resize(600, 320);
    CDlgLeftPanelReadSMS left(&frame, main, Known(), {});
    CDlgRightPanelReadSMS right(&frame, ReadPanelServices{messages, confirm, Names(), [](bool, bool) {}}, &left);
    left.setGeometry(0, 0, 220, 240);
    right.setGeometry(230, 0, 353, 294);
    frame.show();
    right.SetView({SMSFolder::Inbox, SMSLocation::PC});
    right.CurrentList()->selectRow(0);
    auto *caption = left.Item<QLabel>(kIdcReadCaption);
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return caption->text().contains(QStringLiteral("<b>Bold</b>")); }))
        << caption->text().toStdString();
    EXPECT_EQ(caption->textFormat(), Qt::PlainText);
    auto *text = left.Item<QPlainTextEdit>(kIdcReadText);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one\ntwo\nthree\nfour"));
    EXPECT_EQ(text->document()->blockCount(), 4);
}

TEST_P(MessagePanels, WritePairCounterRecipientsAndKeys)
{
    card_testing::ScriptedRecipientDialogs dialogs;
    QWidget frame;
    frame.resize(600, 320);
    CDlgLeftPanelWriteSMS left(&frame, env.root);
    CDlgRightPanelWriteSMS right(&frame, WritePanelServices{messages, set, confirm, dialogs, Names()}, &left);
    left.setGeometry(0, 0, 220, 240);
    right.setGeometry(230, 0, 353, 294);
    frame.show();
    auto *counter = left.Item<CColorStatic>(kIdcWriteCounter);
    EXPECT_EQ(counter->text(), QStringLiteral("0/160"));
    EXPECT_NE(counter->TextColor(), RGB(255, 0, 0));

    // 71 double-byte characters: 71 of 70, in red; 70 are not.
    left.SetText(Chinese(71));
    EXPECT_EQ(counter->text(), QStringLiteral("71/70"));
    EXPECT_EQ(counter->TextColor(), RGB(255, 0, 0));
    carddash_ui_testing::SaveShot(left, Shot("sms-write-left-red"));
    QTest::keyClick(left.Editor(), Qt::Key_Backspace);
    EXPECT_EQ(counter->text(), QStringLiteral("70/70"));
    EXPECT_NE(counter->TextColor(), RGB(255, 0, 0));

    // Enter alone adds nothing, Ctrl+Enter a line break (CR LF, two characters).
    left.SetText("Hi");
    QTest::keyClick(left.Editor(), Qt::Key_Return);
    EXPECT_EQ(left.Text(), "Hi");
    QTest::keyClick(left.Editor(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(left.Editor(), QStringLiteral("there"));
    EXPECT_EQ(left.Text(), "Hi\r\nthere");
    EXPECT_EQ(counter->text(), QStringLiteral("9/160"));

    // New twice with the same number makes two rows, names from the phonebooks.
    EXPECT_FALSE(right.GetDlgItem(kIdcSendSMS)->isEnabled());
    EXPECT_FALSE(right.GetDlgItem(kIdcClearRecipients)->isEnabled());
    dialogs.AnswerNumber("13900000002");
    dialogs.AnswerNumber("13900000002");
    dialogs.AnswerNumber("10086");
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(right.GetDlgItem(kIdcNewRecipient), Qt::LeftButton);
    EXPECT_EQ(dialogs.numberTitles.front(), GetText(kTextAddRecipient));
    EXPECT_EQ(right.Recipients().Numbers(), (std::vector<std::string>{"10086", "13900000002", "13900000002"}));
    EXPECT_EQ(right.List()->item(1, 0)->text(), QStringLiteral("Li Si"));
    EXPECT_EQ(right.List()->item(0, 0)->text(), FromAnsi(set.GetNameByNumber("0")));
    EXPECT_TRUE(right.GetDlgItem(kIdcSendSMS)->isEnabled());
    EXPECT_FALSE(right.GetDlgItem(kIdcEditRecipient)->isEnabled());

    // Edit the one selected row.
    right.List()->selectRow(0);
    EXPECT_TRUE(right.GetDlgItem(kIdcEditRecipient)->isEnabled());
    dialogs.AnswerNumber("13900000001");
    QTest::mouseClick(right.GetDlgItem(kIdcEditRecipient), Qt::LeftButton);
    EXPECT_EQ(dialogs.numberTitles.back(), GetText(kTextEditRecipient));
    EXPECT_EQ(right.Recipients().Rows()[0], (TNamedNumber{"\xD5\xC5\xC8\xFD", "13900000001"}));
    left.SetText(Chinese(12) + " ok");
    carddash_ui_testing::SaveShot(left, Shot("sms-write-left"));
    carddash_ui_testing::SaveShot(right, Shot("sms-write-right"));

    // Delete the selected rows, after the confirmation (also with the Delete
    // key). The focus goes back to the list, never on to Clear.
    frame.activateWindow();
    QApplication::setActiveWindow(&frame);
    right.List()->selectRow(1);
    right.GetDlgItem(kIdcDeleteRecipient)->setFocus();
    confirm.Answer({true});
    QTest::mouseClick(right.GetDlgItem(kIdcDeleteRecipient), Qt::LeftButton);
    EXPECT_EQ(right.Recipients().Count(), 2);
    EXPECT_EQ(QApplication::focusWidget(), right.List());
    right.List()->setFocus();
    right.List()->selectRow(0);
    confirm.Answer({true});
    QTest::keyClick(right.List(), Qt::Key_Delete);
    EXPECT_EQ(right.Recipients().Numbers(), std::vector<std::string>{"13900000002"});

    // Select: the current rows and the phonebooks' other numbers are offered.
    dialogs.AnswerSelection(std::vector<Recipient>{{"Li Si", "01088880000"}, {"Li Si", "13900000002"}});
    QTest::mouseClick(right.GetDlgItem(kIdcSelectRecipients), Qt::LeftButton);
    ASSERT_EQ(dialogs.offeredAvailable.size(), 1u);
    EXPECT_EQ(dialogs.offeredAvailable[0],
              (std::vector<Recipient>{{"\xD5\xC5\xC8\xFD", "13900000001"}, {"Li Si", "01088880000"}}));
    EXPECT_EQ(right.Recipients().Numbers(), (std::vector<std::string>{"01088880000", "13900000002"}));

    // Clear after the confirmation.
    confirm.Answer({true});
    QTest::mouseClick(right.GetDlgItem(kIdcClearRecipients), Qt::LeftButton);
    EXPECT_EQ(right.Recipients().Count(), 0);
    EXPECT_FALSE(right.GetDlgItem(kIdcSendSMS)->isEnabled());

    // The template button puts the chosen template where the cursor is.
    left.SetText("Dear ");
    left.chooseTemplate = [] { return std::optional<std::string>("see you soon"); };
    QTest::mouseClick(left.GetDlgItem(kIdcTemplates), Qt::LeftButton);
    EXPECT_EQ(left.Text(), "Dear see you soon");
    // Words are kept apart: a space where the template meets a word.
    left.SetText("Long029");
    left.chooseTemplate = [] { return std::optional<std::string>("I am in a meeting"); };
    QTest::mouseClick(left.GetDlgItem(kIdcTemplates), Qt::LeftButton);
    EXPECT_EQ(left.Text(), "Long029 I am in a meeting");
    left.SetText("Hi Bob");
    QTextCursor cursor = left.Editor()->textCursor();
    cursor.setPosition(2);
    left.Editor()->setTextCursor(cursor);
    left.chooseTemplate = [] { return std::optional<std::string>("there,"); };
    QTest::mouseClick(left.GetDlgItem(kIdcTemplates), Qt::LeftButton);
    EXPECT_EQ(left.Text(), "Hi there, Bob");
    // Chinese needs no spaces between its characters.
    left.SetText(Chinese(2));
    left.chooseTemplate = [] { return std::optional<std::string>(Chinese(3)); };
    QTest::mouseClick(left.GetDlgItem(kIdcTemplates), Qt::LeftButton);
    EXPECT_EQ(left.Text(), Chinese(5));
    EXPECT_TRUE(left.GetDlgItem(kIdcTemplates)->isVisible());
}

TEST_P(MessagePanels, NumberDialogTakesOnlyPhoneNumberCharacters)
{
    CDlgAddSender dialog(nullptr, GetText(kTextAddRecipient), "10086");
    dialog.Create();
    auto *edit = dialog.Item<QLineEdit>(kIdcSenderNumber);
    EXPECT_EQ(edit->text(), QStringLiteral("10086"));
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("13a9-00*#b1"));
    EXPECT_EQ(edit->text(), QStringLiteral("13900*#1"));
    // A pasted text with other characters pastes nothing; digits paste.
    edit->clear();
    QApplication::clipboard()->setText(QStringLiteral("139 0000 0001"));
    edit->paste();
    EXPECT_EQ(edit->text(), QString());
    QApplication::clipboard()->setText(QStringLiteral("13900000001"));
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("13900000001"));
    carddash_ui_testing::SaveShot(dialog, Shot("sms-add-sender"));
    dialog.accept();
    EXPECT_EQ(dialog.Number(), "13900000001");
}

TEST_P(MessagePanels, SelectDialogMovesNumbersBetweenItsLists)
{
    std::vector<TNamedNumber> available = AvailableNumbers({{"Li Si", "13900000002"}}, set);
    CDlgSelectSender dialog(nullptr, {{"Li Si", "13900000002"}}, available);
    dialog.Create();
    QTableWidget *offered = dialog.List(kIdcAvailableList);
    QTableWidget *chosen = dialog.List(kIdcChosenList);
    ASSERT_EQ(offered->rowCount(), 2); // 张三's mobile and Li Si's office number
    EXPECT_EQ(offered->item(1, 1)->text(), QStringLiteral("01088880000"));
    EXPECT_EQ(chosen->rowCount(), 1);
    offered->selectRow(1);
    QTest::mouseClick(dialog.GetDlgItem(kIdcAddChosen), Qt::LeftButton);
    EXPECT_EQ(dialog.Chosen(), (std::vector<TNamedNumber>{{"Li Si", "01088880000"}, {"Li Si", "13900000002"}}));
    EXPECT_EQ(offered->rowCount(), 1);
    carddash_ui_testing::SaveShot(dialog, Shot("sms-select-sender"));
    chosen->selectRow(1);
    QTest::mouseClick(dialog.GetDlgItem(kIdcRemoveChosen), Qt::LeftButton);
    EXPECT_EQ(dialog.Chosen(), (std::vector<TNamedNumber>{{"Li Si", "01088880000"}}));
    EXPECT_EQ(offered->rowCount(), 2);
    QTest::mouseClick(dialog.GetDlgItem(kIdcClearChosen), Qt::LeftButton);
    EXPECT_TRUE(dialog.Chosen().empty());
    EXPECT_EQ(offered->rowCount(), 3);
}

TEST_P(MessagePanels, TemplateDialogReadsEditsAndChooses)
{
    // One complete template, then a start tag without its end: one template.
    ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/" + kTemplatesFileName,
                                              "<!Item>Call me back</!Item>\r\n<!Item>unfinished"));
    CDlgSelectTemplates dialog(nullptr, env.root, confirm);
    dialog.Create();
    QTableWidget *list = dialog.List();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_FALSE(dialog.GetDlgItem(kIdcTemplateSave)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(kIdcTemplateEdit)->isHidden());

    // New, typed beyond 160 characters: 160 are kept, and saved as row 2.
    QTest::mouseClick(dialog.GetDlgItem(kIdcTemplateNew), Qt::LeftButton);
    auto *edit = dialog.Item<QPlainTextEdit>(kIdcTemplateEdit);
    EXPECT_TRUE(edit->isVisible());
    edit->setPlainText(QString(161, QLatin1Char('a')));
    EXPECT_EQ(edit->toPlainText().size(), 160);
    edit->setPlainText(QStringLiteral("On my way"));
    QTest::mouseClick(dialog.GetDlgItem(kIdcTemplateSave), Qt::LeftButton);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("On my way"));
    carddash_ui_testing::SaveShot(dialog, Shot("sms-templates"));

    // Deleting the first and choosing the new first row gives the former second.
    list->selectRow(0);
    confirm.Answer({true});
    QTest::mouseClick(dialog.GetDlgItem(kIdcTemplateDelete), Qt::LeftButton);
    ASSERT_EQ(list->rowCount(), 1);
    list->selectRow(0);
    dialog.accept();
    EXPECT_EQ(dialog.Result(), "On my way");
    std::string file;
    ASSERT_TRUE(platform::ReadWholeFile(env.root + "/" + kTemplatesFileName, file));
    EXPECT_EQ(ParseTemplates(file), (std::vector<std::string>{"Call me back", "On my way"}))
        << "the deletion waits for the next Save";
}

INSTANTIATE_TEST_SUITE_P(Languages, MessagePanels, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
