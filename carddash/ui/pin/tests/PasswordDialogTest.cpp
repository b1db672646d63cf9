// The lock-code entry dialog: its caption (given or text 327), the hidden
// entry, OK handing the text back and emptying the edit, Cancel, and the
// lock-code question over it. Pictures in both languages.
#include "card/LockCodeStore.h"
#include "card/PinNames.h"
#include "card/TextTable.h"
#include "carddash/ui/DlgPassword.h"
#include "carddash/ui/QtText.h"
#include "carddash_ui_testing/UiTest.h"
#include "platform_testing/TempEnvironment.h"

#include <QLineEdit>
#include <QTest>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

// Each test first gets the application object and its own temporary environment; TearDown loads an
// empty text table so the language one test loaded does not carry over into the next.
class PasswordDialogTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    void TearDown() override { carddash::TextTable().LoadFromText(""); }
    platform_testing::TempEnvironment env;
};

// The dialog's only secret edit sits under the PIN edit's id, so every test reaches it through
// this one lookup.
QLineEdit *Entry(CDialogBase &dialog)
{
    return dialog.Item<QLineEdit>(carddash::kIdcPinEdit);
}

TEST_F(PasswordDialogTest, OkHandsBackTheHiddenEntryUnderTheDefaultCaption)
{
    LoadShippedTexts(Language::Chinese);
    std::string typedBack;
    // The handler is set up before AskPassword opens the dialog. It writes what it sees into
    // locals that are checked after the call returns.
    WhenModal<CDlgPassword>([&](CDlgPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入密码"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(IDC_OK)), QStringLiteral("确定"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(IDC_CANCEL)), QStringLiteral("取消"));
        QLineEdit *entry = Entry(dialog);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.focusWidget(), entry);
        QTest::keyClicks(entry, QStringLiteral("4321"));
        SaveShot(dialog, QStringLiteral("password-zh"));
        QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
        // The edit no longer holds the code once OK took it.
        typedBack = ToAnsi(entry->text());
    });
    CPasswordDialog prompt;
    std::string password;
    // The empty caption is what makes the title the default Chinese one checked in the handler.
    EXPECT_TRUE(prompt.AskPassword("", password));
    EXPECT_EQ(password, "4321");
    // The typed code reached the caller, yet the edit read back as empty right after OK.
    EXPECT_EQ(typedBack, "");
}

TEST_F(PasswordDialogTest, TheCallersCaptionEnterAndEscape)
{
    LoadShippedTexts(Language::English);
    WhenModal<CDlgPassword>([](CDlgPassword &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lock code"));
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(IDC_CANCEL)), QStringLiteral("Cancel"));
        QTest::keyClicks(Entry(dialog), QStringLiteral("12"));
        SaveShot(dialog, QStringLiteral("password-en"));
        // Escape in the edit cancels, so AskPassword returns false and leaves the caller's string
        // as "unchanged".
        QTest::keyClick(Entry(dialog), Qt::Key_Escape);
    });
    CPasswordDialog prompt;
    std::string password = "unchanged";
    EXPECT_FALSE(prompt.AskPassword("Lock code", password));
    EXPECT_EQ(password, "unchanged");

    WhenModal<CDlgPassword>([](CDlgPassword &dialog) {
        QTest::keyClicks(Entry(dialog), QStringLiteral("0000"));
        // Return in the edit acts as OK. The same prompt object opens a fresh dialog for the
        // second question.
        QTest::keyClick(Entry(dialog), Qt::Key_Return);
    });
    EXPECT_TRUE(prompt.AskPassword("Lock code", password));
    EXPECT_EQ(password, "0000");
}

TEST_F(PasswordDialogTest, TheDialogIsWideEnoughForItsWholeTitleInBothLanguages)
{
    // Each pass loads its language before the dialog opens. Closing the dialog ends it without OK,
    // so AskPassword returns false.
    for (Language language : {Language::Chinese, Language::English}) {
        LoadShippedTexts(language);
        int width = 0, wanted = 0, okLeft = 0, cancelRight = 0;
        WhenModal<CDlgPassword>([&](CDlgPassword &dialog) {
            width = dialog.width();
            wanted = WholeTitleWidth(dialog.windowTitle());
            okLeft = dialog.GetDlgItem(IDC_OK)->geometry().left();
            cancelRight = dialog.GetDlgItem(IDC_CANCEL)->geometry().right();
            SaveShot(dialog, language == Language::English ? QStringLiteral("password-title-en")
                                                           : QStringLiteral("password-title-zh"));
            dialog.close();
        });
        CPasswordDialog prompt;
        std::string password;
        EXPECT_FALSE(prompt.AskPassword("", password));
        // Then the margins: with width 200 and okLeft 50, cancelRight must lie within 2 pixels of
        // 149.
        EXPECT_GE(width, wanted);
        // The buttons stay in the middle.
        EXPECT_NEAR(okLeft, width - 1 - cancelRight, 2);
    }
}

// The store is kept at a temporary path and holds code 2580 with everything locked. AskLockCode
// accepts only the exact code: 2581, one digit off, is rejected.
TEST_F(PasswordDialogTest, TheLockCodeQuestionThroughTheDialog)
{
    LoadShippedTexts(Language::English);
    carddash::CLockCodeStore store(env.root + "/CardShim.dll");
    ASSERT_TRUE(store.SetCode("2580", carddash::kLockEverything));
    CPasswordDialog prompt;
    for (auto [typed, answer] : {std::pair{"2580", carddash::LockCodeAnswer::Accepted},
                                 std::pair{"2581", carddash::LockCodeAnswer::Rejected}}) {
        // typed is captured by value as a QString, because keyClicks takes Qt text.
        WhenModal<CDlgPassword>([typed = QString(typed)](CDlgPassword &dialog) {
            QTest::keyClicks(Entry(dialog), typed);
            QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
        });
        EXPECT_EQ(carddash::AskLockCode(prompt, store), answer) << typed;
    }
    // Closing without OK gives Cancelled, kept apart from Rejected.
    WhenModal<CDlgPassword>([](CDlgPassword &dialog) { dialog.close(); });
    EXPECT_EQ(carddash::AskLockCode(prompt, store), carddash::LockCodeAnswer::Cancelled);
}

} // namespace
