// The connection view's panels and the period dialog.
#include "carddash/ui/ConnectPanels.h"

#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ReportList.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>

namespace carddash::ui {
namespace {

// Text colours of the left panel: the first for the operator's name, the second for the connection
// text.
constexpr ColorRef kNameColour = RGB(0x1F, 0x4E, 0x9A);
constexpr ColorRef kTextColour = RGB(0x2B, 0x33, 0x3D);

// Replaces the list's cells with the given rows, one table row per entry. Cells past the list's
// column count are dropped, and a short row leaves its trailing cells empty.
void FillList(QTableWidget &list, const std::vector<TableRow> &rows)
{
    // clearContents drops the old items but keeps the row count, so setRowCount follows to match
    // rows.size(). An empty vector leaves zero rows.
    list.clearContents();
    list.setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        for (int c = 0; c < static_cast<int>(rows[r].size()) && c < list.columnCount(); ++c) {
            auto *item = new QTableWidgetItem(FromAnsi(rows[r][c]));
            // Each cell takes only the horizontal bits of its column header's alignment and is
            // always centred vertically, so a right-aligned header gives right-aligned cells.
            const Qt::Alignment align =
                Qt::Alignment(list.horizontalHeaderItem(c)->textAlignment()) & Qt::AlignHorizontal_Mask;
            item->setTextAlignment(align | Qt::AlignVCenter);
            // The table takes ownership of each new item.
            list.setItem(r, c, item);
        }
    }
}

} // namespace

// ---- CPanelBase

// ---- CDlgLeftPanelConnect

CDlgLeftPanelConnect::CDlgLeftPanelConnect(QWidget *parent, const std::string &networkName) : CPanelBase(parent)
{
    // The rectangles below are in dialog units of a 122 by 134 template; resizeEvent later
    // replaces them with pixel geometry.
    SetTemplateSize(122, 134);
    auto *name = AddControl<CColorStatic>(kIdcOperatorName, DluRect{4, 6, 114, 14});
    name->setAlignment(Qt::AlignCenter);
    QFont nameFont = DialogFont();
    // The name is bold and 3 points larger than the dialog font.
    nameFont.setPointSize(DialogFont().pointSize() + 3);
    nameFont.setBold(true);
    name->setFont(nameFont);
    name->SetTextColor(kNameColour);
    auto *text = AddControl<CColorStatic>(kIdcConnectionText, DluRect{8, 28, 106, 100});
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setWordWrap(true);
    text->SetTextColor(kTextColour);
    auto *traffic = AddControl<CColorStatic>(kIdcTrafficText, DluRect{8, 110, 106, 20});
    // All three labels share the panel's white background.
    for (CColorStatic *label : {name, text, traffic})
        label->SetBackColor(kPanelWhite);
    // The traffic label starts hidden, and no code in this file shows it.
    traffic->hide();
    // The operator's name, unless the network gave its own.
    m_operatorName = networkName.empty() ? kDefaultOperatorName : networkName;
    name->setText(FromAnsi(m_operatorName));
}

// An empty name is ignored, so the name already shown stays. Otherwise the name is both stored and
// put on the label.
void CDlgLeftPanelConnect::SetOperatorName(const std::string &name)
{
    if (name.empty()) return;
    m_operatorName = name;
    SetDlgItemText(kIdcOperatorName, name);
}

void CDlgLeftPanelConnect::SetConnectionText(const std::string &text)
{
    if (auto *label = Item<QLabel>(kIdcConnectionText)) label->setText(LabelText(text));
}

// Any other message returns false so that it goes on to other handlers. A null lParam is skipped,
// but the message still counts as handled.
bool CDlgLeftPanelConnect::OnMessage(unsigned message, uintptr_t, intptr_t lParam, intptr_t &)
{
    if (message != kMsgLeftPanelOperator) return false;
    // Sent with the text: it lives until the handler returns.
    if (const auto *text = reinterpret_cast<const std::string *>(lParam)) SetOperatorName(*text);
    return true;
}

