// The small standard dialogs: the deletion confirmation with its "do not
// ask again" setting, the modal progress dialog running real workers
// (steps, Cancel during a step, Escape, the worker's own close), the
// coloured controls. Pictures in both languages.
#include "SkinFixture.h"

#include "card/CoreNames.h"
#include "card/ProgressThread.h"
#include "card/TextTable.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DlgDelConfirm.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/ProgressDialog.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinNames.h"

#include "platform/Registry.h"
#include "platform/Sync.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <functional>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

// Reads the "no delete confirmation" DWORD under the program's configuration key in the
// local-machine hive. It returns 0 when the key cannot be opened, because value starts at 0 and
// QueryDword's result is not checked.
uint32_t NoDeleteConfirmValue()
{
    platform::RegistryKey key;
    uint32_t value = 0;
    if (key.Open(platform::RegHive::LocalMachine, carddash::kConfigKey))
        key.QueryDword(carddash::kValueNoDeleteConfirm, value);
    return value;
}

class StandardDialogsTest : public SkinFixture {
protected:
    // Empties the text table after each test so that texts loaded by LoadShippedTexts in one test
    // do not carry into the next. This runs before the fixture's own teardown.
    void TearDown() override
    {
        carddash::TextTable().LoadFromText("");
        SkinFixture::TearDown();
    }
};

// A worker of three steps; each step waits until the test lets it go.
class SteppedWorker : public carddash::CPrgressThread {
public:
    // The test calls Set once for each step it lets go; DoWork blocks on it after reporting each
    // step.
    platform::Event go{false, false};
    // Written by the worker and polled by the dialog side (timer, WaitUntil), so it is atomic.
    std::atomic<int> stepsDone{0};
    std::atomic<bool> sawCancel{false};
    // Per-step texts. The empty second entry checks that an empty text leaves the previous step's
    // text on screen, so the expected texts repeat the first one.
    std::vector<std::string> texts = {"\xD5\xFD\xD4\xDA\xC9\xBE\xB3\xFD...", "", "3/3"};

protected:
    // Each step checks for cancellation before it reports, so a Cancel pressed during a step takes
    // effect only after go releases that step. It then reports step i + 1 of 3 and blocks until
    // released.
    void DoWork() override
    {
        for (int i = 0; i < 3; ++i) {
            if (IsCancelled()) {
                sawCancel = true;
                return;
            }
            SetProgress(i + 1, 3, texts[i]);
            platform::WaitForObject(go, platform::kInfinite);
            ++stepsDone;
        }
    }
};

// A worker whose first step waits until the test has looked at its window
// (a card that takes its time to answer).
class SlowStartWorker : public carddash::CPrgressThread {
public:
    platform::Event started{false, false};
    std::string waiting; // its own text before the first step; empty: none

    // The text the dialog shows before the first SetProgress. Empty leaves the dialog's default
    // per language, as the first test's cases expect.
    std::string WaitingText() const override { return waiting; }

protected:
    // Blocks before any progress so that the test can inspect the waiting state. The single
    // SetProgress(1, 3) is what the test then waits for.
    void DoWork() override
    {
        platform::WaitForObject(started, platform::kInfinite);
        SetProgress(1, 3, "1/3");
    }
};

} // namespace

// Until the worker's first step the window already says what it waits for,
// and its bar runs.
TEST_F(StandardDialogsTest, AProgressWindowSaysWhatItWaitsForFromItsFirstPaint)
{
    // Each case gives a language, the worker's own waiting text, the text expected before the
    // first step, and a screenshot name (null: no shot).
    struct Case {
        Language language;
        std::string own;
        QString text;
        const char *shot;
    } cases[] = {
        {Language::Chinese, "", QStringLiteral("请稍候..."), "progress-waiting-zh"},
        {Language::English, "", QStringLiteral("Please wait..."), "progress-waiting-en"},
        {Language::English, "Reading the card...", QStringLiteral("Reading the card..."), nullptr},
    };
    for (const Case &c : cases) {
        LoadShippedTexts(c.language);
        SlowStartWorker worker;
        worker.waiting = c.own;
        QString before, after;
        // Starts at -1 so that a callback that never ran fails the check for 0.
        int busyMaximum = -1;
        // Registered before RunModal, which blocks until the dialog ends, so these reads happen
        // while the dialog is modal.
        WhenModal<CDlgProgressEx>([&](CDlgProgressEx &dialog) {
            before = dialog.Text();
            busyMaximum = dialog.Bar()->maximum();
            if (c.shot) SaveShot(dialog, QString::fromLatin1(c.shot));
            // The worker is released only after text and bar are read, so what was read is the
            // first paint's waiting state.
            worker.started.Set();
            ASSERT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 1; }));
            after = dialog.Text();
        });
        CQtProgressRunner().RunModal(worker, false);
        EXPECT_EQ(before, c.text);
        // A QProgressBar with maximum 0 (and minimum 0) shows the busy indicator instead of a
        // position.
        EXPECT_EQ(busyMaximum, 0) << "a running bar until the first step";
        EXPECT_EQ(after, QStringLiteral("1/3"));
    }
}

