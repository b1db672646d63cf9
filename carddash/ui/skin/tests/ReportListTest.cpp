// The lists of rows: every column keeps its least width (the given one, its
// heading, and a whole name, number or date and time), the rest of the row
// goes to the last column, free text gives way first and what is still too
// wide scrolls; a column the user resizes keeps that width; a cut text is
// whole in its tool tip.
#include "SkinFixture.h"

#include "carddash/ui/ReportList.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolTip>

using namespace carddash::ui;
using namespace carddash_ui_testing;

namespace {

class ReportListTest : public SkinFixture {};

// The message list's columns with their given widths.
QTableWidget *MessageList(CDialogBase &dialog, int id, int width)
{
    QTableWidget *list = AddReportList(dialog, id,
                                       {{0, 70, ColumnShows::Name},
                                        {0, 80, ColumnShows::Number},
                                        {0, 80},
                                        {0, 70, ColumnShows::DateTime},
                                        {0, 55, ColumnShows::Free}});
    list->setHorizontalHeaderLabels({"Name", "Number", "Priority", "Date", "Content"});
    list->setGeometry(0, 0, width, 200);
    return list;
}

void Fill(QTableWidget &list, const std::vector<QStringList> &rows)
{
    list.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < list.rowCount(); ++r)
        for (int c = 0; c < list.columnCount(); ++c)
            list.setItem(r, c, new QTableWidgetItem(rows[static_cast<size_t>(r)][c]));
}

int ColumnsWidth(const QTableView &list)
{
    int width = 0;
    for (int c = 0; c < list.model()->columnCount(); ++c)
        width += list.columnWidth(c);
    return width;
}

// Qt's own measure of a column's widest cell (what "fit to contents" takes).
int WidestCell(QTableView &list, int column)
{
    return static_cast<QAbstractItemView &>(list).sizeHintForColumn(column);
}

void Settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

const std::vector<QStringList> kRows = {
    {"Alice Wong", "139000000001234", "Normal", "2008-05-06 09:05:03", "See you at the station at seven"},
    {QStringLiteral("欧阳明月清风"), "13700000002", "Urgent", "2026-12-13 15:22:02", "OK"},
};

} // namespace

TEST_F(ReportListTest, ANameANumberAndADateShowWholeAtTheirLeastWidthsAndTheRestScrolls)
{
    CDialogBase dialog;
    dialog.resize(360, 220);
    QTableWidget *list = MessageList(dialog, 1000, 336);
    dialog.show();
    Settle();
    // Empty: every column at least its given width and its heading.
    const int given[] = {70, 80, 80, 70, 55};
    for (int c = 0; c < 5; ++c) {
        EXPECT_GE(list->columnWidth(c), given[c]) << c;
        EXPECT_GE(list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c)) << c;
    }

    // A ten-letter name, a name of six Chinese characters (bold, as unread
    // rows are), 15 digits and a date and time show whole; the list is too
    // narrow for the row, so it scrolls rather than cut them.
    Fill(*list, kRows);
    QFont bold = list->font();
    bold.setBold(true);
    list->item(1, 0)->setFont(bold);
    list->item(0, 0)->setIcon(QIcon(QPixmap::fromImage(Face(Qt::blue, QSize(16, 16)))));
    Settle();
    for (int c : {0, 1, 3})
        EXPECT_GE(list->columnWidth(c), WidestCell(*list, c)) << c;
    EXPECT_GT(ColumnsWidth(*list), list->viewport()->width());
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible());
    // The free text gives way first, down to its least width.
    EXPECT_EQ(list->columnWidth(4), std::max(55, list->horizontalHeader()->sectionSizeHint(4)));
    SaveShot(dialog, QStringLiteral("report-list-narrow"));
}

