// The connection panels as windows on the offscreen platform, with the
// shipped skin and texts: the records panel's three lists, Delete and Clear
// with their buttons and questions, the period view and its cancel, the
// connect panel's buttons by phase and its logo, the left panel's texts;
// screenshots of each into ui-shots/.
#include "card/CoreNames.h"
#include "card/TextTable.h"
#include "carddash/ui/ConnectPanels.h"
#include "carddash/ui/DlgAbout.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"
#include "card_testing/ScriptedPrompts.h"
#include "card_testing/UtcTime.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace carddash;
using namespace carddash::ui;
using card_testing::Utc;
using carddash_ui_testing::Language;

namespace {

// Runs each test once per Language parameter. SetUp makes the process use UTC and the language's
// locale, then loads that language's shipped texts and starts from a fresh skin store. TearDown
// empties the text table and resets the skin, so later suites do not see this language's texts.
// tzset is called after each TZ change so the C library reads the new zone before times are
// formatted.
class PanelWindows : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        carddash_ui_testing::App();
        env.Set("TZ", "UTC");
        env.Set("LANG", GetParam() == Language::Chinese ? "zh_CN.UTF-8" : "en_US.UTF-8");
        tzset();
        carddash_ui_testing::LoadShippedTexts(GetParam());
        CSkinStore::Reset();
    }
    void TearDown() override
    {
        TextTable().LoadFromText("");
        CSkinStore::Reset();
        env.Unset("TZ");
        tzset();
    }
    // Gives each language run its own screenshot file, e.g. "records-panel" becomes
    // "records-panel-en" in the English run.
    QString Shot(const char *name) const
    {
        return QString::fromLatin1(name) + (GetParam() == Language::Chinese ? "-zh" : "-en");
    }
    // Reads one column top to bottom; every row is expected to hold an item in that column.
    static QStringList Column(QTableWidget &list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.rowCount(); ++row)
            texts << list.item(row, column)->text();
        return texts;
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedDeleteConfirmation confirm;
};

