// Popup menus by command number over QMenu.
#include "carddash/ui/PopupMenu.h"

#include "carddash/ui/QtText.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QWindow>

#include <algorithm>

namespace carddash::ui {

CPopupMenu &CPopupMenu::Append(unsigned command, const std::string &text)
{
    m_items.push_back(MenuItem{command, text});
    return *this;
}

CPopupMenu &CPopupMenu::AppendSeparator()
{
    m_items.push_back(MenuItem{});
    return *this;
}

bool CPopupMenu::SetText(unsigned command, const std::string &text)
{
    for (MenuItem &item : m_items)
        if (item.command == command && command != 0) {
            item.text = text;
            return true;
        }
    return false;
}

bool CPopupMenu::Enable(unsigned command, bool enable)
{
    for (MenuItem &item : m_items)
        if (item.command == command && command != 0) {
            item.greyed = !enable;
            return true;
        }
    return false;
}

bool CPopupMenu::Check(unsigned command, bool check)
{
    for (MenuItem &item : m_items)
        if (item.command == command && command != 0) {
            item.checked = check;
            return true;
        }
    return false;
}

bool CPopupMenu::Remove(unsigned command)
{
    auto found = std::find_if(m_items.begin(), m_items.end(),
                              [&](const MenuItem &item) { return item.command == command && command != 0; });
    if (found == m_items.end()) return false;
    m_items.erase(found);
    return true;
}

const MenuItem *CPopupMenu::Find(unsigned command) const
{
    for (const MenuItem &item : m_items)
        if (item.command == command && command != 0) return &item;
    return nullptr;
}

std::vector<MenuItem> CPopupMenu::VisibleItems() const
{
    std::vector<MenuItem> shown;
    for (const MenuItem &item : m_items) {
        if (item.command == 0 && (shown.empty() || shown.back().command == 0)) continue;
        shown.push_back(item);
    }
    if (!shown.empty() && shown.back().command == 0) shown.pop_back();
    return shown;
}

std::unique_ptr<QMenu> CPopupMenu::BuildMenu(QWidget *parent) const
{
    auto menu = std::make_unique<QMenu>(parent);
    for (const MenuItem &item : VisibleItems()) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(FromAnsi(item.text));
        action->setData(item.command);
        action->setEnabled(!item.greyed);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
    }
    return menu;
}

namespace {

// Whether the application is still active only because the window system
// has not yet told it otherwise: its focus window is hidden (a window of
// ours sent to the tray a moment ago). On X11 Qt deactivates the
// application only a moment after the window lost the focus.
bool DeactivationDue()
{
    const QWindow *focus = QGuiApplication::focusWindow();
    return QGuiApplication::applicationState() == Qt::ApplicationActive && (!focus || !focus->isVisible());
}

// Notes the application's deactivation while it watches.
class CDeactivationWatch : public QObject {
public:
    CDeactivationWatch() { qApp->installEventFilter(this); }
    ~CDeactivationWatch() override { qApp->removeEventFilter(this); }
    bool Seen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == qApp && event->type() == QEvent::ApplicationDeactivate) m_seen = true;
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

unsigned CPopupMenu::Track(const QPoint &globalPos, QWidget *parent) const
{
    // Qt closes every popup menu when the application is deactivated. A
    // deactivation that was due before the menu opened (the tray icon's menu
    // right after the window went to the tray) would take the menu away
    // before the user saw it: the menu comes back once; a later one (the
    // user went to another program) ends it.
    bool showAgain = DeactivationDue();
    while (true) {
        std::unique_ptr<QMenu> menu = BuildMenu(parent);
        CDeactivationWatch watch;
        QAction *chosen = menu->exec(globalPos);
        if (chosen) return chosen->data().toUInt();
        if (!showAgain || !watch.Seen()) return 0;
        showAgain = false;
    }
}

} // namespace carddash::ui
