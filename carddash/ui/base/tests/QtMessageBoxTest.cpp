// Message boxes with the Windows flags on the offscreen platform: buttons
// in order and language, default and Escape, the answer of the button
// pressed, boxes asked for by a worker thread, and the text table's boxes
// through the installed host. Pictures in both languages.
#include "carddash/ui/QtMessageBox.h"
#include "carddash/ui/QtText.h"
#include "carddash_ui_testing/UiTest.h"

#include "card/TextTable.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QScreen>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

using namespace carddash::ui;
using namespace carddash_ui_testing;
using namespace platform;

namespace {

QMessageBox *ActiveBox()
{
    return qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
}

QStringList ButtonTexts(QMessageBox &box)
{
    // In the order shown, left to right.
    QList<QAbstractButton *> buttons = box.buttons();
    std::sort(buttons.begin(), buttons.end(), [](QAbstractButton *a, QAbstractButton *b) {
        return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x();
    });
    QStringList texts;
    for (QAbstractButton *button : buttons)
        texts << button->text();
    return texts;
}

QAbstractButton *ButtonWithText(QMessageBox &box, const QString &text)
{
    for (QAbstractButton *button : box.buttons())
        if (button->text() == text) return button;
    return nullptr;
}

class QtMessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
};

} // namespace

TEST_F(QtMessageBoxTest, BoxesShowTheButtonsOfTheirTypeAndAnswerThePressedOne)
{
    ScopedLang lang("en_US.UTF-8");
    CQtMessageBoxHost host;
    struct Case {
        unsigned type;
        QStringList buttons;
        QString press; // empty: Escape
        int result;
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {"&Yes", "&No"}, "&Yes", IDYES},
        {MB_YESNO | MB_ICONQUESTION, {"&Yes", "&No"}, "&No", IDNO},
        {MB_OKCANCEL | MB_ICONWARNING, {"OK", "Cancel"}, "", IDCANCEL},
        {MB_OK | MB_ICONINFORMATION, {"OK"}, "", IDOK},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR, {"&Abort", "&Retry", "&Ignore"}, "&Ignore", IDIGNORE},
    };
    for (const Case &c : cases) {
        QStringList shown;
        QTimer::singleShot(0, [&] {
            QMessageBox *box = ActiveBox();
            ASSERT_NE(box, nullptr);
            shown = ButtonTexts(*box);
            if (c.press.isEmpty()) {
                QTest::keyClick(box, Qt::Key_Escape);
            } else {
                QAbstractButton *button = ButtonWithText(*box, c.press);
                ASSERT_NE(button, nullptr);
                button->click();
            }
        });
        EXPECT_EQ(host.ShowMessageBox("text", "caption", c.type), c.result) << std::hex << c.type;
        EXPECT_EQ(shown, c.buttons) << std::hex << c.type;
    }
}

TEST_F(QtMessageBoxTest, YesNoBoxesCannotBeEscapedAndEnterTakesTheDefault)
{
    ScopedLang lang("en_US.UTF-8");
    auto box = BuildMessageBox("Delete all records?", "CardDash", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    EXPECT_EQ(box->escapeButton(), nullptr);
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("&No"));
    EXPECT_EQ(box->icon(), QMessageBox::Question);

    CQtMessageBoxHost host;
    QTimer::singleShot(0, [&] {
        QMessageBox *shown = ActiveBox();
        ASSERT_NE(shown, nullptr);
        QTest::keyClick(shown, Qt::Key_Escape); // nothing
        EXPECT_TRUE(shown->isVisible());
        QTest::keyClick(shown, Qt::Key_Return);
    });
    EXPECT_EQ(host.ShowMessageBox("Delete all records?", "CardDash", MB_YESNO | MB_DEFBUTTON2), IDNO);
}