TEST_F(ReportListTest, AWideListGivesTheRestOfTheRowToTheLastColumnAndCutsOnlyWhatIsLonger)
{
    CDialogBase dialog;
    dialog.resize(720, 220);
    QTableWidget *list = MessageList(dialog, 1000, 700);
    dialog.show();
    std::vector<QStringList> rows = kRows;
    const QString longName = QStringLiteral("A very long name of a contact who has many names indeed, and more");
    rows.push_back({longName, "10086", "Normal", "2026-12-13 15:22:03", "Hi"});
    Fill(*list, rows);
    Settle();
    for (int c : {1, 3})
        EXPECT_GE(list->columnWidth(c), WidestCell(*list, c)) << c;
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The last column reaches the list's right edge.
    EXPECT_EQ(list->columnViewportPosition(4) + list->columnWidth(4), list->viewport()->width());
    EXPECT_GT(list->columnWidth(4), 55);
    // The long name gives way, the short ones stay whole.
    EXPECT_LT(list->columnWidth(0), QFontMetrics(list->font()).horizontalAdvance(longName));
    SaveShot(dialog, QStringLiteral("report-list-wide"));

    // The cut name is shown whole as the tool tip; a whole number is not.
    const QRect elided = list->visualRect(list->model()->index(2, 0));
    QHelpEvent onElided(QEvent::ToolTip, elided.center(), list->viewport()->mapToGlobal(elided.center()));
    QApplication::sendEvent(list->viewport(), &onElided);
    EXPECT_EQ(QToolTip::text(), longName);
    const QRect whole = list->visualRect(list->model()->index(1, 1));
    QHelpEvent onWhole(QEvent::ToolTip, whole.center(), list->viewport()->mapToGlobal(whole.center()));
    QApplication::sendEvent(list->viewport(), &onWhole);
    EXPECT_FALSE(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("13700000002"));
}

TEST_F(ReportListTest, AColumnTheUserWidensKeepsItsWidthThroughChangesAndInTheNextListOfItsPlace)
{
    auto dialog = std::make_unique<CDialogBase>();
    dialog->resize(720, 220);
    QTableWidget *list = MessageList(*dialog, 1001, 700);
    dialog->show();
    Fill(*list, kRows);
    Settle();
    // The user drags the name column's right edge 60 pixels to the right.
    QWidget *heading = list->horizontalHeader()->viewport();
    const int before = list->columnWidth(0);
    const int lastBefore = list->columnWidth(4);
    const QPoint edge(list->columnViewportPosition(0) + before - 1, heading->height() / 2);
    QTest::mousePress(heading, Qt::LeftButton, {}, edge);
    QTest::mouseMove(heading, edge + QPoint(30, 0));
    QTest::mouseMove(heading, edge + QPoint(60, 0));
    QTest::mouseRelease(heading, Qt::LeftButton, {}, edge + QPoint(60, 0));
    Settle();
    const int widened = list->columnWidth(0);
    ASSERT_EQ(widened, before + 60);

    // Rows change, a row is clicked, the list is resized: the width stays,
    // and the last column still takes what is left.
    list->item(0, 0)->setText(QStringLiteral("Bob"));
    list->insertRow(0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 2)).center());
    list->resize(690, 200);
    Settle();
    EXPECT_EQ(list->columnWidth(0), widened);
    EXPECT_EQ(list->columnViewportPosition(4) + list->columnWidth(4), list->viewport()->width());
    EXPECT_LT(list->columnWidth(4), lastBefore);

    // The same list made again (its dialog opened again) starts with it.
    dialog.reset();
    CDialogBase again;
    again.resize(720, 220);
    QTableWidget *next = MessageList(again, 1001, 700);
    again.show();
    Settle();
    EXPECT_EQ(next->columnWidth(0), widened);
    // Another list is fitted as ever.
    QTableWidget *other = MessageList(again, 1002, 700);
    Settle();
    EXPECT_NE(other->columnWidth(0), widened);
    EXPECT_GE(other->columnWidth(0), 70);
}