void CDlgLeftPanelConnect::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    // Pixel layout from the current size. For example, at 244 by 268 the name gets (8, 12, 228,
    // 28), the text (14, 54, 220, 204) and the traffic line (14, 234, 220, 24).
    const int w = width(), h = height();
    if (QWidget *name = GetDlgItem(kIdcOperatorName)) name->setGeometry(8, 12, w - 16, 28);
    if (QWidget *text = GetDlgItem(kIdcConnectionText)) text->setGeometry(14, 54, w - 24, h - 64);
    if (QWidget *traffic = GetDlgItem(kIdcTrafficText)) traffic->setGeometry(14, h - 34, w - 24, 24);
    update();
}

// ---- CDlgRightPanelConnect

CDlgRightPanelConnect::CDlgRightPanelConnect(QWidget *parent, const std::string &model, std::function<void()> connect,
                                             std::function<void()> disconnect)
    : CPanelBase(parent), m_connect(std::move(connect)), m_disconnect(std::move(disconnect))
{
    // Both layouts of this panel use a 202 by 168 template.
    SetTemplateSize(202, 168);
    // A zero-sized, hidden label that only holds its id.
    AddControl<QLabel>(kIdcConnectStatic, DluRect{0, 0, 0, 0})->hide();
    // The skin buttons are created directly rather than through AddControl, so SetControlId gives
    // them the ids that GetDlgItem, ShowItem and OnCommand look up.
    auto *connectButton = new CxSkinButton(this);
    SetControlId(connectButton, kIdcConnectButton);
    auto *disconnectButton = new CxSkinButton(this);
    SetControlId(disconnectButton, kIdcDisconnectButton);
    connectButton->SetSkinBitmaps(kBmpConnectUp, kBmpConnectDown, 0, 0, kDrawOwnSize, 0);
    disconnectButton->SetSkinBitmaps(kBmpDisconnectUp, kBmpDisconnectDown, 0, 0, kDrawOwnSize, 0);

    // The logo number is kept as well as the loaded picture.
    m_logoNumber = LogoFor(model);
    m_logo.LoadSkinBitmap(m_logoNumber);

    // The panel starts in the disconnected look. SetPhase later swaps which button is shown.
    disconnectButton->hide();
    // A heavy 14-point face of the dialog font on both buttons.
    QFont heavy = DialogFont();
    heavy.setPointSize(14);
    heavy.setWeight(QFont::Black);
    for (CxSkinButton *button : {connectButton, disconnectButton}) {
        button->setFont(heavy);
        button->SetTextColor(RGB(255, 255, 255));
    }
    connectButton->setText(Text(kTextConnect));
    disconnectButton->setText(Text(kTextDisconnect));
    PlaceButtons();
}

// Exact, case-sensitive model match. Any other model, including an empty one, gets the generic
// logo.
int CDlgRightPanelConnect::LogoFor(const std::string &model)
{
    if (model == "KT660") return kBmpLogoKT660;
    if (model == "KT660+") return kBmpLogoKT660Plus;
    if (model == "KV218+") return kBmpLogoKV218Plus;
    if (model == "KV216+") return kBmpLogoKV216Plus;
    return kBmpLogo;
}

void CDlgRightPanelConnect::PlaceButtons()
{
    // Both sized as the Disconnect picture, centred, 10 pixels above the bottom.
    CMyBitmap size;
    size.LoadSkinBitmap(kBmpDisconnectUp);
    // If the picture fails to load, a 150 by 40 button is used. For example, in a 400 by 300 panel
    // a 150 by 40 picture gives the rectangle (125, 250, 150, 40).
    const QSize button = size.IsNull() ? QSize(150, 40) : size.Size();
    const QRect place((width() - button.width()) / 2, height() - 10 - button.height(), button.width(), button.height());
    // Both buttons share one rectangle, and SetPhase shows at most one of them.
    for (int id : {kIdcConnectButton, kIdcDisconnectButton})
        if (QWidget *control = GetDlgItem(id)) control->setGeometry(place);
    // paintEvent draws the logo in the space above this rectangle.
    m_buttonArea = place;
}

