#include "carddash/ui/ReportList.h"

#include "carddash/ui/QtText.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <numeric>
#include <vector>

namespace carddash::ui {
namespace {

// The narrowest a last column gets when the others take the width.
constexpr int kLastColumnMinimum = 48;

// Fits the columns of one view; lives as the view's child.
class CColumnFitter : public QObject {
public:
    CColumnFitter(QTableView *view, std::vector<int> yielding)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_yielding(std::move(yielding))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { Fit(); });
        view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        view->setTextElideMode(Qt::ElideRight);
        Watch(view->model());
    }

    void Watch(QAbstractItemModel *model)
    {
        if (!model || model == m_model) return;
        m_model = model;
        connect(model, &QAbstractItemModel::modelReset, &m_timer, qOverload<>(&QTimer::start));
        connect(model, &QAbstractItemModel::layoutChanged, &m_timer, qOverload<>(&QTimer::start));
        connect(model, &QAbstractItemModel::rowsInserted, &m_timer, qOverload<>(&QTimer::start));
        connect(model, &QAbstractItemModel::rowsRemoved, &m_timer, qOverload<>(&QTimer::start));
        connect(model, &QAbstractItemModel::dataChanged, &m_timer, qOverload<>(&QTimer::start));
        connect(model, &QAbstractItemModel::headerDataChanged, &m_timer, qOverload<>(&QTimer::start));
        m_timer.start();
    }

    void Fit()
    {
        QAbstractItemModel *model = m_view->model();
        if (!model) return;
        Watch(model);
        QHeaderView *header = m_view->horizontalHeader();
        const int count = model->columnCount();
        if (count == 0) return;
        const int available = m_view->viewport()->width();
        std::vector<int> wanted(count), least(count);
        for (int c = 0; c < count; ++c) {
            least[c] = header->sectionSizeHint(c);
            // Public on the item view (QTableView narrows it).
            wanted[c] = std::max(least[c], static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(c));
        }
        least[count - 1] = std::max(least[count - 1], kLastColumnMinimum);
        wanted[count - 1] = std::max(wanted[count - 1], least[count - 1]);
        // Columns give way down to their headings: the yielding ones first,
        // then the others, the widest of each kind first.
        int excess = std::accumulate(wanted.begin(), wanted.end(), 0) - available;
        std::vector<bool> yields(count, false);
        yields[count - 1] = true;
        for (int c : m_yielding)
            if (c >= 0 && c < count) yields[c] = true;
        for (bool kind : {true, false})
            excess = GiveWay(wanted, least, excess, [&](int c) { return yields[c] == kind; });
        // The last column takes what is left; its own width is the least it
        // keeps (the header stretches it no narrower than the width last set).
        for (int c = 0; c < count; ++c)
            m_view->setColumnWidth(c, wanted[c]);
        // The scroll bars follow the new widths now, not at the view's next
        // turn of the event loop.
        QMetaObject::invokeMethod(m_view, "updateGeometries");
    }

    // Narrows the chosen columns by excess pixels in all, widest first,
    // none below its least width; returns what is still too much.
    template <class Chosen>
    static int GiveWay(std::vector<int> &wanted, const std::vector<int> &least, int excess, Chosen chosen)
    {
        const int count = static_cast<int>(wanted.size());
        while (excess > 0) {
            int widest = -1;
            for (int c = 0; c < count; ++c)
                if (chosen(c) && wanted[c] > least[c] && (widest < 0 || wanted[c] > wanted[widest])) widest = c;
            if (widest < 0) break;
            int second = 0;
            for (int c = 0; c < count; ++c)
                if (c != widest && chosen(c) && wanted[c] > least[c]) second = std::max(second, wanted[c]);
            const int give = std::min({excess, wanted[widest] - least[widest], std::max(1, wanted[widest] - second)});
            wanted[widest] -= give;
            excess -= give;
        }
        return excess;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_view &&
            (event->type() == QEvent::Resize || event->type() == QEvent::FontChange || event->type() == QEvent::Show))
            m_timer.start();
        // The viewport is compared as it was taken: while the view is being
        // destroyed its events still come here, and it is no scroll area then.
        if (watched == m_viewport && event->type() == QEvent::ToolTip)
            return ShowElidedText(static_cast<QHelpEvent *>(event));
        // A fit that is due is done before the rows are painted.
        if (watched == m_viewport && event->type() == QEvent::Paint && m_timer.isActive()) {
            m_timer.stop();
            Fit();
        }
        return false;
    }

private:
    // The whole text of an elided cell as its tool tip.
    bool ShowElidedText(QHelpEvent *help)
    {
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = m_view->visualRect(index);
        int room = cell.width() - 8;
        if (index.data(Qt::DecorationRole).isValid()) room -= m_view->iconSize().width() + 4;
        QFont font = m_view->font();
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>()) font = own.value<QFont>();
        if (text.isEmpty() || QFontMetrics(font).horizontalAdvance(text) <= room) {
            QToolTip::hideText();
            help->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

    QTableView *m_view;
    QWidget *m_viewport; // the view's, which it keeps
    std::vector<int> m_yielding; // columns that give way first
    QPointer<QAbstractItemModel> m_model;
    QTimer m_timer;
};

} // namespace

void KeepColumnsFitted(QTableView *view, const std::vector<int> &yielding)
{
    static const char *const kFitted = "carddashColumnsFitted";
    if (!view || view->property(kFitted).toBool()) return;
    view->setProperty(kFitted, true);
    new CColumnFitter(view, yielding);
}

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
    std::vector<int> yielding;
    for (const TListColumn &column : columns) {
        if (column.yields) yielding.push_back(n);
        auto *header = new QTableWidgetItem(column.text != 0 ? Text(column.text) : QString());
        header->setTextAlignment((column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(n, header);
        list->setColumnWidth(n, column.width);
        ++n;
    }
    KeepColumnsFitted(list, yielding);
    return list;
}

} // namespace carddash::ui
