// The property sheet with pages of a test's own: tab titles, the button
// texts and places, Apply following the pages' modified notices, OK,
// Cancel, Apply (OK step of every page, the working copy saved, the sheet
// open) and Restore (defaults, every page reloaded), and pages that
// outlive the sheet or go before it.
#include "card/ConnectionSettings.h"
#include "card/TextTable.h"
#include "carddash/ui/MySheet.h"
#include "carddash/ui/QtText.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform/ProfileFile.h"
#include "platform_testing/TempEnvironment.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

// Control id of the page's single edit. The page reads and writes the edit through this id, and
// NameEdit finds the same control with it.
constexpr int kIdcName = 1145;

// A page that edits the working copy's user name.
class NamePage : public CMyPage {
public:
    // The template size is in dialog units, and so is the edit's rectangle. Every text edit
    // re-runs CheckModified, so the sheet's Apply button can follow what the user types.
    NamePage(carddash::CConnectionSettings &settings, const std::string &title) : CMyPage(title), m_settings(settings)
    {
        SetTemplateSize(219, 198);
        auto *edit = AddControl<QLineEdit>(kIdcName, DluRect{67, 8, 106, 14});
        QObject::connect(edit, &QLineEdit::textEdited, [this] { CheckModified(); });
    }
    // Counted so the Restore test can check that each page was reloaded exactly once. The edit is
    // refilled only when the page has a window; a page not yet shown gets the name from
    // OnInitDialog instead.
    void Reload() override
    {
        ++reloads;
        if (HasWindow()) SetDlgItemText(kIdcName, m_settings.userName);
        CheckModified();
    }
    // PostModified is given the result of comparing the edit with the working copy's user name.
    // The first test shows the effect: typing a key turns Apply on, and backspacing to the
    // original turns it off.
    void CheckModified() override { PostModified(GetDlgItemText(kIdcName) == m_settings.userName); }
    // Copies the edit's text into the working copy. It is counted so the tests can see one step
    // for each Apply and one for the final OK.
    void OnPageOK() override
    {
        ++okSteps;
        m_settings.userName = GetDlgItemText(kIdcName);
    }
    // The first test expects each of its two pages to get this once on Cancel.
    void OnPageCancel() override { ++cancels; }
    // Public counters, read directly by the tests.
    int reloads = 0, okSteps = 0, cancels = 0, inits = 0;

protected:
    // Runs when the page first gets its window. The first test shows this happens on first
    // activation and not again when switching back.
    void OnInitDialog() override
    {
        ++inits;
        SetDlgItemText(kIdcName, m_settings.userName);
    }

private:
    // Not owned: the fixture's settings, which outlive every page made in a test.
    carddash::CConnectionSettings &m_settings;
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shipped Chinese texts are loaded so text ids resolve to the strings the tests
        // compare. The working copy's user name is then set to "card", the value the tests start
        // from.
        App();
        LoadShippedTexts(Language::Chinese);
        settings = std::make_unique<carddash::CConnectionSettings>();
        settings->Load();
        settings->userName = "card";
    }
    // Empties the text table so no later test sees this fixture's texts.
    void TearDown() override { carddash::TextTable().LoadFromText(""); }
    // Reads the user id saved in the profile file under the temporary root, or "(none)" when it is
    // absent. This tells what reached the disk apart from the working copy in memory.
    std::string StoredUser()
    {
        return platform::GetProfileString(env.root + "/home/.config/Velmar_CDMA_1X/Config.ini", "Setting", "UserId",
                                          "(none)");
    }

    // Declared before settings, so it is built first and destroyed last.
    platform_testing::TempEnvironment env;
    std::unique_ptr<carddash::CConnectionSettings> settings;
};

QLineEdit *NameEdit(CMyPage &page)
{
    return page.Item<QLineEdit>(kIdcName);
}