// Connect shows only when disconnected and Disconnect only when connected; any other phase value
// hides both.
void CDlgRightPanelConnect::SetPhase(int phase)
{
    m_phase = phase;
    ShowItem(kIdcConnectButton, phase == kPhaseDisconnected);
    ShowItem(kIdcDisconnectButton, phase == kPhaseConnected);
}

bool CDlgRightPanelConnect::OnMessage(unsigned message, uintptr_t wParam, intptr_t, intptr_t &)
{
    if (message != kMsgConnectPhase) return false;
    // The phase arrives in wParam.
    SetPhase(static_cast<int>(wParam));
    return true;
}

void CDlgRightPanelConnect::OnCommand(int id)
{
    // An empty callback is skipped, so a button with no action does nothing.
    if (id == kIdcConnectButton && m_connect) m_connect();
    if (id == kIdcDisconnectButton && m_disconnect) m_disconnect();
}

void CDlgRightPanelConnect::paintEvent(QPaintEvent *event)
{
    CPanelBase::paintEvent(event);
    // With no logo loaded, only the base painting is done.
    if (m_logo.IsNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The logo is stretched over the full width, down to the top of the buttons; with a 250-pixel
    // top it fills 400 by 250. std::max keeps the height from going negative.
    painter.drawImage(QRect(0, 0, width(), std::max(0, m_buttonArea.top())), m_logo.Image());
}

void CDlgRightPanelConnect::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    // The buttons are recentred for the new size before repainting.
    PlaceButtons();
    update();
}

// ---- CDlgRightPanelConnectRecords

