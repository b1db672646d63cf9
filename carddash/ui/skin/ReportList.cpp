#include "carddash/ui/ReportList.h"

#include "carddash/ui/QtText.h"

#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPointer>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <map>
#include <numeric>
#include <typeinfo>
#include <vector>

namespace carddash::ui {
namespace {

// The narrowest a last column gets when the others take the width.
constexpr int kLastColumnMinimum = 48;
// Rows looked at for the fonts and icons a column shows (every row's own
// texts are measured by the view itself).
constexpr int kRowsLookedAt = 256;

// What must show whole in a column of each kind: a name of ten letters (or
// the six Chinese characters a card's name holds), 15 digits, a date and time.
QStringList Samples(ColumnShows shows)
{
    switch (shows) {
    case ColumnShows::Name:
        return {QStringLiteral("Alice Wong"), QStringLiteral("欧阳明月清风")};
    case ColumnShows::Number:
        return {QStringLiteral("139000000001234")};
    case ColumnShows::DateTime:
        return {QStringLiteral("2008-12-28 23:58:58")};
    default:
        return {};
    }
}

// The widths users gave columns in this run, by the list's place (the type
// of the window or panel holding it and the list's number): a list made
// again (a dialog opened again) keeps them. Window thread only.
std::map<QString, std::map<int, int>> &UserWidths()
{
    static std::map<QString, std::map<int, int>> widths;
    return widths;
}

// The width of a cell that shows text whole in font, as the view's style
// sizes a cell (its delegate's own measure): the text's margins and, with an
// icon, the icon beside it. Without the grid line.
int CellWidth(const QTableView &view, const QFont &font, const QString &text, bool icon)
{
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.font = font;
    option.fontMetrics = QFontMetrics(font);
    option.features = QStyleOptionViewItem::HasDisplay;
    if (icon) {
        option.features |= QStyleOptionViewItem::HasDecoration;
        const int small = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
        option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(small, small);
        option.decorationPosition = QStyleOptionViewItem::Left;
    }
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.text = text;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}

// Fits the columns of one view; lives as the view's child.
class CColumnFitter : public QObject {
public:
    CColumnFitter(QTableView *view, std::vector<TColumnFit> fits)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_header(view->horizontalHeader()),
          m_headerViewport(view->horizontalHeader()->viewport()), m_fits(std::move(fits))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { Fit(); });
        view->installEventFilter(this);
        m_viewport->installEventFilter(this);
        m_headerViewport->installEventFilter(this);
        view->setTextElideMode(Qt::ElideRight);
        connect(m_header, &QHeaderView::sectionResized, this,
                [this](int column, int, int size) { OnSectionResized(column, size); });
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
        const int count = model->columnCount();
        if (count == 0) return;
        const int available = m_view->viewport()->width();
        const std::map<int, int> &given = UserWidths()[Place()];
        const int grid = m_view->showGrid() ? 1 : 0;
        std::vector<int> wanted(count), least(count);
        std::vector<bool> free(count, false), fixed(count, false);
        for (int c = 0; c < count; ++c) {
            if (auto user = given.find(c); user != given.end()) {
                least[c] = wanted[c] = user->second;
                fixed[c] = true;
                continue;
            }
            const TColumnFit fit = c < static_cast<int>(m_fits.size()) ? m_fits[c] : TColumnFit{0};
            free[c] = fit.shows == ColumnShows::Free;
            // Public on the item view (QTableView narrows it).
            const int content = static_cast<QAbstractItemView *>(m_view)->sizeHintForColumn(c);
            // The texts a column shows whole are its rows' up to the size
            // of its kind's sample (a longer name gives way).
            const int whole = std::min(content, SampleWidth(c, fit.shows) + grid);
            least[c] = std::max({fit.width, m_header->sectionSizeHint(c), whole});
            if (c == count - 1) least[c] = std::max(least[c], kLastColumnMinimum);
            wanted[c] = free[c] ? least[c] : std::max(least[c], content);
        }
        // Too wide: the free texts give way first, then the others, the
        // widest first, none below its least width.
        int excess = std::accumulate(wanted.begin(), wanted.end(), 0) - available;
        for (bool kind : {true, false})
            excess = GiveWay(wanted, least, excess, [&](int c) { return !fixed[c] && free[c] == kind; });
        // The last column takes what is left; its own width is the least it
        // keeps (the header stretches it no narrower than the width last set).
        m_fitting = true;
        for (int c = 0; c < count; ++c)
            m_view->setColumnWidth(c, wanted[c]);
        m_fitting = false;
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
        // The viewports are compared as they were taken: while the view is
        // being destroyed its events still come here, and it is no scroll
        // area then.
        if (watched == m_viewport && event->type() == QEvent::ToolTip)
            return ShowElidedText(static_cast<QHelpEvent *>(event));
        // A fit that is due is done before the rows are painted.
        if (watched == m_viewport && event->type() == QEvent::Paint && m_timer.isActive()) {
            m_timer.stop();
            Fit();
        }
        // The user's hand on the heading: the first column it resizes is the
        // one dragged (or fitted by a double click on its edge); the last
        // column stretching along is not the user's.
        if (watched == m_headerViewport) {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
                m_headerPressed = true;
                m_dragged = -1;
            } else if (event->type() == QEvent::MouseButtonRelease) {
                m_headerPressed = false;
                m_timer.start();
            }
        }
        return false;
    }