TEST_P(PanelWindows, RecordsPanelListsDeleteClearAndPeriod)
{
    // The record file lives in the temporary environment's root, so each test starts from an empty
    // list.
    CConnectionRecordList records(env.root + "/ConnectRecord.txt");
    // Each record holds a start time, a duration in seconds and two byte counts. The durations 60,
    // 100000 and 3725 seconds are chosen to give minutes, more than 24 hours, and a mix of hours,
    // minutes and seconds.
    records.Add({Utc(2008, 4, 30, 10, 0, 0), 60, 1000, 23});
    records.Add({Utc(2008, 5, 1, 8, 0, 0), 100000, 1024, 512});
    records.Add({Utc(2008, 5, 6, 9, 5, 3), 3725, 1536, 0});
    CDlgRightPanelConnectRecords panel(nullptr, records, prompt, confirm);
    panel.resize(354, 294);
    panel.show();
    QTableWidget &list = *panel.List(kIdcRecordsList);
    QTableWidget &months = *panel.List(kIdcMonthlyList);
    // The list is newest first, so the May 6 record comes first. Durations are shown as hh:mm:ss
    // and the hours do not wrap: 100000 s is 27 h, 2800 s left gives 46 min and 40 s.
    EXPECT_EQ(Column(list, 2), (QStringList{"01:02:05", "27:46:40", "00:01:00"}));
    // This column is the two byte counts summed and divided by 1024 with three decimals. 1536+0
    // and 1024+512 both give 1.500; 1000+23 = 1023 gives 0.999.
    EXPECT_EQ(Column(list, 3), (QStringList{"1.500", "1.500", "0.999"}));
    // One row for April 2008 and one for May 2008.
    EXPECT_EQ(months.rowCount(), 2);
    EXPECT_TRUE(list.isVisible());
    EXPECT_FALSE(months.isVisible());
    // Nothing selected: Delete off, Clear on.
    EXPECT_FALSE(panel.GetDlgItem(kIdcDeleteRecords)->isEnabled());
    EXPECT_TRUE(panel.GetDlgItem(kIdcClearRecords)->isEnabled());
    list.selectRow(0);
    EXPECT_TRUE(panel.GetDlgItem(kIdcDeleteRecords)->isEnabled());
    carddash_ui_testing::SaveShot(panel, Shot("records-panel"));

    // A record added on another thread arrives as the panel's message.
    std::thread([&] { records.Add({Utc(2008, 5, 7, 0, 0, 0), 1, 0, 0}); }).join();
    ASSERT_TRUE(carddash_ui_testing::WaitUntil([&] { return list.rowCount() == 4; }));

    // The Delete key with rows 0 and 2 selected: those two go, confirmed once.
    list.clearSelection();
    // With the May 7 record on top, the rows are May 7 (1 s), May 6, May 1 (100000 s) and April
    // 30. Selecting rows 0 and 2 removes the 1 s and the 27-hour records, which leaves the two
    // durations checked below.
    list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // The key goes to the panel, not to the list; the panel deletes every selected row after one
    // confirmation.
    QCoreApplication::sendEvent(&panel, &del);
    EXPECT_EQ(confirm.Asked(), 1);
    EXPECT_EQ(Column(list, 2), (QStringList{"01:02:05", "00:01:00"}));
    EXPECT_EQ(records.Count(), 2u);
    // The deleted rows were the selection, so nothing is selected afterwards and Delete goes off
    // again.
    EXPECT_FALSE(panel.GetDlgItem(kIdcDeleteRecords)->isEnabled());

    // Monthly view: the monthly list alone, without the buttons.
    panel.ChooseView(RecordsView::Monthly);
    EXPECT_TRUE(months.isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(panel.GetDlgItem(kIdcDeleteRecords)->isVisible());
    carddash_ui_testing::SaveShot(panel, Shot("records-monthly"));

    // The period view cancelled: the monthly list stays.
    panel.askPeriod = [](CalendarDay &, CalendarDay &) { return false; };
    // A period prompt that returns false must leave both the view and the view combo as they were;
    // index 1 is the monthly entry.
    panel.ChooseView(RecordsView::Period);
    EXPECT_EQ(panel.View(), RecordsView::Monthly);
    EXPECT_TRUE(months.isVisible());
    EXPECT_EQ(panel.Item<QComboBox>(kIdcRecordsView)->currentIndex(), 1);
    // ... and chosen: one row of totals.
    panel.askPeriod = [](CalendarDay &first, CalendarDay &last) {
        first = {2008, 4, 30};
        last = {2008, 5, 6};
        return true;
    };
    panel.ChooseView(RecordsView::Period);
    QTableWidget &period = *panel.List(kIdcPeriodList);
    ASSERT_TRUE(period.isVisible());
    ASSERT_EQ(period.rowCount(), 1);
    // Durations add up: 3725 + 60 = 3785 s, which is 01:03:05.
    EXPECT_EQ(period.item(0, 2)->text(), "01:03:05");
    // Bytes add up too: 1536 + 1023 = 2559, and 2559 / 1024 is shown as 2.499.
    EXPECT_EQ(period.item(0, 3)->text(), "2.499");
    carddash_ui_testing::SaveShot(panel, Shot("records-period"));

    // Clear: asked once, both lists empty, both buttons off.
    panel.ChooseView(RecordsView::Records);
    // One queued Yes for the clear question; the text check below shows it is asked only once.
    prompt.Answer({platform::IDYES});
    QTest::mouseClick(panel.GetDlgItem(kIdcClearRecords), Qt::LeftButton);
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{GetText(kTextAskClearRecords)});
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(months.rowCount(), 0);
    EXPECT_FALSE(panel.GetDlgItem(kIdcClearRecords)->isEnabled());
    EXPECT_FALSE(panel.GetDlgItem(kIdcDeleteRecords)->isEnabled());
}