CDlgRightPanelConnectRecords::CDlgRightPanelConnectRecords(QWidget *parent, CConnectionRecordList &records,
                                                           IMessagePrompt &prompt, IDeleteConfirmation &confirmation)
    : CPanelBase(parent), m_model(records), m_prompt(prompt), m_confirmation(confirmation)
{
    SetTemplateSize(202, 168);
    // The entries' order must match RecordsView's values, because the activated index is cast
    // straight to that type.
    auto *views = AddControl<QComboBox>(kIdcRecordsView, DluRect{4, 4, 90, 12});
    views->addItem(Text(kTextRecordsView));
    views->addItem(Text(kTextMonthlyView));
    views->addItem(Text(kTextPeriodView));
    views->setCurrentIndex(0);
    QObject::connect(views, &QComboBox::activated, this,
                     [this](int index) { ChooseView(static_cast<RecordsView>(index)); });

    // Three lists sit in the same place and only one is visible at a time. Selection changes in
    // the records list re-evaluate the buttons.
    QTableWidget *list = AddReportList(*this, kIdcRecordsList,
                                  {{kTextColumnDate, 80},
                                   {kTextColumnTime, 80},
                                   {kTextColumnDuration, 70},
                                   {kTextColumnTraffic, 70, ColumnShows::Words, true}});
    QObject::connect(list, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    AddReportList(*this, kIdcMonthlyList,
             {{kTextColumnDate, 120}, {kTextColumnDuration, 80}, {kTextColumnTraffic, 70, ColumnShows::Words, true}})
        ->hide();
    AddReportList(*this, kIdcPeriodList,
             {{kTextStartTime, 80},
              {kTextEndTime, 80},
              {kTextColumnTime, 70},
              {kTextColumnTraffic, 70, ColumnShows::Words, true}})
        ->hide();
    AddControl<CMyButton>(kIdcDeleteRecords, DluRect{96, 150, 48, 14})->setText(Text(kTextDelete));
    AddControl<CMyButton>(kIdcClearRecords, DluRect{150, 150, 48, 14})->setText(Text(kTextClear));
    ApplyDialogFont(this);
    // The destructor unregisters through m_model.Records(), so that must be this same list.
    records.AddObserver(this);
    // Fills the records and monthly lists at once. The period list stays empty until a period is
    // chosen.
    Refresh();
}

CDlgRightPanelConnectRecords::~CDlgRightPanelConnectRecords()
{
    // Unregistering stops the list from calling back into a destroyed panel.
    m_model.Records().RemoveObserver(this);
}

QTableWidget *CDlgRightPanelConnectRecords::List(int id) const
{
    return Item<QTableWidget>(id);
}

void CDlgRightPanelConnectRecords::OnRecordAdded(int, const TConnectionRecord &)
{
    // On the adding thread, under the list's lock: only post.
    PostMessage(kMsgRecordsChanged);
}

bool CDlgRightPanelConnectRecords::OnMessage(unsigned message, uintptr_t, intptr_t, intptr_t &)
{
    if (message != kMsgRecordsChanged) return false;
    // Runs on the window's thread, after OnRecordAdded posted.
    Refresh();
    return true;
}

void CDlgRightPanelConnectRecords::Refresh()
{
    // The period list is not refreshed here. It changes only when a period is chosen again.
    FillRecords();
    FillMonths();
}

void CDlgRightPanelConnectRecords::FillRecords()
{
    FillList(*List(kIdcRecordsList), m_model.RecordRows());
    // The button states depend on the rows just filled.
    UpdateButtons();
}

void CDlgRightPanelConnectRecords::FillMonths()
{
    FillList(*List(kIdcMonthlyList), m_model.MonthRows());
}

void CDlgRightPanelConnectRecords::UpdateButtons()
{
    QTableWidget *list = List(kIdcRecordsList);
    const int selected = static_cast<int>(list->selectionModel()->selectedRows().size());
    // Whether Delete and Clear are allowed is decided by the model, from the selected-row count
    // and the total row count.
    EnableItem(kIdcDeleteRecords, CRecordsPanelModel::CanDelete(selected));
    EnableItem(kIdcClearRecords, CRecordsPanelModel::CanClear(list->rowCount()));
}

void CDlgRightPanelConnectRecords::ShowView(RecordsView view)
{
    m_view = view;
    // Each pair gives a control id and whether that view shows it.
    for (const auto &[id, shown] : CRecordsPanelModel::ViewControls(view))
        ShowItem(id, shown);
    // Sets the combo box back to the view, which is how a cancelled period choice returns it to
    // the previous entry.
    if (auto *views = Item<QComboBox>(kIdcRecordsView)) views->setCurrentIndex(static_cast<int>(view));
}

void CDlgRightPanelConnectRecords::ChooseView(RecordsView view)
{
    // The records and monthly views switch at once, with no question asked.
    if (view != RecordsView::Period) return ShowView(view);
    CalendarDay first, last;
    if (!AskPeriod(first, last)) {
        // Cancelled: the list shown stays, and so does the choice.
        ShowView(m_view);
        return;
    }
    // The period list holds a single row: the model's summary for first through last.
    FillList(*List(kIdcPeriodList), {m_model.PeriodRow(first, last)});
    ShowView(RecordsView::Period);
}

bool CDlgRightPanelConnectRecords::AskPeriod(CalendarDay &first, CalendarDay &last)
{
    // When askPeriod is set, it answers in place of the dialog.
    if (askPeriod) return askPeriod(first, last);
    CDlgStatTime dialog(window(), carddash::GetText(kTextPeriodView));
    // Any result other than IDC_OK counts as a cancel and leaves first and last untouched.
    if (dialog.DoModal() != IDC_OK) return false;
    first = dialog.First();
    last = dialog.Last();
    return true;
}

void CDlgRightPanelConnectRecords::DeleteSelected()
{
    QTableWidget *list = List(kIdcRecordsList);
    std::vector<int> rows;
    for (const QModelIndex &index : list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The model asks m_confirmation before deleting. A false result leaves the lists as they are.
    if (!m_model.DeleteRows(rows, m_confirmation)) return;
    FillRecords();
    // The monthly totals are refilled too, since they are built from the records.
    FillMonths();
}

void CDlgRightPanelConnectRecords::ClearAll()
{
    // The lists are refilled only when the model reports that it cleared them.
    if (m_model.ClearAll(m_prompt)) Refresh();
}

void CDlgRightPanelConnectRecords::OnCommand(int id)
{
    if (id == kIdcDeleteRecords) DeleteSelected();
    if (id == kIdcClearRecords) ClearAll();
}

void CDlgRightPanelConnectRecords::keyPressEvent(QKeyEvent *event)
{
    // The Delete key acts only in the records view. Other keys, and Delete in other views, go to
    // the base class.
    if (event->key() == Qt::Key_Delete && m_view == RecordsView::Records) {
        DeleteSelected();
        return event->accept();
    }
    CPanelBase::keyPressEvent(event);
}

void CDlgRightPanelConnectRecords::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    LayoutControls();
}

void CDlgRightPanelConnectRecords::LayoutControls()
{
    // The lists fill the panel between the view choice and the buttons.
    const int w = width(), h = height();
    // For example, at 404 by 336 the view choice gets (8, 8, 170, 28) and the lists get (8, 44,
    // 388, 248). Clear sits at (312, 300) and Delete at (220, 300), each 84 by 28, with 8-pixel
    // gaps between them.
    const int buttonWidth = 84, buttonHeight = 28, margin = 8;
    if (QWidget *views = GetDlgItem(kIdcRecordsView)) views->setGeometry(margin, margin, 170, 28);
    const QRect lists(margin, margin + 36, w - 2 * margin, h - 2 * margin - 36 - buttonHeight - 8);
    for (int id : {kIdcRecordsList, kIdcMonthlyList, kIdcPeriodList})
        if (QWidget *list = GetDlgItem(id)) list->setGeometry(lists);
    if (QWidget *clear = GetDlgItem(kIdcClearRecords))
        clear->setGeometry(w - margin - buttonWidth, h - margin - buttonHeight, buttonWidth, buttonHeight);
    if (QWidget *del = GetDlgItem(kIdcDeleteRecords))
        del->setGeometry(w - 2 * margin - 2 * buttonWidth, h - margin - buttonHeight, buttonWidth, buttonHeight);
}

// ---- CDlgStatTime

CDlgStatTime::CDlgStatTime(QWidget *parent, const std::string &caption)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_caption(caption)
{
    SetDialogFont(DialogFont());
    SetTemplateSize(162, 87);
    // Fixing the size at the template's size keeps the user from resizing the dialog.
    setFixedSize(size());
    AddControl<QLabel>(kIdcPeriodStartLabel, DluRect{10, 12, 50, 10});
    AddControl<QLabel>(kIdcPeriodEndLabel, DluRect{10, 36, 50, 10});
    for (int id : {kIdcPeriodStart, kIdcPeriodEnd}) {
        // The start picker sits at y 9 and the end picker at y 33, in line with their labels. Both
        // start at today's date.
        auto *date = AddControl<QDateEdit>(id, DluRect{62, id == kIdcPeriodStart ? 9 : 33, 90, 14});
        date->setCalendarPopup(true);
        date->setDate(QDate::currentDate());
        date->setLocale(TextsLocale());
        date->setDisplayFormat(QString::fromLatin1(kDatePickerFormat));
    }
    // The button captions are filled in OnInitDialog.
    AddControl<CMyButton>(IDC_OK, DluRect{30, 64, 44, 15});
    AddControl<CMyButton>(IDC_CANCEL, DluRect{88, 64, 44, 15});
}

// All texts come from the text table when the dialog opens.
void CDlgStatTime::OnInitDialog()
{
    SetWindowText(m_caption);
    SetDlgItemText(kIdcPeriodStartLabel, carddash::GetText(kTextStartTime));
    SetDlgItemText(kIdcPeriodEndLabel, carddash::GetText(kTextEndTime));
    SetDlgItemText(IDC_OK, carddash::GetText(kTextOK));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextCancel));
    ApplyDialogFont(this);
}

QDateEdit *CDlgStatTime::StartEdit() const
{
    return Item<QDateEdit>(kIdcPeriodStart);
}

QDateEdit *CDlgStatTime::EndEdit() const
{
    return Item<QDateEdit>(kIdcPeriodEnd);
}

CalendarDay CDlgStatTime::First() const
{
    // Converts the picked date field by field. Nothing here checks that the start comes before the
    // end.
    const QDate date = StartEdit()->date();
    return {date.year(), date.month(), date.day()};
}

CalendarDay CDlgStatTime::Last() const
{
    const QDate date = EndEdit()->date();
    return {date.year(), date.month(), date.day()};
}

} // namespace carddash::ui