private:
    void OnSectionResized(int column, int size)
    {
        if (m_fitting || !m_headerPressed) return;
        if (m_dragged < 0) m_dragged = column;
        if (column == m_dragged) UserWidths()[Place()][column] = size;
    }

    // The list's place: the type of what holds it and its number.
    QString Place() const
    {
        const QWidget *holder = m_view->parentWidget();
        const QString type = holder ? QString::fromLatin1(typeid(*holder).name()) : QString();
        return type + QLatin1Char('/') + m_view->objectName();
    }

    // The least width of what a column of this kind shows whole, in the
    // fonts its rows use, beside the icon when its rows have one.
    int SampleWidth(int column, ColumnShows shows) const
    {
        const QStringList samples = Samples(shows);
        if (samples.isEmpty()) return 0;
        std::vector<QFont> fonts{m_view->font()};
        bool icon = false;
        const QAbstractItemModel *model = m_view->model();
        const int rows = std::min(model->rowCount(), kRowsLookedAt);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, column);
            icon = icon || index.data(Qt::DecorationRole).isValid();
            if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>()) {
                const QFont font = own.value<QFont>();
                if (std::find(fonts.begin(), fonts.end(), font) == fonts.end()) fonts.push_back(font);
            }
        }
        int width = 0;
        for (const QFont &font : fonts)
            for (const QString &sample : samples)
                width = std::max(width, CellWidth(*m_view, font, sample, icon));
        return width;
    }

    // The whole text of an elided cell as its tool tip.
    bool ShowElidedText(QHelpEvent *help)
    {
        const QModelIndex index = m_view->indexAt(help->pos());
        if (!index.isValid() || index.data(Qt::ToolTipRole).isValid()) return false;
        const QString text = index.data(Qt::DisplayRole).toString();
        const QRect cell = m_view->visualRect(index);
        QFont font = m_view->font();
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>()) font = own.value<QFont>();
        if (text.isEmpty() ||
            CellWidth(*m_view, font, text, index.data(Qt::DecorationRole).isValid()) <= cell.width()) {
            QToolTip::hideText();
            help->ignore();
            return true;
        }
        QToolTip::showText(help->globalPos(), text, m_view->viewport(), cell);
        return true;
    }

    QTableView *m_view;
    QWidget *m_viewport;       // the view's, which it keeps
    QHeaderView *m_header;     // the view's horizontal heading
    QWidget *m_headerViewport; // the heading's, which it keeps
    std::vector<TColumnFit> m_fits;
    QPointer<QAbstractItemModel> m_model;
    QTimer m_timer;
    bool m_fitting = false;       // the widths being set are the fitter's own
    bool m_headerPressed = false; // a mouse button is down on the heading
    int m_dragged = -1;           // the column the user resizes, while pressed
};

} // namespace

void KeepColumnsFitted(QTableView *view, std::vector<TColumnFit> columns)
{
    static const char *const kFitted = "carddashColumnsFitted";
    if (!view || view->property(kFitted).toBool()) return;
    view->setProperty(kFitted, true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    new CColumnFitter(view, std::move(columns));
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
    std::vector<TColumnFit> fits;
    for (const TListColumn &column : columns) {
        fits.push_back({column.width, column.shows});
        auto *header = new QTableWidgetItem(column.text != 0 ? Text(column.text) : QString());
        header->setTextAlignment((column.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        list->setHorizontalHeaderItem(n, header);
        list->setColumnWidth(n, column.width);
        ++n;
    }
    KeepColumnsFitted(list, std::move(fits));
    return list;
}

} // namespace carddash::ui
