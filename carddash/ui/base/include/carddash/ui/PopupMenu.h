// Popup menus as the dashboard builds them: items by command number whose
// texts and states are changed or removed before the menu is tracked at a
// point; tracking answers the chosen command. "&" marks the mnemonic.
#pragma once

#include <QPoint>

#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace carddash::ui {

struct MenuItem {
    unsigned command = 0; // 0: a separator
    std::string text;     // ANSI code page
    bool greyed = false;
    bool checked = false;
};

class CPopupMenu {
public:
    CPopupMenu &Append(unsigned command, const std::string &text);
    CPopupMenu &AppendSeparator();
    // False when no item has the command.
    bool SetText(unsigned command, const std::string &text);
    bool Enable(unsigned command, bool enable);
    bool Check(unsigned command, bool check);
    bool Remove(unsigned command);
    const MenuItem *Find(unsigned command) const;
    // The items as shown: separators at the start, at the end and next to
    // each other (left by removed items) are dropped, as the system shows
    // them.
    std::vector<MenuItem> VisibleItems() const;

    // The Qt menu of the visible items (each action's data is its command).
    std::unique_ptr<QMenu> BuildMenu(QWidget *parent = nullptr) const;
    // Shows the menu at a global point and answers the chosen command, 0
    // when the menu was dismissed. A menu that the application's
    // deactivation closes is shown again once when that deactivation was due
    // before the menu opened (a window of ours hidden a moment before).
    unsigned Track(const QPoint &globalPos, QWidget *parent = nullptr) const;

private:
    std::vector<MenuItem> m_items;
};

} // namespace carddash::ui
