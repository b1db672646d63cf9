// Popup menus by command: texts, grey items, removal and the separators
// that removal leaves, and the tray tip's length.
#include "carddash/ui/PopupMenu.h"
#include "carddash/ui/TrayIcon.h"

#include <gtest/gtest.h>

using namespace carddash::ui;

namespace {

// The commands of the items the menu shows, in order. A separator counts as 0, as the expected
// {32780, 0, 32774} below shows.
std::vector<unsigned> Commands(const CPopupMenu &menu)
{
    std::vector<unsigned> commands;
    for (const MenuItem &item : menu.VisibleItems())
        commands.push_back(item.command);
    return commands;
}

} // namespace

// Remove and SetText return false for a command the menu lacks, as the second Remove of 32779
// shows.
TEST(PopupMenuTest, ItemsChangeByCommandAndRemovedItemsLeaveNoStraySeparators)
{
    CPopupMenu menu;
    menu.Append(32780, "Settings...")
        .AppendSeparator()
        .Append(32778, "Call forwarding")
        .Append(32779, "Call waiting")
        .AppendSeparator()
        .Append(32774, "Lock code...");
    EXPECT_TRUE(menu.SetText(32774, "Unlock code..."));
    EXPECT_TRUE(menu.Enable(32780, false));
    EXPECT_TRUE(menu.Remove(32778));
    EXPECT_TRUE(menu.Remove(32779));
    EXPECT_FALSE(menu.Remove(32779));
    EXPECT_FALSE(menu.SetText(1, "none"));

    // Removing 32778 and 32779 leaves the two separators side by side, and only one of them is
    // shown.
    EXPECT_EQ(Commands(menu), (std::vector<unsigned>{32780, 0, 32774}));
    EXPECT_EQ(menu.Find(32774)->text, "Unlock code...");
    EXPECT_TRUE(menu.Find(32780)->greyed);

    CPopupMenu edges;
    // Leading, trailing and repeated separators are all hidden, so only item 1 remains.
    edges.AppendSeparator().Append(1, "a").AppendSeparator().AppendSeparator();
    EXPECT_EQ(Commands(edges), (std::vector<unsigned>{1}));
}

TEST(TrayIconTest, TipIsCutTo127CharactersAndClicksBecomeMouseMessages)
{
    // Each 中 is one UTF-16 unit, so the cut gives 127 units.
    EXPECT_EQ(TrayTip(QString(200, QChar(u'中'))).size(), 127);
    EXPECT_EQ(TrayTip(QStringLiteral("Orlinq")), QStringLiteral("Orlinq"));
    // A character outside the basic plane is not split.
    QString tip = QString(126, QChar(u'a')) + QString::fromUtf8("\xF0\x9F\x93\xB6") + QStringLiteral("b");
    // The tip is 126 'a', a two-unit surrogate pair and 'b', 129 units in all. A cut at 127 would
    // split the pair, so the cut falls back to 126.
    EXPECT_EQ(TrayTip(tip).size(), 126);

    // Activation reasons become the mouse notifications that the callback message carries in its
    // lParam.
    EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Trigger), WM_LBUTTONDOWN);
    EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::DoubleClick), WM_LBUTTONDBLCLK);
    EXPECT_EQ(TrayMouseMessage(QSystemTrayIcon::Context), WM_RBUTTONDOWN);
}