TEST_F(StandardDialogsTest, CheckingDontAskAgainAndOkSwitchesTheQuestionOff)
{
    LoadShippedTexts(Language::Chinese);
    QRect icon, label;
    WhenModal<CDlgDelConfirm>([&](CDlgDelConfirm &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("删除"));
        EXPECT_EQ(dialog.Item<QLabel>(kIdcDelConfirmLabel)->text(), QStringLiteral("确定删除吗?"));
        icon = dialog.GetDlgItem(kIdcDelConfirmIcon)->geometry();
        label = dialog.GetDlgItem(kIdcDelConfirmLabel)->geometry();
        dialog.Item<QCheckBox>(kIdcDelConfirmCheck)->setChecked(true);
        SaveShot(dialog, QStringLiteral("delete-confirm-zh"));
        QTest::mouseClick(dialog.GetDlgItem(IDC_OK), Qt::LeftButton);
    });
    EXPECT_TRUE(ConfirmDelete());
    // QRect::right() is left + width - 1, so the + 1 gives the first pixel after the icon and the
    // label sits 2 px beyond it. For example, an icon at x 10 that is 32 wide has right 41, so the
    // label's left is 44.
    EXPECT_EQ(label.left(), icon.right() + 1 + 2);
    // The label's right edge must match the template rectangle mapped with the dialog font's base
    // units.
    EXPECT_EQ(label.right(), MapDialogRect(DluRect{39, 15, 125, 25}, BaseUnitsOf(DialogFont())).right());
    // OK with the box checked stores 1.
    EXPECT_EQ(NoDeleteConfirmValue(), 1u);
    // From now on no dialog: a modal run here would never end.
    EXPECT_TRUE(ConfirmDelete());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(StandardDialogsTest, CancelWithTheBoxCheckedWritesNothingAndOkAloneGoesOn)
{
    LoadShippedTexts(Language::English);
    WhenModal<CDlgDelConfirm>([](CDlgDelConfirm &dialog) {
        dialog.Item<QCheckBox>(kIdcDelConfirmCheck)->setChecked(true);
        SaveShot(dialog, QStringLiteral("delete-confirm-en"));
        QTest::mouseClick(dialog.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
    });
    EXPECT_FALSE(ConfirmDelete());
    // Cancel stores nothing even with the box checked.
    EXPECT_EQ(NoDeleteConfirmValue(), 0u);

    // Escape acts as Cancel, and Return below acts as OK.
    WhenModal<CDlgDelConfirm>([](CDlgDelConfirm &dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_FALSE(ConfirmDelete());
    WhenModal<CDlgDelConfirm>([](CDlgDelConfirm &dialog) { QTest::keyClick(&dialog, Qt::Key_Return); });
    EXPECT_TRUE(ConfirmDelete());
    // OK with the box left unchecked still stores nothing.
    EXPECT_EQ(NoDeleteConfirmValue(), 0u);
}

TEST_F(StandardDialogsTest, AWorkerThatEndsByItselfClosesItsDialogAndAnEmptyTextKeepsTheLastOne)
{
    LoadShippedTexts(Language::Chinese);
    SteppedWorker worker;
    QStringList texts;
    std::vector<int> positions;
    WhenModal<CDlgProgressEx>([&](CDlgProgressEx &dialog) {
        // RunModal with false builds the dialog without a Cancel button.
        EXPECT_FALSE(dialog.Cancellable());
        EXPECT_EQ(dialog.GetDlgItem(IDC_CANCEL), nullptr);
        // Parented to the dialog so that it is destroyed with it. An interval of 0 fires on every
        // pass of the modal event loop.
        auto *watch = new QTimer(&dialog);
        QObject::connect(watch, &QTimer::timeout, [&, watch] {
            int done = worker.stepsDone.load();
            // Step done + 1 is already recorded; this waits for the worker to finish it. For
            // example, with done 1 and one recorded position, step 2 is recorded once the bar
            // reads 2.
            if (static_cast<int>(positions.size()) == done + 1) return;
            // Step done + 1 is shown and its worker waits: record it, let it go.
            if (dialog.Bar()->value() != done + 1) return;
            positions.push_back(dialog.Bar()->value());
            texts << dialog.Text();
            if (done == 0) SaveShot(dialog, QStringLiteral("progress-zh"));
            worker.go.Set();
        });
        watch->start(0);
    });
    CQtProgressRunner().RunModal(worker, false);
    EXPECT_EQ(worker.stepsDone.load(), 3);
    // Each of the three steps was seen exactly once, at its own position.
    EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
    // The second entry repeats the first because step 2's empty text kept it.
    EXPECT_EQ(texts, (QStringList{"正在删除...", "正在删除...", "3/3"}));
}

TEST_F(StandardDialogsTest, AProgressDialogBelongsToTheMainWindowAndAddsNoTaskbarEntry)
{
    // Asked with or without a parent, the window system sees the dialog as
    // the main window's (a transient window: no entry of its own in the
    // taskbar), titled as the program.
    LoadShippedTexts(Language::English);
    // A shown CDialogBase registered as the application's main window, so that the progress dialog
    // has a window to attach to.
    CDialogBase main;
    main.SetTemplateSize(200, 100);
    main.show();
    SetApplicationMainWindow(&main);
    for (bool withParent : {true, false}) {
        SlowStartWorker worker;
        QWindow *transientParent = nullptr;
        QString title;
        WhenModal<CDlgProgressEx>([&](CDlgProgressEx &dialog) {
            // windowHandle() may be null for a widget without a native window, hence the guard.
            transientParent = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
            title = dialog.windowTitle();
            worker.started.Set();
        });
        CQtProgressRunner().RunModal(worker, false, withParent);
        EXPECT_EQ(transientParent, main.windowHandle()) << withParent;
        EXPECT_EQ(title, Text(carddash::kTextAppTitle)) << withParent;
    }
    // Reset so that later tests do not see a main window that is destroyed at the end of this
    // scope.
    SetApplicationMainWindow(nullptr);
}

TEST_F(StandardDialogsTest, CancelDuringAStepKeepsTheDialogUntilTheStepEndsThenTheWorkerStops)
{
    LoadShippedTexts(Language::English);
    SteppedWorker worker;
    // The same text in every step, so only the cancel path differs from the previous test.
    worker.texts = {"Deleting...", "Deleting...", "Deleting..."};
    bool openAfterCancel = false;
    WhenModal<CDlgProgressEx>([&](CDlgProgressEx &dialog) {
        ASSERT_TRUE(dialog.Cancellable());
        ASSERT_NE(dialog.GetDlgItem(IDC_CANCEL), nullptr);
        EXPECT_EQ(FromAnsi(dialog.GetDlgItemText(IDC_CANCEL)), QStringLiteral("Cancel"));
        // Waiting for position 1 places the click inside step 1, where the worker is blocked.
        ASSERT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 1; }));
        SaveShot(dialog, QStringLiteral("progress-cancellable-en"));
        // The worker is inside step 1: Cancel sets its flag, waits 100 ms
        // for it, and leaves the dialog open.
        QTest::mouseClick(dialog.GetDlgItem(IDC_CANCEL), Qt::LeftButton);
        // Read right after the click returns, so it captures the state while the worker is still
        // blocked in step 1.
        openAfterCancel = dialog.isVisible() && !dialog.Ended();
        EXPECT_TRUE(worker.IsCancelled());
        // Releases step 1. The loop then sees the flag and returns, which is why stepsDone stays 1
        // and sawCancel is set.
        worker.go.Set();
    });
    CQtProgressRunner().RunModal(worker, true);
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(worker.stepsDone.load(), 1);
    EXPECT_TRUE(worker.sawCancel.load());
}

