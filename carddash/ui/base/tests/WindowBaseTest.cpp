// The window base on the offscreen platform: posted and sent messages from
// other threads, timers on a test clock, controls by number with ANSI
// texts, commands from buttons and keys, the modal run and its close
// request, placement in dialog units.
#include "carddash/ui/WindowBase.h"
#include "carddash/ui/QtText.h"
#include "carddash_ui_testing/UiTest.h"

#include "platform/Clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace carddash::ui;
using carddash_ui_testing::App;
using carddash_ui_testing::WaitUntil;

namespace {

// A dialog that records what reaches its handlers.
class RecordingDialog : public CDialogBase {
public:
    struct Message {
        unsigned id;
        uintptr_t wParam;
        intptr_t lParam;
        bool operator==(const Message &) const = default;
    };
    std::vector<Message> messages;
    std::vector<unsigned> timers;
    std::vector<int> commands;
    int closes = 0;
    bool refuseClose = false;
    std::function<void()> onInit;

protected:
    void OnInitDialog() override
    {
        if (onInit) onInit();
    }
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override
    {
        if (message < WM_USER) return false;
        messages.push_back({message, wParam, lParam});
        result = static_cast<intptr_t>(wParam * 2);
        return true;
    }
    void OnTimer(unsigned id) override
    {
        timers.push_back(id);
        if (id == 11) KillTimer(12); // a handler's change is seen by the same round
    }
    void OnCommand(int id) override
    {
        commands.push_back(id);
        CDialogBase::OnCommand(id);
    }
    void OnClose() override
    {
        ++closes;
        if (!refuseClose) CDialogBase::OnClose();
    }
};

class WindowBaseTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
};

} // namespace

TEST_F(WindowBaseTest, MessagesPostedFromOtherThreadsArriveInOrderOnTheWindowThread)
{
    RecordingDialog dialog;
    CWindowHandle handle = dialog.Handle();
    std::thread poster([handle] {
        for (unsigned i = 0; i < 5; ++i)
            EXPECT_TRUE(handle.PostMessage(WM_USER + 14, i, -static_cast<intptr_t>(i)));
    });
    poster.join();
    ASSERT_TRUE(WaitUntil([&] { return dialog.messages.size() == 5; }));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(dialog.messages[i], (RecordingDialog::Message{WM_USER + 14, i, -static_cast<intptr_t>(i)}));

    // Sent from another thread: handled on the window thread, the sender
    // gets the handler's result.
    intptr_t answer = 0;
    std::thread sender([&] { answer = handle.SendMessage(WM_USER + 20, 21); });
    ASSERT_TRUE(WaitUntil([&] { return dialog.messages.size() == 6; }));
    sender.join();
    EXPECT_EQ(answer, 42);
    // On the window's own thread it runs at once.
    EXPECT_EQ(dialog.SendMessage(WM_USER + 21, 5), 10);
}

TEST_F(WindowBaseTest, AHandleOutlivesItsWindowAndPostsNothing)
{
    CWindowHandle handle;
    {
        RecordingDialog dialog;
        handle = dialog.Handle();
        EXPECT_TRUE(handle.IsWindow());
        // Pending when the window goes: dropped with it.
        EXPECT_TRUE(handle.PostMessage(WM_USER + 1));
    }
    EXPECT_FALSE(handle.IsWindow());
    EXPECT_FALSE(handle.PostMessage(WM_USER + 1));
    EXPECT_EQ(handle.SendMessage(WM_USER + 1, 3), 0);
    QCoreApplication::processEvents();
}

TEST_F(WindowBaseTest, ASentMessageWhoseWindowGoesFirstAnswersZero)
{
    auto *dialog = new RecordingDialog;
    CWindowHandle handle = dialog->Handle();
    std::atomic<bool> answered{false};
    intptr_t answer = -1;
    std::thread sender([&] {
        answer = handle.SendMessage(WM_USER + 3, 7);
        answered = true;
    });
    // Whether the sender's message is still queued or not yet posted when
    // the window goes, the sender is released with 0.
    delete dialog;
    sender.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, 0);
}

