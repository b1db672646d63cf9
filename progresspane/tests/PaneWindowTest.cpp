// The progress window on the offscreen platform, through the exported
// functions: what it shows, that it stays while the work runs, its message
// boxes and fonts, and foreign handles. Pictures of the window go to
// PANE_SHOT_DIR for a look.
#include <ProgressPane.h>

#include "MyProgressBar.h"
#include "PaneConstants.h"
#include "PaneModel.h"
#include "QtPrgDlgWindow.h"

#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Sync.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <functional>

using namespace progresspane;

namespace {

// Runs during static initialization, before any test creates a window, and only fills in
// QT_QPA_PLATFORM when it is unset, so a platform chosen in the environment is kept.
const bool kOffscreen = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

void SaveShot(QWidget &widget, const QString &name)
{
    // The folder is created first so that a missing PANE_SHOT_DIR does not make the save fail; a
    // failed save is reported with the file name.
    QDir().mkpath(QStringLiteral(PANE_SHOT_DIR));
    EXPECT_TRUE(widget.grab().save(QStringLiteral(PANE_SHOT_DIR "/") + name)) << name.toStdString();
}

// One run of the window: the work gets the handle and, once the window is
// shown, the window itself; OnWindow runs a check on the window's thread.
class PaneRun {
public:
    explicit PaneRun(std::function<void(PaneRun &)> work) : m_work(std::move(work))
    {
        // The hook stores the window and builds the call queue before it sets m_shown, so Work,
        // once released, never sees a null m_window or m_calls.
        SetWindowShownHook([this](QDialog &window) {
            m_window = &window;
            m_calls = std::make_unique<CWindowCallQueue>(&window);
            m_shown.Set();
        });
    }
    ~PaneRun()
    {
        // The hooks capture this PaneRun (or the test's locals), so they are cleared before it
        // goes away and later tests cannot call into a dead object.
        SetWindowShownHook({});
        SetMessageBoxHook({});
    }

    void Run()
    {
        // The checks after Run read values that the work wrote, so they rely on Excute returning
        // only once the work is done.
        m_handle = ProgressDlg_Create();
        ProgressDlg_Excute(
            m_handle, [](void *self) { static_cast<PaneRun *>(self)->Work(); }, this);
        ProgressDlg_Destroy(m_handle);
    }

    HPROGRESSDLG Handle() const { return m_handle; }
    QDialog &Window() { return *m_window; }
    // Controls are found by object name, the decimal text of their control id; the dereference
    // assumes the control exists.
    QLabel &Message() { return *m_window->findChild<QLabel *>(QString::number(kMessageControlId)); }
    CMyProgressBar &Bar() { return *m_window->findChild<CMyProgressBar *>(QString::number(kBarControlId)); }
    // Valid only after the hook has run, because m_calls is null until then; Work meets this by
    // waiting on m_shown before it calls m_work.
    void OnWindow(const std::function<void()> &check) { m_calls->RunAndWait(check); }

private:
    void Work()
    {
        // There is no time limit: if the window is never shown, the test hangs here instead of
        // failing.
        platform::WaitForObject(m_shown, platform::kInfinite);
        m_work(*this);
    }