TEST_F(StandardDialogsTest, EscapeInADialogThatCannotBeCancelledDoesNotStopTheWork)
{
    LoadShippedTexts(Language::English);
    SteppedWorker worker;
    bool openAfterEscape = false;
    WhenModal<CDlgProgressEx>([&](CDlgProgressEx &dialog) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.Bar()->value() == 1; }));
        // Neither Escape nor Return may end a dialog that cannot be cancelled.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QTest::keyClick(&dialog, Qt::Key_Return);
        openAfterEscape = dialog.isVisible() && !dialog.Ended();
        EXPECT_FALSE(worker.IsCancelled());
        // Each Set is followed by a wait for that step to finish, so every release reaches exactly
        // one step.
        for (int i = 0; i < 3; ++i)
            worker.go.Set(), WaitUntil([&, i] { return worker.stepsDone.load() > i; });
    });
    CQtProgressRunner().RunModal(worker, false);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_EQ(worker.stepsDone.load(), 3);
    EXPECT_FALSE(worker.sawCancel.load());
}

TEST_F(StandardDialogsTest, ColouredControlsPaintTheirColours)
{
    QWidget panel;
    panel.resize(220, 70);
    CColorStatic label(&panel);
    label.setGeometry(0, 0, 220, 30);
    label.setText(QStringLiteral("中国电信 Orvane"));
    CColorEdit edit(&panel);
    edit.setGeometry(0, 36, 220, 30);
    // Before any SetTextColor the text colour is black.
    EXPECT_EQ(label.TextColor(), RGB(0, 0, 0));
    label.SetBackColor(RGB(255, 255, 255));
    label.SetTextColor(RGB(0, 0x40, 0x80));
    edit.SetBackColor(RGB(0xFF, 0xF8, 0xE1));
    edit.setText(QStringLiteral("13912345678"));
    panel.show();
    QImage shot = panel.grab().toImage();
    // A pixel near the label's right edge (it is 220 wide), away from its left-aligned text, shows
    // the background.
    EXPECT_EQ(shot.pixelColor(218, 2), QColor(255, 255, 255));
    // The text colour is checked on the palette's WindowText role rather than on text pixels.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0x40, 0x80));
    // This point lies inside the edit (y 36 to 65), to the right of its short text.
    EXPECT_EQ(shot.pixelColor(210, 50), QColor(0xFF, 0xF8, 0xE1));
    SaveShot(panel, QStringLiteral("colour-controls"));
}