TEST_F(WindowBaseTest, TimersRunOnTheProcessClock)
{
    platform::TestClock clock(100000);
    platform::ScopedClock scoped(clock);
    RecordingDialog dialog;
    dialog.SetTimer(10, 20);
    dialog.SetTimer(12, 5000);
    EXPECT_EQ(dialog.TimerPeriod(10), 20u);

    clock.Advance(19);
    dialog.RunDueTimers();
    EXPECT_TRUE(dialog.timers.empty());
    clock.Advance(1);
    dialog.RunDueTimers();
    EXPECT_EQ(dialog.timers, (std::vector<unsigned>{10}));
    clock.Advance(20);
    dialog.RunDueTimers();
    EXPECT_EQ(dialog.timers, (std::vector<unsigned>{10, 10}));

    dialog.KillTimer(10);
    clock.Advance(100);
    dialog.RunDueTimers();
    EXPECT_EQ(dialog.timers.size(), 2u);
    EXPECT_FALSE(dialog.HasTimer(10));

    // Timer 11's handler kills 12, due in the same round: 12 does not run.
    dialog.timers.clear();
    dialog.SetTimer(11, 4860);
    clock.Advance(4860);
    dialog.RunDueTimers();
    EXPECT_EQ(dialog.timers, (std::vector<unsigned>{11}));
    EXPECT_FALSE(dialog.HasTimer(12));
}

TEST_F(WindowBaseTest, TimersFireFromTheEventLoopOnTheSystemClock)
{
    RecordingDialog dialog;
    dialog.SetTimer(1, 10);
    ASSERT_TRUE(WaitUntil([&] { return dialog.timers.size() >= 2; }));
    dialog.KillTimer(1);
    EXPECT_EQ(dialog.timers[0], 1u);
}

TEST_F(WindowBaseTest, ControlsByNumberTakeAnsiTextsAndButtonsSendTheirCommand)
{
    RecordingDialog dialog;
    auto *label = dialog.AddControl<QLabel>(1204, DluRect{39, 15, 125, 25});
    auto *edit = dialog.AddControl<QLineEdit>(1019, DluRect{7, 40, 100, 12});
    auto *button = dialog.AddControl<QPushButton>(1014, DluRect{44, 51, 40, 14});

    EXPECT_EQ(dialog.GetDlgItem(1204), label);
    EXPECT_EQ(dialog.Item<QLineEdit>(1019), edit);
    EXPECT_EQ(dialog.Item<QLabel>(1019), nullptr);
    EXPECT_EQ(dialog.GetDlgItem(9999), nullptr);
    EXPECT_EQ(CDialogBase::ControlId(button), 1014);
    EXPECT_EQ(dialog.findChild<QWidget *>(QStringLiteral("1014")), button);

    // "确定删除吗?" in code page 936.
    const std::string gbk = "\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xC2\xF0?";
    dialog.SetDlgItemText(1204, gbk);
    EXPECT_EQ(label->text(), QStringLiteral("确定删除吗?"));
    EXPECT_EQ(dialog.GetDlgItemText(1204), gbk);
    edit->setText(QStringLiteral("中国电信"));
    EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(1019)), QStringLiteral("中国电信"));

    // Placed in dialog units of the dialog's font.
    DialogBaseUnits base = dialog.BaseUnits();
    EXPECT_EQ(button->geometry(), MapDialogRect(DluRect{44, 51, 40, 14}, base));

    dialog.EnableItem(1014, false);
    EXPECT_FALSE(button->isEnabled());
    dialog.EnableItem(1014, true);
    dialog.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.commands, (std::vector<int>{1014}));
}

TEST_F(WindowBaseTest, LabelsShowCardAndFileDataAsPlainTextNeverAsHtml)
{
    RecordingDialog dialog;
    auto *label = dialog.AddControl<QLabel>(1204, DluRect{39, 15, 125, 25});
    dialog.SetDlgItemText(1204, "<b>Bob</b> <img src=x>");
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Bob</b> <img src=x>"));
    dialog.show();
    // Drawn as the characters: the label needs room for the tags too.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(QStringLiteral("<b>Bob</b> <img")));
}

TEST(QtText, EveryLineBreakOfAMessageBreaksTheLine)
{
    EXPECT_EQ(LabelText("crlf\r\nlf\ncr\rend"), QStringLiteral("crlf\nlf\ncr\nend"));
    EXPECT_EQ(LabelText("\r\r\n"), QStringLiteral("\n\n"));
}

TEST_F(WindowBaseTest, EscapeEnterAndTheCloseRequestEndTheModalRunThroughTheCommands)
{
    struct Case {
        std::function<void(RecordingDialog &)> act;
        int result;
        std::vector<int> commands;
    } cases[] = {
        {[](RecordingDialog &d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDC_CANCEL, {IDC_CANCEL}},
        {[](RecordingDialog &d) { QTest::keyClick(&d, Qt::Key_Return); }, IDC_OK, {IDC_OK}},
        {[](RecordingDialog &d) { d.PostMessage(WM_CLOSE); }, IDC_CANCEL, {IDC_CANCEL}},
        {[](RecordingDialog &d) { d.PostMessage(WM_COMMAND, 1 | (0 << 16)); }, IDC_OK, {IDC_OK}},
    };
    for (Case &c : cases) {
        RecordingDialog dialog;
        QTimer::singleShot(0, &dialog, [&] { c.act(dialog); });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.commands, c.commands);
    }
}

