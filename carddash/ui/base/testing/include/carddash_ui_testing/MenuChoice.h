// The window tests' hand on popup menus: the next menu that comes up, its
// items as shown, and a command chosen from it.
#pragma once

#include "carddash/ui/PopupMenu.h"
#include "carddash/ui/QtText.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <vector>

namespace carddash_ui_testing {

// Chooses the command from the next popup menu once it is up (closes it
// when the menu has no such command, or for command 0); its items as shown
// (text, greyed) go to seen.
inline void ChooseFromMenu(unsigned command, std::vector<carddash::ui::MenuItem> *seen)
{
    auto *watch = new QTimer;
    QObject::connect(watch, &QTimer::timeout, [watch, command, seen] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        watch->stop();
        watch->deleteLater();
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator()) continue;
            if (seen)
                seen->push_back(
                    {action->data().toUInt(), carddash::ui::ToAnsi(action->text()), !action->isEnabled(), false});
            if (command != 0 && action->data().toUInt() == command) chosen = action;
        }
        if (chosen) {
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            menu->close();
        }
    });
    watch->start(0);
}

// The item of a command among a menu's items, or null.
inline const carddash::ui::MenuItem *FindItem(const std::vector<carddash::ui::MenuItem> &items, unsigned command)
{
    for (const carddash::ui::MenuItem &item : items)
        if (item.command == command) return &item;
    return nullptr;
}

} // namespace carddash_ui_testing