    std::function<void(PaneRun &)> m_work;
    HPROGRESSDLG m_handle = nullptr;
    platform::Event m_shown{true, false};
    QDialog *m_window = nullptr;
    std::unique_ptr<CWindowCallQueue> m_calls; // made on the window's thread
};

// The message fits its control: one line, wide and high enough.
void ExpectMessageFits(QLabel &label)
{
    QFontMetrics metrics(label.font());
    // An advance no wider than the label means the text fits on one line without clipping; the
    // height check asks for one full line of the font.
    EXPECT_LE(metrics.horizontalAdvance(label.text()), label.width()) << label.text().toStdString();
    EXPECT_LE(metrics.height(), label.height()) << label.text().toStdString();
}

TEST(PaneWindowTest, ShowsTheMessageAboveTheAnimatedBarInChineseAndEnglish)
{
    bool animating = false;
    PaneRun run([&](PaneRun &pane) {
        ProgressDlg_SetMessage(pane.Handle(), u"正在安装调制解调器驱动程序……");
        PaneFont chinese{u"WenQuanYi Micro Hei", 9, 400, 0};
        ProgressDlg_SetFont(pane.Handle(), &chinese);
        pane.OnWindow([&] {
            QLabel &message = pane.Message();
            CMyProgressBar &bar = pane.Bar();
            animating = bar.IsAnimating();
            EXPECT_EQ(message.text(), QStringLiteral("正在安装调制解调器驱动程序……"));
            EXPECT_TRUE(message.alignment().testFlag(Qt::AlignHCenter));
            ExpectMessageFits(message);
            // The bar: below the message by 4 pixels, same left edge and width, 20 high.
            EXPECT_EQ(bar.x(), message.x());
            EXPECT_EQ(bar.width(), message.width());
            // geometry().bottom() is y + height - 1, so adding 1 gives the first row under the
            // message: a message at y 10 and 20 high ends at 29, and the bar must start at 30 +
            // kBarGapPixels.
            EXPECT_EQ(bar.y(), message.geometry().bottom() + 1 + kBarGapPixels);
            EXPECT_EQ(bar.height(), kBarHeightPixels);
            EXPECT_LE(bar.geometry().bottom(), pane.Window().height() - 1);
            // Passes when the window has no title bar hint, or when it has one but is frameless.
            EXPECT_FALSE(pane.Window().windowFlags().testFlag(Qt::WindowTitleHint) &&
                         !pane.Window().windowFlags().testFlag(Qt::FramelessWindowHint));
            SaveShot(pane.Window(), QStringLiteral("pane-zh.png"));

            // The bar's picture, unscaled: the gradient colours at their columns,
            // inside the two-pixel edge.
            QImage picture = bar.grab().toImage();
            // The expected colours are computed for the gradient image width that BarImageWidth
            // derives from the bar's width, not for the widget's own width.
            const int width = BarImageWidth(bar.width());
            for (int segment = 1; segment < 4; ++segment) {
                const Rgb colour = kBarColours[static_cast<size_t>(segment)];
                // The multiplication comes before the division: with an image width of 202 and an
                // Offset of 0, segments 1 to 3 are checked at columns 50, 101 and 151, all at
                // mid-height.
                const int x = bar.Offset() + segment * width / 4;
                // Offset can push a column into the two-pixel edge or past the bar, so such
                // columns are skipped instead of compared.
                if (x >= 2 && x < bar.width() - 2) {
                    EXPECT_EQ(picture.pixel(x, bar.height() / 2), qRgb(colour.r, colour.g, colour.b)) << x;
                }
            }
        });

        // The same window receives a second message and font, which checks that later calls still
        // reach the label after the first check.
        ProgressDlg_SetMessage(pane.Handle(), u"Installing the serial port driver...");
        PaneFont english{u"DejaVu Sans", 9, 400, 0};
        ProgressDlg_SetFont(pane.Handle(), &english);
        pane.OnWindow([&] {
            ExpectMessageFits(pane.Message());
            EXPECT_EQ(pane.Message().font().family(), QStringLiteral("DejaVu Sans"));
            SaveShot(pane.Window(), QStringLiteral("pane-en.png"));
        });
    });
    run.Run();
    EXPECT_TRUE(animating);
}

TEST(PaneWindowTest, EnterEscapeAndCloseDoNothingWhileTheWorkRuns)
{
    bool visibleAfterKeys = false;
    PaneRun run([&](PaneRun &pane) {
        pane.OnWindow([&] {
            // The keys and the close request are sent on the window's thread while the worker
            // waits in OnWindow, and visibility is read right afterwards, still during the work.
            QTest::keyClick(&pane.Window(), Qt::Key_Escape);
            QTest::keyClick(&pane.Window(), Qt::Key_Return);
            pane.Window().close();
            visibleAfterKeys = pane.Window().isVisible();
        });
    });
    run.Run();
    EXPECT_TRUE(visibleAfterKeys);
}

TEST(PaneWindowTest, AWorkThatReturnsAtOnceOrNoWorkClosesTheWindow)
{
    // No PaneRun is used here, so no hooks are set; the first run's work returns at once, and the
    // second run has no work at all.
    HPROGRESSDLG handle = ProgressDlg_Create();
    ProgressDlg_Excute(
        handle, [](void *) {}, nullptr);
    ProgressDlg_Destroy(handle);
    handle = ProgressDlg_Create();
    ProgressDlg_Excute(handle, nullptr, nullptr);
    ProgressDlg_Destroy(handle);
    // Passes when no top-level widget is still visible after both runs.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                             [](QWidget *widget) { return widget->isVisible(); }));
}

TEST(PaneWindowTest, MessageBoxesBelongToTheWindowAndAnswerWithButtonCodes)
{
    struct Box {
        QString text, caption;
        QMessageBox::Icon icon;
        bool ownedByPane;
        bool defaultIsNo;
    };
    std::vector<Box> boxes;
    std::vector<int> answers;
    PaneRun run([&](PaneRun &pane) {
        // The hook stands in for showing the box: its return value becomes the box's answer, IDOK
        // for the first box and IDNO for every later one.
        SetMessageBoxHook([&](QMessageBox &box) {
            boxes.push_back({box.text(), box.windowTitle(), box.icon(), box.parentWidget() == &pane.Window(),
                             box.defaultButton() != nullptr && box.defaultButton() == box.button(QMessageBox::No)});
            if (boxes.size() == 1) SaveShot(box, QStringLiteral("pane-box-zh.png"));
            return boxes.size() == 1 ? platform::IDOK : platform::IDNO;
        });
        answers.push_back(ProgressDlg_MessageBox(pane.Handle(), u"驱动程序安装成功。", u"Velmar 高速数据卡安装程序",
                                                 platform::MB_ICONINFORMATION));
        answers.push_back(
            ProgressDlg_MessageBox(pane.Handle(), u"Unplug the card", u"Setup",
                                   platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2));
    });
    run.Run();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(answers, (std::vector<int>{platform::IDOK, platform::IDNO}));
    EXPECT_EQ(boxes[0].text, QStringLiteral("驱动程序安装成功。"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Velmar 高速数据卡安装程序"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_TRUE(boxes[0].ownedByPane);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Warning);
    EXPECT_FALSE(boxes[0].defaultIsNo);
    EXPECT_TRUE(boxes[1].defaultIsNo); // the second button of Yes, No
}

TEST(PaneWindowTest, AFontTheCallerFreesLeavesTheWindowsFontAlone)
{
    QFont shown;
    PaneRun run([&](PaneRun &pane) {
        ProgressDlg_SetMessage(pane.Handle(), u"Copying files...");
        // The font is freed right after SetFont and before the window is read, so the family, size
        // and weight seen must come from the pane's own copy; weight 700 matches QFont::Bold.
        auto font = std::make_unique<PaneFont>(PaneFont{u"DejaVu Sans", 12, 700, 0});
        ProgressDlg_SetFont(pane.Handle(), font.get());
        font.reset();
        pane.OnWindow([&] { shown = pane.Message().font(); });
    });
    run.Run();
    EXPECT_EQ(shown.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(shown.pointSize(), 12);
    EXPECT_EQ(shown.weight(), QFont::Bold);
}

// The demonstration: three steps of 3, 13 and 3 seconds on a clock the test
// owns (only the worker sleeps on it); it returns once they are done.
TEST(PaneWindowTest, TheDemonstrationRunsItsThreeSteps)
{
    platform::ManualClock clock;
    // The demonstration sleeps on this clock, so the 3 + 13 + 3 seconds add up to 19000 ms without
    // real waiting; the clock is reset before the check so that later tests do not use it.
    platform::SetClock(&clock);
    ::Test();
    platform::SetClock(nullptr);
    EXPECT_EQ(clock.SleptMs(), 19000u);
}

// Without a display the window runs offscreen and its questions go to the
// console, answered with their default button (a fresh process: the first
// run decides).
TEST(PaneWindowDeathTest, WithoutADisplayQuestionsGoToTheConsole)
{
    // The threadsafe style re-executes the test binary for the child, so the child starts without
    // a window system and can unset the variables that kOffscreen may have set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the answer, and the regex is matched against the child's standard
    // error, caption first and text after.
    EXPECT_EXIT(
        {
            qunsetenv("QT_QPA_PLATFORM");
            qunsetenv("DISPLAY");
            qunsetenv("WAYLAND_DISPLAY");
            static int answer = 0;
            HPROGRESSDLG handle = ProgressDlg_Create();
            ProgressDlg_Excute(
                handle,
                [](void *pane) {
                    // answer is static because the work must be a captureless lambda to convert to
                    // a function pointer; the handle itself is passed as the work's argument.
                    answer =
                        ProgressDlg_MessageBox(pane, u"Unplug the card", u"Setup",
                                               platform::MB_ICONWARNING | platform::MB_YESNO | platform::MB_DEFBUTTON2);
                },
                handle);
            ProgressDlg_Destroy(handle);
            std::exit(answer);
        },
        testing::ExitedWithCode(platform::IDNO), "Setup.*Unplug the card");
}

// Every function ignores a pointer without the tag; the message box answers 1.
TEST(PaneWindowTest, ForeignHandlesAreIgnoredAlsoThroughTheSharedLibrary)
{
    struct {
        // rest gives the object bytes beyond its first field, so a call that reads past the tag
        // stays inside it; the tag must come back unchanged, showing that no call wrote to the
        // object or freed it.
        uint32_t tag = 6900;
        char rest[64] = {};
    } foreign;
    bool workRan = false;
    auto work = [](void *ran) { *static_cast<bool *>(ran) = true; };

    EXPECT_EQ(ProgressDlg_MessageBox(&foreign, u"text", u"caption", platform::MB_YESNO), 1);
    ProgressDlg_SetMessage(&foreign, u"text");
    ProgressDlg_SetFont(&foreign, nullptr);
    // The work must not run for a foreign handle, so workRan stays false.
    ProgressDlg_Excute(&foreign, work, &workRan);
    ProgressDlg_Destroy(&foreign);
    // A null handle is treated the same way and also answers 1.
    EXPECT_EQ(ProgressDlg_MessageBox(nullptr, u"text", u"caption", 0), 1);
    EXPECT_FALSE(workRan);
    EXPECT_EQ(foreign.tag, 6900u);

    // A handle outside a run: no window to act on, the box answers 1 too.
    HPROGRESSDLG idle = ProgressDlg_Create();
    ProgressDlg_SetMessage(idle, u"before");
    EXPECT_EQ(ProgressDlg_MessageBox(idle, u"text", u"caption", platform::MB_ICONWARNING), 1);
    ProgressDlg_Destroy(idle);

    // The shared library is loaded on its own to check that its exported entry points behave like
    // the linked ones; RTLD_LOCAL keeps its symbols out of later symbol lookups.
    void *library = dlopen(PANE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    // decltype gives each looked-up symbol the exact signature of the declaration in the header.
    auto messageBox = reinterpret_cast<decltype(&ProgressDlg_MessageBox)>(dlsym(library, "ProgressDlg_MessageBox"));
    auto setMessage = reinterpret_cast<decltype(&ProgressDlg_SetMessage)>(dlsym(library, "ProgressDlg_SetMessage"));
    auto destroy = reinterpret_cast<decltype(&ProgressDlg_Destroy)>(dlsym(library, "ProgressDlg_Destroy"));
    // All three lookups must succeed before any of them is called.
    ASSERT_TRUE(messageBox && setMessage && destroy);
    EXPECT_EQ(messageBox(&foreign, u"text", u"caption", platform::MB_OK), 1);
    setMessage(&foreign, u"text");
    destroy(&foreign);
    EXPECT_EQ(foreign.tag, 6900u);
    // Closed only after the last call through the looked-up pointers.
    dlclose(library);
}

} // namespace