TEST_F(WindowBaseTest, ADialogThatRefusesTheCloseRequestStaysOpen)
{
    RecordingDialog dialog;
    dialog.refuseClose = true;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.close(); // the window's close box
        dialog.PostMessage(WM_CLOSE);
        dialog.PostMessage(WM_USER + 1);
    });
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_TRUE(WaitUntil([&] { return !dialog.messages.empty(); }));
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.closes, 2);
        dialog.EndDialog(7);
    });
    EXPECT_EQ(dialog.DoModal(), 7);
}

TEST_F(WindowBaseTest, ADialogEndedWhileInitialisingDoesNotRunModally)
{
    RecordingDialog dialog;
    dialog.onInit = [&] { dialog.EndDialog(IDC_CANCEL); };
    EXPECT_EQ(dialog.DoModal(), IDC_CANCEL);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowBaseTest, HidingADialogKeepsItsModalRunUntilItEnds)
{
    // A window hidden to the tray runs on: its loop goes on turning (the
    // timer below fires in it), and only EndDialog ends the run.
    RecordingDialog dialog;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.hide();
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_TRUE(dialog.isHidden());
            dialog.show(); // restored from the tray
            EXPECT_TRUE(dialog.isVisible());
            dialog.EndDialog(5);
        });
    });
    EXPECT_EQ(dialog.DoModal(), 5);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(WindowBaseTest, ADialogOffersNoMaximiseBoxAndKeepsItsTemplatesSize)
{
    for (Qt::WindowFlags flags : {Qt::WindowFlags(), Qt::WindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)}) {
        RecordingDialog dialog;
        CDialogBase plain(nullptr, flags);
        for (CDialogBase *window : {static_cast<CDialogBase *>(&dialog), &plain}) {
            window->SetTemplateSize(120, 60);
            const QSize size = window->size();
            window->show();
            QApplication::processEvents();
            const Qt::WindowFlags shown = window->windowFlags();
            EXPECT_TRUE(shown & Qt::CustomizeWindowHint);
            EXPECT_TRUE(shown & Qt::WindowCloseButtonHint);
            EXPECT_TRUE(shown & Qt::WindowTitleHint);
            EXPECT_FALSE(shown & Qt::WindowMaximizeButtonHint);
            EXPECT_EQ(window->minimumSize(), size);
            EXPECT_EQ(window->maximumSize(), size);
            window->hide();
        }
    }
    // A dialog narrower than its title grows to show it whole (the window
    // manager cuts it otherwise), its controls kept in the middle.
    CDialogBase narrow(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    narrow.SetTemplateSize(120, 60);
    auto *ok = new QPushButton(&narrow);
    narrow.PlaceItem(ok, DluRect{10, 30, 100, 14});
    const int before = narrow.width();
    const int okCentre = ok->geometry().center().x();
    const QString title = QStringLiteral("Please enter the password of the lock code");
    narrow.setWindowTitle(title);
    narrow.show();
    QApplication::processEvents();
    EXPECT_EQ(narrow.width(), std::max(before, WholeTitleWidth(title)));
    EXPECT_GT(narrow.width(), before);
    EXPECT_EQ(narrow.minimumSize(), narrow.maximumSize());
    EXPECT_NEAR(ok->geometry().center().x(), okCentre + (narrow.width() - before) / 2, 1);
    narrow.hide();
    // A short title leaves the template's size.
    CDialogBase wide(nullptr, Qt::Dialog);
    wide.SetTemplateSize(200, 60);
    const QSize templateSize = wide.size();
    wide.setWindowTitle(QStringLiteral("OK"));
    wide.show();
    QApplication::processEvents();
    EXPECT_EQ(wide.size(), templateSize);
    wide.hide();

    // A window that chose its own hints keeps them (QuickDial's minimise box).
    CDialogBase own(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(own.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(own.windowFlags() & Qt::CustomizeWindowHint);
}

TEST_F(WindowBaseTest, PaintNowLeavesAWindowAloneThatTheEventsItRunsDestroy)
{
    // What PaintNow runs may be a modal box whose loop runs the window's
    // own timers (the splash deletes itself on its timer).
    auto *window = new RecordingDialog;
    QPointer<QWidget> alive(window);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [window] { delete window; }, Qt::QueuedConnection);
    PaintNow(window);
    EXPECT_TRUE(alive.isNull());

    RecordingDialog kept;
    PaintNow(&kept);
    EXPECT_TRUE(kept.isVisible());
}
