#include "carddash/ui/ReportList.h"

#include "carddash/ui/QtText.h"

#include <QHeaderView>
#include <QTableWidget>

namespace carddash::ui {

QTableWidget *AddReportList(CDialogBase &dialog, int id, std::initializer_list<TListColumn> columns)
{
    auto *list = new QTableWidget(&dialog);
    dialog.SetControlId(list, id);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->verticalHeader()->hide();
    list->horizontalHeader()->setHighlightSections(false);
    list->horizontalHeader()->setStretchLastSection(true);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    int n = 0;
    for (const TListColumn &column : columns) {
        auto *header = new QTableWidgetItem(column.text != 0 ? Text(column.text) : QString());
        header->setTextAlignment((column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(n, header);
        list->setColumnWidth(n, column.width);
        ++n;
    }
    return list;
}

} // namespace carddash::ui
