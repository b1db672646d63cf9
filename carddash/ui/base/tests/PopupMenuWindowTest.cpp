// Tracking real popup menus: the command chosen, and a menu that the
// application's deactivation closes. A deactivation that was due before the
// menu opened (a window of ours hidden a moment before: on X11 it arrives a
// moment late) does not take the menu away; a later one does.
#include "carddash/ui/PopupMenu.h"
#include "carddash_ui_testing/UiTest.h"

#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

// Acts on each new menu that comes up: the first ones are closed by the
// application's deactivation, the next has the command chosen.
class MenuDriver {
public:
    MenuDriver(int deactivations, unsigned command) : m_deactivations(deactivations), m_command(command)
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] { Look(); });
        m_watch.start(0);
    }
    int Opened() const { return m_opened; }

private:
    void Look()
    {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || menu == m_last) return;
        m_last = menu;
        if (++m_opened <= m_deactivations) {
            QEvent deactivate(QEvent::ApplicationDeactivate);
            QCoreApplication::sendEvent(qApp, &deactivate);
            return;
        }
        for (QAction *action : menu->actions())
            if (action->data().toUInt() == m_command) menu->setActiveAction(action);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    int m_deactivations;
    unsigned m_command;
    int m_opened = 0;
    QPointer<QMenu> m_last;
    QTimer m_watch;
};

CPopupMenu TrayMenu()
{
    CPopupMenu menu;
    menu.Append(1, "Restore").Append(2, "Minimize").AppendSeparator().Append(3, "Close");
    return menu;
}

class PopupMenuWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        window = std::make_unique<QWidget>();
        window->resize(200, 100);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(WaitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }));
    }
    std::unique_ptr<QWidget> window;
};

} // namespace

TEST_F(PopupMenuWindowTest, AMenuOpenedWhileTheDeactivationOfAHiddenWindowIsDueStaysForTheUser)
{
    // The window goes to the tray; its menu opens before the application's
    // deactivation has come, which then closes it: it comes back.
    window->hide();
    MenuDriver driver(1, 3);
    EXPECT_EQ(TrayMenu().Track(QPoint(20, 20)), 3u);
    EXPECT_EQ(driver.Opened(), 2);
}

TEST_F(PopupMenuWindowTest, ADeactivationAfterTheMenuOpenedClosesIt)
{
    // Nothing was due: the user went to another program, the menu goes.
    {
        MenuDriver driver(1, 3);
        EXPECT_EQ(TrayMenu().Track(QPoint(20, 20)), 0u);
        EXPECT_EQ(driver.Opened(), 1);
    }
    // And a chosen command is answered.
    MenuDriver chooser(0, 2);
    EXPECT_EQ(TrayMenu().Track(QPoint(20, 20)), 2u);
}