TEST_P(PanelWindows, ConnectPanelsFollowThePhasesAndTheModel)
{
    int connects = 0, disconnects = 0;
    // The model name chooses the logo; the two callbacks only count clicks on Connect and
    // Disconnect.
    CDlgRightPanelConnect right(
        nullptr, "KT660", [&] { ++connects; }, [&] { ++disconnects; });
    right.resize(354, 294);
    right.show();
    EXPECT_EQ(right.LogoNumber(), kBmpLogoKT660);
    EXPECT_FALSE(right.Logo().IsNull()) << "the shipped skin has every logo";
    // A model with no logo of its own falls back to the generic logo.
    EXPECT_EQ(CDlgRightPanelConnect::LogoFor("KX999"), kBmpLogo);
    QWidget *connect = right.GetDlgItem(kIdcConnectButton);
    QWidget *disconnect = right.GetDlgItem(kIdcDisconnectButton);
    EXPECT_TRUE(connect->isVisible());
    EXPECT_FALSE(disconnect->isVisible());
    // Sized as the Disconnect picture, centred, 10 pixels above the bottom.
    EXPECT_EQ(connect->geometry(), QRect((354 - 150) / 2, 294 - 10 - 40, 150, 40));
    QTest::mouseClick(connect, Qt::LeftButton);
    EXPECT_EQ(connects, 1);
    carddash_ui_testing::SaveShot(right, Shot("connect-panel"));

    // Only the Disconnected phase shows Connect and only the Connected phase shows Disconnect; the
    // two in-between phases show neither.
    struct Case {
        int phase;
        bool connectShown, disconnectShown;
    } cases[] = {{kPhaseConnecting, false, false},
                 {kPhaseConnected, false, true},
                 {kPhaseDisconnecting, false, false},
                 {kPhaseDisconnected, true, false}};
    for (const Case &c : cases) {
        // The phase is passed as the message's first parameter, and the visibility is checked
        // right after the call returns.
        right.SendMessage(kMsgConnectPhase, static_cast<uintptr_t>(c.phase));
        EXPECT_EQ(connect->isVisible(), c.connectShown) << c.phase;
        EXPECT_EQ(disconnect->isVisible(), c.disconnectShown) << c.phase;
        // Disconnect is clicked only while it is visible, so the count below ends at one.
        if (c.phase == kPhaseConnected) {
            QTest::mouseClick(disconnect, Qt::LeftButton);
            carddash_ui_testing::SaveShot(right, Shot("connect-panel-online"));
        }
    }
    EXPECT_EQ(disconnects, 1);
    // Locked: hidden; voice locked: shown; no R-UIM: hidden.
    right.ApplyLockState(1, false);
    EXPECT_FALSE(right.isVisible());
    // Each call replaces the previous lock state, so going from 1 to 2 shows the panel again.
    right.ApplyLockState(2, false);
    EXPECT_TRUE(right.isVisible());
    right.ApplyLockState(0, true);
    EXPECT_FALSE(right.isVisible());

    // An empty operator name makes the panel show the default name.
    CDlgLeftPanelConnect left(nullptr, "");
    left.resize(221, 240);
    left.show();
    EXPECT_EQ(left.OperatorName(), kDefaultOperatorName);
    const std::string network = "Orvane Net";
    // The operator name travels as a pointer to a std::string in the message's second parameter,
    // so the string must stay alive until the send returns.
    left.SendMessage(kMsgLeftPanelOperator, 0, reinterpret_cast<intptr_t>(&network));
    EXPECT_EQ(left.Item<QLabel>(kIdcOperatorName)->text(), "Orvane Net");
    left.SetConnectionText(GetText(kTextConnected) + "\r\n" + GetText(carddash::kTextStartTime) + ":09:05:03\r\n");
    // The CRLF pairs in the connection text become single newlines in the label.
    EXPECT_EQ(left.Item<QLabel>(kIdcConnectionText)->text(),
              QString::fromUtf8("%1\n%2:09:05:03\n")
                  .arg(FromAnsi(GetText(kTextConnected)), FromAnsi(GetText(carddash::kTextStartTime))));
    EXPECT_FALSE(left.GetDlgItem(kIdcTrafficText)->isVisible());
    carddash_ui_testing::SaveShot(left, Shot("left-panel"));
}

TEST_P(PanelWindows, AboutBoxShowsTheVersionsAndEndsWithOK)
{
    // With an empty argument the about text is exactly two lines and has no firmware part.
    EXPECT_EQ(AboutText(""), "CardDash 1.0.1\n\xC2\xA9 2026 Velmarit");
    CDlgAbout about(nullptr, "V1.2.3 (KT660+)");
    about.Create();
    // Pending events are processed so that the dialog's labels hold their texts before they are
    // read.
    QApplication::processEvents();
    const QString text = about.Item<QLabel>(kIdcAboutText)->text();
    // The firmware's label in the user's language.
    EXPECT_TRUE(text.contains(FromAnsi(GetText(kTextFirmware)) + " V1.2.3 (KT660+)")) << text.toStdString();
    EXPECT_EQ(about.Item<QLabel>(kIdcAboutTitle)->text(), FromAnsi(GetText(kTextAppTitle)));
    // The window title must carry neither a mnemonic '&' nor a trailing "...".
    EXPECT_FALSE(about.windowTitle().contains('&'));
    EXPECT_FALSE(about.windowTitle().contains("..."));
    carddash_ui_testing::SaveShot(about, Shot("about"));
    QTest::mouseClick(about.GetDlgItem(IDC_OK), Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// Both languages run every panel test; the name function gives the instances readable suffixes.
INSTANTIATE_TEST_SUITE_P(Languages, PanelWindows, ::testing::Values(Language::Chinese, Language::English),
                         [](const auto &info) { return info.param == Language::Chinese ? "Chinese" : "English"; });

} // namespace