TEST_F(QtMessageBoxTest, AWorkerThreadsBoxIsShownOnTheWindowThreadAndItWaitsForTheAnswer)
{
    ScopedLang lang("zh_CN.UTF-8");
    CQtMessageBoxHost host;
    std::atomic<int> answer{0};
    std::thread worker([&] {
        answer = host.ShowMessageBox("\xB7\xA2\xCB\xCD\xCA\xA7\xB0\xDC", "CardDash", MB_RETRYCANCEL | MB_ICONERROR);
    });
    // The box runs its own event loop on this thread: look at it from there.
    QString text;
    QStringList buttons;
    int answerWhileShown = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QMessageBox *box = ActiveBox();
        if (!box) return;
        watch.stop();
        text = box->text();
        buttons = ButtonTexts(*box);
        answerWhileShown = answer.load();
        ButtonWithText(*box, QStringLiteral("重试(&R)"))->click();
    });
    watch.start(0);
    ASSERT_TRUE(WaitUntil([&] { return answer.load() != 0; }));
    EXPECT_EQ(text, QStringLiteral("发送失败"));
    EXPECT_EQ(buttons, (QStringList{"重试(&R)", "取消"}));
    EXPECT_EQ(answerWhileShown, 0);
    worker.join();
    EXPECT_EQ(answer.load(), IDRETRY);
}

TEST_F(QtMessageBoxTest, TheTextTablesBoxesGoThroughTheInstalledHostInBothLanguages)
{
    struct Case {
        Language language;
        const char *lang;
        const char *shot;
    } cases[] = {
        {Language::Chinese, "zh_CN.UTF-8", "messagebox-zh"},
        {Language::English, "en_US.UTF-8", "messagebox-en"},
    };
    for (const Case &c : cases) {
        LoadShippedTexts(c.language);
        ScopedLang lang(c.lang);
        CScopedQtMessageBoxHost installed;
        QString caption, text;
        QTimer::singleShot(0, [&] {
            QMessageBox *box = ActiveBox();
            ASSERT_NE(box, nullptr);
            caption = box->windowTitle();
            text = box->text();
            SaveShot(*box, QString::fromUtf8(c.shot));
            box->defaultButton()->click();
        });
        // Text 346: "delete all records?", a question with Yes and No.
        EXPECT_EQ(carddash::ShowMessage(346, MB_YESNO | MB_ICONQUESTION), IDYES);
        EXPECT_EQ(caption, Text(561));
        EXPECT_EQ(text, Text(346));
    }
    carddash::TextTable().LoadFromText("");
}

// A box as wide as a short text would cut its title in the window
// manager's title bar: it is made wide enough for the whole title.
TEST_F(QtMessageBoxTest, AShortBoxIsWideEnoughForItsWholeTitle)
{
    ScopedLang lang("en_US.UTF-8");
    const QString caption = QStringLiteral("Orlinq USB Modem Dialer - a long title of a short box");
    auto box = BuildMessageBox("Delete?", caption.toStdString(), MB_OKCANCEL | MB_ICONQUESTION);
    box->show();
    QApplication::processEvents();
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(caption) + 100) << box->width();
    // The spacer widens the box; it does not make it taller.
    auto plain = BuildMessageBox("Delete?", "", MB_OKCANCEL | MB_ICONQUESTION);
    plain->show();
    QApplication::processEvents();
    EXPECT_EQ(box->height(), plain->height());
    SaveShot(*box, QStringLiteral("messagebox-long-title"));
}

TEST_F(QtMessageBoxTest, ABoxOfAWindowNotShownIsCentredOnTheScreenAndOneOfAShownWindowOverIt)
{
    ScopedLang lang("en_US.UTF-8");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The main window before its first show (the start-up's boxes): not at
    // the screen's corner where the window would be, but in its middle.
    QWidget notShown;
    notShown.resize(600, 400);
    CQtMessageBoxHost host;
    host.SetOwner(&notShown);
    QPoint centre;
    auto record = [&](QMessageBox &box) {
        centre = box.geometry().center();
        QTest::keyClick(&box, Qt::Key_Return);
    };
    WhenModal<QMessageBox>(record);
    host.ShowMessageBox("The card was not detected.", "Orlinq", MB_OK | MB_ICONWARNING);
    EXPECT_LE((centre - screen.center()).manhattanLength(), 4) << centre.x() << "," << centre.y();

    // A shown window: over its middle.
    QWidget shown;
    shown.setGeometry(screen.left() + 20, screen.top() + 30, 300, 200);
    shown.show();
    host.SetOwner(&shown);
    WhenModal<QMessageBox>(record);
    host.ShowMessageBox("Disconnect?", "Orlinq", MB_YESNO | MB_ICONQUESTION);
    EXPECT_LE((centre - shown.geometry().center()).manhattanLength(), 40) << centre.x() << "," << centre.y();
}
