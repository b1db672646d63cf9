// The lists of rows: columns fitted to their headings and texts, the widest
// giving way (elided, whole in the tool tip) so that no horizontal scroll
// bar is needed, empty or full.
#include "SkinFixture.h"

#include "carddash/ui/ReportList.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolTip>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

class ReportListTest : public SkinFixture {};

int ColumnsWidth(const QTableWidget &list)
{
    int width = 0;
    for (int c = 0; c < list.columnCount(); ++c)
        width += list.columnWidth(c);
    return width;
}

} // namespace

TEST_F(ReportListTest, ColumnsFitTheirTextsAndTheListWithoutAHorizontalScrollBar)
{
    CDialogBase dialog;
    dialog.resize(360, 220);
    // Headings of no text number: the list's own.
    // The name gives way first (and the last column, as always).
    QTableWidget *list = AddReportList(dialog, 1000, {{0, 40, false, true}, {0, 40}, {0, 40}, {0, 40}});
    list->setHorizontalHeaderLabels({"Name", "Phone number", "Date", "Content"});
    list->setGeometry(0, 0, 340, 200);
    dialog.show();
    ASSERT_TRUE(WaitUntil([&] { return list->columnWidth(1) >= list->horizontalHeader()->sectionSizeHint(1); }));
    // Empty: every heading whole, nothing to scroll.
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << c;
    EXPECT_LE(ColumnsWidth(*list), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

    // Rows wider than the list: the widest column gives way, the others
    // keep their texts whole.
    const QString longName = QStringLiteral("A very long name of a contact who has many names indeed");
    list->setRowCount(2);
    const QStringList rows[] = {{longName, "13900000001", "2026-12-13 15:22:01", "Hello"},
                                {"<Unknown>", "13700000002", "2026-12-13 15:22:02", "World"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 4; ++c)
            list->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    QApplication::processEvents();
    QApplication::processEvents();
    const QFontMetrics metrics(list->font());
    EXPECT_GE(list->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("13900000001")));
    EXPECT_GE(list->columnWidth(2), metrics.horizontalAdvance(QStringLiteral("2026-12-13 15:22:01")));
    EXPECT_LT(list->columnWidth(0), metrics.horizontalAdvance(longName));
    EXPECT_LE(ColumnsWidth(*list), list->viewport()->width());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    SaveShot(dialog, QStringLiteral("report-list-fitted"));

    // The elided name is shown whole as the tool tip; a whole one is not.
    const QRect elided = list->visualRect(list->model()->index(0, 0));
    QHelpEvent onElided(QEvent::ToolTip, elided.center(), list->viewport()->mapToGlobal(elided.center()));
    QApplication::sendEvent(list->viewport(), &onElided);
    EXPECT_EQ(QToolTip::text(), longName);
    const QRect whole = list->visualRect(list->model()->index(1, 1));
    QHelpEvent onWhole(QEvent::ToolTip, whole.center(), list->viewport()->mapToGlobal(whole.center()));
    QApplication::sendEvent(list->viewport(), &onWhole);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("13700000002"));
}