TEST_F(SheetTest, TheSheetsButtonsAndApplyFollowingThePage)
{
    // The first title comes from text 319, to check a translated tab title; the second is a plain
    // literal.
    NamePage first(*settings, carddash::GetText(319));
    NamePage second(*settings, "Second");
    CMySheet sheet(settings.get());
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    sheet.SetTitle(carddash::GetText(200));
    // The lambda drives the shown sheet and must end it, because DoModal below returns only after
    // the lambda clicks Cancel.
    WhenModal<CMySheet>([&](CMySheet &shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("设置"));
        EXPECT_EQ(shown.Tabs()->tabText(0), QStringLiteral("网络连接"));
        EXPECT_EQ(shown.Tabs()->tabText(1), QStringLiteral("Second"));
        EXPECT_TRUE(shown.Tabs()->usesScrollButtons());
        EXPECT_EQ(FromAnsi(shown.GetDlgItemText(IDC_OK)), QStringLiteral("确定"));
        EXPECT_EQ(FromAnsi(shown.GetDlgItemText(IDC_CANCEL)), QStringLiteral("取消"));
        EXPECT_EQ(FromAnsi(shown.GetDlgItemText(kIdcApply)), QStringLiteral("应用"));
        EXPECT_EQ(FromAnsi(shown.GetDlgItemText(kIdcRestore)), QStringLiteral("恢复"));
        // Restore: the OK button's size and height, at the page's left edge.
        QRect ok = shown.GetDlgItem(IDC_OK)->geometry(), restore = shown.GetDlgItem(kIdcRestore)->geometry();
        EXPECT_EQ(restore.size(), ok.size());
        EXPECT_EQ(restore.top(), ok.top());
        // Restore's left edge lines up with the first page's origin, mapped into the sheet's
        // coordinates.
        EXPECT_EQ(restore.left(), first.mapTo(&shown, QPoint(0, 0)).x());
        EXPECT_TRUE(shown.GetDlgItem(kIdcRestore)->isVisible());
        // Only the shown page has a window yet.
        EXPECT_TRUE(first.HasWindow());
        EXPECT_FALSE(second.HasWindow());
        // Apply starts disabled because no page has reported a change yet.
        EXPECT_FALSE(shown.ApplyEnabled());

        // Typing X makes the text differ from "card". The notice is posted rather than applied at
        // once, so WaitUntil polls until Apply turns on.
        QTest::keyClick(NameEdit(first), Qt::Key_X);
        EXPECT_TRUE(WaitUntil([&] { return shown.ApplyEnabled(); }));
        EXPECT_TRUE(first.IsModified());
        SaveShot(shown, QStringLiteral("sheet-zh"));
        // Backspace brings the text back to "card", so Apply turns off again.
        QTest::keyClick(NameEdit(first), Qt::Key_Backspace);
        EXPECT_TRUE(WaitUntil([&] { return !shown.ApplyEnabled(); }));

        // Activating page 1 creates its window and runs its init once. Going back to page 0 does
        // not init it a second time.
        shown.SetActivePage(1);
        EXPECT_TRUE(second.HasWindow());
        EXPECT_EQ(second.inits, 1);
        shown.SetActivePage(0);
        EXPECT_EQ(first.inits, 1);
        QTest::mouseClick(shown.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    });
    // Cancel reaches both pages, including one that was shown only briefly. No OK step runs, the
    // working copy keeps "card", and no mode is set.
    EXPECT_EQ(sheet.DoModal(), IDC_CANCEL);
    EXPECT_EQ(first.cancels, 1);
    EXPECT_EQ(second.cancels, 1);
    EXPECT_EQ(first.okSteps, 0);
    EXPECT_EQ(settings->userName, "card");
    EXPECT_EQ(sheet.GetMode(), "");
}

TEST_F(SheetTest, ApplyRunsTheOkStepsAndSavesTheWorkingCopyAndTheSheetStays)
{
    NamePage page(*settings, "Page");
    CMySheet sheet(settings.get());
    sheet.AddPage(&page);
    bool openAfterApply = false;
    WhenModal<CMySheet>([&](CMySheet &shown) {
        // The edit is cleared first so that the typed text replaces "card" rather than adding to
        // it.
        NameEdit(page)->setText(QString());
        QTest::keyClicks(NameEdit(page), QStringLiteral("someone"));
        ASSERT_TRUE(WaitUntil([&] { return shown.ApplyEnabled(); }));
        // Apply runs the OK step, saves the working copy to the profile, clears the modified state
        // and keeps the sheet open.
        QTest::mouseClick(shown.GetDlgItem(kIdcApply), Qt::LeftButton);
        openAfterApply = shown.isVisible() && !shown.Ended();
        EXPECT_FALSE(page.IsModified());
        EXPECT_FALSE(shown.ApplyEnabled());
        EXPECT_EQ(StoredUser(), "someone");
        // Enter in the page is the sheet's OK.
        QTest::keyClick(NameEdit(page), Qt::Key_Return);
    });
    // Two OK steps in all: one from Apply and one from the Enter key.
    EXPECT_EQ(sheet.DoModal(), IDC_OK);
    EXPECT_TRUE(openAfterApply);
    EXPECT_EQ(page.okSteps, 2);
    EXPECT_EQ(settings->userName, "someone");
}

TEST_F(SheetTest, RestoreSetsTheDefaultsAndReloadsEveryPageWithoutSaving)
{
    // "card" is stored first, so the test can prove that Restore leaves the saved profile alone.
    settings->Save();
    NamePage first(*settings, "One"), second(*settings, "Two");
    CMySheet sheet(settings.get());
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    WhenModal<CMySheet>([&](CMySheet &shown) {
        // Restore resets the working copy to defaults, where the user name is empty. It reloads
        // each page once and saves nothing.
        QTest::mouseClick(shown.GetDlgItem(kIdcRestore), Qt::LeftButton);
        EXPECT_EQ(settings->userName, "");
        EXPECT_EQ(NameEdit(first)->text(), QString());
        EXPECT_EQ(first.reloads, 1);
        EXPECT_EQ(second.reloads, 1);
        EXPECT_EQ(StoredUser(), "card");
        // Closing the window ends it the same way as Cancel.
        shown.close();
    });
    EXPECT_EQ(sheet.DoModal(), IDC_CANCEL);
}

TEST_F(SheetTest, PagesGoBeforeTheSheetOrOutliveIt)
{
    auto kept = std::make_unique<NamePage>(*settings, "Kept");
    {
        auto gone = std::make_unique<NamePage>(*settings, "Gone");
        CMySheet sheet(settings.get());
        sheet.AddPage(gone.get());
        sheet.AddPage(kept.get());
        // When a page is destroyed before the sheet, its tab goes away. Its slot stays as a null
        // page, so index 1 still refers to kept.
        gone.reset();
        EXPECT_EQ(sheet.Tabs()->count(), 1);
        EXPECT_EQ(sheet.GetPage(0), nullptr);
        EXPECT_EQ(sheet.GetPage(1), kept.get());
    }
    // Once the sheet is gone, the surviving page keeps no sheet pointer and no Qt parent.
    EXPECT_EQ(kept->Sheet(), nullptr);
    EXPECT_EQ(kept->parent(), nullptr);
}

} // namespace
