// The read pair: the message shown on the left, the boxes on the right.
#include "SMSWidgets.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/TextTable.h"
#include "carddash/ui/ColorControls.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/SMSPanels.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>

namespace carddash::ui {

using sms_widgets::AddButton;

namespace {
// The layout constants below are in pixels and are shared by both panels' resizeEvent.
constexpr ColorRef kCaptionColour = RGB(0x1F, 0x4E, 0x9A);
constexpr int kMargin = 8;
constexpr int kButtonHeight = 28;
constexpr int kGap = 6;
} // namespace

// ---- CDlgLeftPanelReadSMS

CDlgLeftPanelReadSMS::CDlgLeftPanelReadSMS(
    QWidget *parent, IMainCtrl &main, HasName hasName,
    std::function<void(const std::string &number, const std::string &name)> saveNumber)
    : CPanelBase(parent), m_main(main), m_hasName(std::move(hasName)), m_saveNumber(std::move(saveNumber))
{
    SetTemplateSize(122, 134);
    auto *caption = new CColorStatic(this);
    SetControlId(caption, kIdcReadCaption);
    caption->SetBackColor(kPanelWhite);
    caption->SetTextColor(kCaptionColour);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    caption->setWordWrap(true);
    auto *text = new QPlainTextEdit(this);
    SetControlId(text, kIdcReadText);
    text->setReadOnly(true);
    AddButton(*this, kIdcCallSender, kTextCall);
    AddButton(*this, kIdcReplySMS, kTextReply);
    AddButton(*this, kIdcForwardSMS, kTextForward);
    AddButton(*this, kIdcSaveNumber, kTextSaveNumber);
    ApplyDialogFont(this);
    // Starts with no message, so the caption shows only its labels and the buttons follow
    // DescribeMessage's no-row flags.
    ShowMessage(std::nullopt, m_view);
}

void CDlgLeftPanelReadSMS::ShowMessage(const std::optional<SMSRow> &row, const SMSView &view)
{
    // The row and view are kept so that OnCommand, and the re-show after saving a number, work
    // from what is on screen.
    m_row = row;
    m_view = view;
    m_detail = DescribeMessage(row, view, m_hasName);
    if (auto *caption = Item<QLabel>(kIdcReadCaption)) caption->setText(LabelText(m_detail.caption));
    if (auto *text = Item<QPlainTextEdit>(kIdcReadText)) text->setPlainText(LabelText(m_detail.text));
    EnableItem(kIdcCallSender, m_detail.call);
    EnableItem(kIdcReplySMS, m_detail.reply);
    EnableItem(kIdcForwardSMS, m_detail.forward);
    EnableItem(kIdcSaveNumber, m_detail.saveNumber);
}

void CDlgLeftPanelReadSMS::OnCommand(int id)
{
    // With no message shown, every command is ignored.
    if (!m_row) return;
    const TSMSRecord record = m_row->record;
    const bool known = m_hasName && m_hasName(record.number);
    // A name is passed on only when hasName confirms the number; otherwise Dial and WriteMessage
    // get the bare number with an empty name.
    const std::string name = known ? m_row->name : std::string();
    switch (id) {
    case kIdcCallSender:
        // Each action checks its m_detail flag again, so a command that arrives while its button
        // is disabled does nothing.
        if (m_detail.call) m_main.Dial(record.number, name);
        break;
    case kIdcReplySMS:
        // Reply opens the write panel with the sender as the only recipient and no text; Forward
        // opens it with no recipients and the message's text.
        if (m_detail.reply) m_main.WriteMessage({{name, record.number}}, {});
        break;
    case kIdcForwardSMS:
        if (m_detail.forward) m_main.WriteMessage({}, record.text);
        break;
    case kIdcSaveNumber:
        if (m_detail.saveNumber && m_saveNumber) {
            // The number is handed over with an empty name.
            m_saveNumber(record.number, {});
            // The number may have a name now.
            ShowMessage(m_row, m_view);
        }
        break;
    default:
        break;
    }
}

void CDlgLeftPanelReadSMS::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    const int w = width(), h = height();
    // The caption gets room for two text lines, one per caption line, plus 8 pixels.
    const int captionHeight = 2 * fontMetrics().lineSpacing() + 8;
    if (QWidget *caption = GetDlgItem(kIdcReadCaption))
        caption->setGeometry(kMargin, kMargin, w - 2 * kMargin, captionHeight);
    // Two rows of buttons sit at the bottom; for example, h=300 gives 300-8-56-6=230 as the top of
    // the first row.
    const int buttonsTop = h - kMargin - 2 * kButtonHeight - kGap;
    if (QWidget *text = GetDlgItem(kIdcReadText))
        text->setGeometry(kMargin, kMargin + captionHeight + 4, w - 2 * kMargin,
                          buttonsTop - kGap - (kMargin + captionHeight + 4));
    // The buttons form a 2x2 grid, with k%2 as the column and k/2 as the row: call and reply on
    // top, forward and save number below. For example, w=250 gives (250-16-6)/2=114 per button.
    const int buttonWidth = (w - 2 * kMargin - kGap) / 2;
    const int ids[4] = {kIdcCallSender, kIdcReplySMS, kIdcForwardSMS, kIdcSaveNumber};
    for (int k = 0; k < 4; ++k)
        if (QWidget *button = GetDlgItem(ids[k]))
            button->setGeometry(kMargin + (k % 2) * (buttonWidth + kGap), buttonsTop + (k / 2) * (kButtonHeight + kGap),
                                buttonWidth, kButtonHeight);
}

// ---- CDlgRightPanelReadSMS

CDlgRightPanelReadSMS::CDlgRightPanelReadSMS(QWidget *parent, const ReadPanelServices &services,
                                             CDlgLeftPanelReadSMS *left)
    : CPanelBase(parent), m_services(services), m_left(left)
{
    SetTemplateSize(202, 168);
    auto *folders = new QComboBox(this);
    SetControlId(folders, kIdcSMSBoxList);
    folders->addItem(Text(kTextInbox));
    folders->addItem(Text(kTextOutbox));
    // The combo index is cast straight to SMSFolder, and SetView casts back the same way, so the
    // item order Inbox then Outbox must match the enum's values.
    QObject::connect(folders, &QComboBox::activated, this,
                     [this](int index) { SetView(ChangeFolder(m_view, static_cast<SMSFolder>(index))); });
    auto *locations = new QComboBox(this);
    SetControlId(locations, kIdcSMSLocationList);
    QObject::connect(locations, &QComboBox::activated, this, [this](int index) {
        // The index maps back through LocationsOf for the current folder, in the same order
        // FillLocations adds the items.
        const std::vector<SMSLocation> offered = LocationsOf(m_view.folder);
        if (index >= 0 && index < static_cast<int>(offered.size()))
            SetView(SMSView{m_view.folder, offered[static_cast<size_t>(index)]});
    });
    auto *counter = new CColorStatic(this);
    SetControlId(counter, kIdcSMSCounter);
    counter->SetBackColor(kPanelWhite);
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // All three lists always exist and only one is shown at a time; each signal checks CurrentList
    // so changes in a hidden list do not touch the counter, buttons or left panel.
    for (int id : {kIdcInboxList, kIdcVoiceMailList, kIdcOutboxList}) {
        auto *list = new CSMSListCtrl(this, Handle(), m_services.names);
        SetControlId(list, id);
        // The panel filters each list's events so eventFilter can take the Delete key.
        list->installEventFilter(this);
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this, list] {
            if (list == CurrentList()) OnSelectionChanged();
        });
        QObject::connect(&list->Model(), &QAbstractItemModel::modelReset, this, [this, list] {
            if (list == CurrentList()) UpdateState();
        });
        QObject::connect(&list->Model(), &QAbstractItemModel::rowsInserted, this, [this, list] {
            if (list == CurrentList()) UpdateState();
        });
        QObject::connect(&list->Model(), &QAbstractItemModel::dataChanged, this, [this, list] {
            if (list == CurrentList()) UpdateState();
        });
    }
    AddButton(*this, kIdcDeleteSMS, kTextDeleteButton);
    AddButton(*this, kIdcDeleteAllSMS, kTextClearButton);
    AddButton(*this, kIdcCopySMS, kTextCopy);
    AddButton(*this, kIdcCopyAllSMS, kTextCopyAll);
    ApplyDialogFont(this);
    // The data card's boxes first.
    SetView(SMSView{SMSFolder::Inbox, SMSLocation::Card});
}

CDlgRightPanelReadSMS::~CDlgRightPanelReadSMS()
{
    // Each list is unbound from its box by passing a null box before the panel goes away.
    for (int id : {kIdcInboxList, kIdcVoiceMailList, kIdcOutboxList})
        if (CSMSListCtrl *list = List(id)) list->ShowBox(nullptr);
}

CSMSListCtrl *CDlgRightPanelReadSMS::List(int id) const
{
    return Item<CSMSListCtrl>(id);
}

void CDlgRightPanelReadSMS::FillLocations()
{
    auto *locations = Item<QComboBox>(kIdcSMSLocationList);
    const std::vector<SMSLocation> offered = LocationsOf(m_view.folder);
    locations->clear();
    // When the view's location is not offered, the first item is selected.
    int current = 0;
    for (size_t k = 0; k < offered.size(); ++k) {
        locations->addItem(Text(LocationText(offered[k])));
        if (offered[k] == m_view.location) current = static_cast<int>(k);
    }
    locations->setCurrentIndex(current);
}

void CDlgRightPanelReadSMS::SetView(const SMSView &view)
{
    m_view = view;
    // setCurrentIndex does not emit activated, which is sent only on user choice, so setting the
    // combos here does not call SetView again.
    Item<QComboBox>(kIdcSMSBoxList)->setCurrentIndex(static_cast<int>(view.folder));
    FillLocations();
    const SMSBoxId id = BoxOfView(view);
    CSMSBox &box = m_services.messages.Store().Box(id);
    // The card boxes count against the card's storage.
    if (id == SMSBoxId::VoiceMail && m_services.messages.VoiceMailCapacity() > 0)
        box.SetCapacity(m_services.messages.VoiceMailCapacity());
    else if (IsCardBox(id) && m_services.messages.MessageCapacity() > 0)
        box.SetCapacity(m_services.messages.MessageCapacity());
    // CurrentList is read after m_view is assigned, so it is the list for the new view that gets
    // bound to the box.
    CSMSListCtrl *current = CurrentList();
    current->ShowBox(&box);
    for (int list : {kIdcInboxList, kIdcVoiceMailList, kIdcOutboxList})
        ShowItem(list, list == ListOfView(view));
    UpdateState();
}

void CDlgRightPanelReadSMS::RefreshOnShow()
{
    update();
    // Card messages are loaded on the first show that finds them unloaded; SetView then rebinds
    // the box and refreshes everything.
    if (!m_services.messages.Loaded()) m_services.messages.LoadCardMessages(true);
    SetView(m_view);
}

void CDlgRightPanelReadSMS::RefreshNames()
{
    for (int id : {kIdcInboxList, kIdcVoiceMailList, kIdcOutboxList})
        List(id)->RefreshNames();
    UpdateState();
}

std::string CDlgRightPanelReadSMS::CounterText() const
{
    // The counter text is read back from the label that UpdateState last set.
    return GetDlgItemText(kIdcSMSCounter);
}

void CDlgRightPanelReadSMS::UpdateState()
{
    CSMSListCtrl *list = CurrentList();
    if (!list) return;
    const CSMSRows &rows = list->Model().Rows();
    const CCardMessages &messages = m_services.messages;
    // The box's own capacity is used only when the list has a box bound; otherwise 0 is passed,
    // which hides the capacity field.
    const int capacity = CounterCapacity(BoxOfView(m_view), list->Box() ? list->Box()->Capacity() : 0,
                                         messages.MessageCapacity(), messages.VoiceMailCapacity());
    SetDlgItemText(kIdcSMSCounter, SMSCounterText(rows.Unread(), rows.Count(), capacity));
    const std::vector<int> selected = list->SelectedRows();
    const ReadPanelButtons buttons = ReadButtons(m_view, rows.Count(), static_cast<int>(selected.size()));
    EnableItem(kIdcDeleteSMS, buttons.deleteSelected);
    EnableItem(kIdcDeleteAllSMS, buttons.deleteAll);
    EnableItem(kIdcCopySMS, buttons.copy);
    EnableItem(kIdcCopyAllSMS, buttons.copyAll);
    // The indicators always report the card inbox and voice mail, whichever view is shown; each
    // box is scanned while holding its own lock.
    if (m_services.indicators) {
        auto hasUnread = [](CSMSBox &box) {
            std::lock_guard<platform::CriticalSection> guard(box.Lock());
            for (int i = 0; i < box.Count(); ++i)
                if (box.At(i)->state == kSMSUnread) return true;
            return false;
        };
        CSMSStore &store = m_services.messages.Store();
        m_services.indicators(hasUnread(store.CardInbox()), hasUnread(store.VoiceMail()));
    }
    if (m_left) {
        // The left panel shows the row that SingleSelectedRow returns when it is a valid index;
        // any other value clears the message display.
        const int row = list->SingleSelectedRow();
        m_left->ShowMessage(row >= 0 && row < rows.Count() ? std::optional<SMSRow>(rows.At(row)) : std::nullopt,
                            m_view);
    }
}

void CDlgRightPanelReadSMS::OnSelectionChanged()
{
    CSMSListCtrl *list = CurrentList();
    const int row = list->SingleSelectedRow();
    // Selecting a single unread message marks it read in the store by its key, and UpdateState
    // then refreshes the counter and indicators.
    if (row >= 0 && row < list->Model().Rows().Count() && list->Model().Rows().At(row).record.state == kSMSUnread)
        m_services.messages.MarkRead(BoxOfView(m_view), list->Model().Rows().At(row).record.key);
    UpdateState();
}

std::vector<uint64_t> CDlgRightPanelReadSMS::KeysOf(CSMSListCtrl &list, bool all) const
{
    // The messages as the list shows them now: rows move when messages
    // arrive while a question is open, the keys stay with their messages.
    std::vector<uint64_t> keys;
    const auto &rows = list.Model().Rows();
    if (all) {
        for (int row = 0; row < rows.Count(); ++row) keys.push_back(rows.At(row).record.key);
    } else {
        for (int row : list.SelectedRows())
            if (row >= 0 && row < rows.Count()) keys.push_back(rows.At(row).record.key);
    }
    return keys;
}

void CDlgRightPanelReadSMS::Delete(bool all)
{
    CSMSListCtrl *list = CurrentList();
    // The keys are taken before DeleteMessages can ask its question, so they still name the same
    // messages after rows move.
    const std::vector<uint64_t> keys = KeysOf(*list, all);
    if (keys.empty()) return;
    // When DeleteMessages returns false, the list is neither rebuilt nor refreshed.
    if (!DeleteMessages(m_services.messages, BoxOfView(m_view), keys, all, m_services.confirm)) return;
    // After a deletion the list is rebuilt from its box before the counter and buttons are
    // updated.
    list->Rebuild();
    UpdateState();
    // The delete buttons may be disabled now: the focus goes back to the
    // list rather than on to Clear (delete all).
    list->setFocus();
}

void CDlgRightPanelReadSMS::Copy(bool all)
{
    const SMSBoxId box = BoxOfView(m_view);
    // Copying is refused outside the card boxes, the same rule that ReadButtons applies to the
    // copy buttons.
    if (!IsCardBox(box)) return;
    const std::vector<uint64_t> keys = KeysOf(*CurrentList(), all);
    if (keys.empty()) return;
    CopyCardMessages(m_services.messages.Store(), box, keys, false);
    UpdateState();
}

void CDlgRightPanelReadSMS::DeleteSelected()
{
    Delete(false);
}

void CDlgRightPanelReadSMS::DeleteAll()
{
    Delete(true);
}

void CDlgRightPanelReadSMS::CopySelected()
{
    Copy(false);
}

void CDlgRightPanelReadSMS::CopyAll()
{
    Copy(true);
}

bool CDlgRightPanelReadSMS::OnMessage(unsigned message, uintptr_t wParam, intptr_t, intptr_t &)
{
    // Only the three row messages are handled, and wParam carries the target list's control id.
    // Such a message is consumed even when no list has that id.
    if (message != kMsgSMSRowsInserted && message != kMsgSMSRowsReset && message != kMsgSMSRowsUpdated) return false;
    if (CSMSListCtrl *list = List(static_cast<int>(wParam))) list->ProcessQueue(message);
    return true;
}

void CDlgRightPanelReadSMS::OnCommand(int id)
{
    switch (id) {
    case kIdcDeleteSMS:
        DeleteSelected();
        break;
    case kIdcDeleteAllSMS:
        DeleteAll();
        break;
    case kIdcCopySMS:
        CopySelected();
        break;
    case kIdcCopyAllSMS:
        CopyAll();
        break;
    default:
        break;
    }
}

bool CDlgRightPanelReadSMS::eventFilter(QObject *watched, QEvent *event)
{
    // The Delete key in the message list shown deletes its selection.
    if (event->type() == QEvent::KeyPress && watched == CurrentList() &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteSelected();
        // Returning true stops the key here, so the list does not also handle Delete.
        return true;
    }
    return CPanelBase::eventFilter(watched, event);
}

void CDlgRightPanelReadSMS::resizeEvent(QResizeEvent *event)
{
    CPanelBase::resizeEvent(event);
    const int w = width(), h = height();
    // The folder combo is 92 pixels wide and the location combo 104; the counter takes what is
    // left of the top row, right-aligned.
    const int comboHeight = 26;
    if (QWidget *folders = GetDlgItem(kIdcSMSBoxList)) folders->setGeometry(kMargin, kMargin, 92, comboHeight);
    if (QWidget *locations = GetDlgItem(kIdcSMSLocationList))
        locations->setGeometry(kMargin + 92 + kGap, kMargin, 104, comboHeight);
    const int counterLeft = kMargin + 92 + kGap + 104 + kGap;
    if (QWidget *counter = GetDlgItem(kIdcSMSCounter))
        counter->setGeometry(counterLeft, kMargin, w - kMargin - counterLeft, comboHeight);
    const int listTop = kMargin + comboHeight + kGap;
    const int buttonsTop = h - kMargin - kButtonHeight;
    // All three lists get the same rectangle, since only one is visible at a time.
    for (int id : {kIdcInboxList, kIdcVoiceMailList, kIdcOutboxList})
        if (QWidget *list = GetDlgItem(id))
            list->setGeometry(kMargin, listTop, w - 2 * kMargin, buttonsTop - kGap - listTop);
    // The four buttons share one row: for example, w=400 gives (400-16-18)/4=91 pixels each, in
    // the order delete, clear, copy, copy all.
    const int buttonWidth = (w - 2 * kMargin - 3 * kGap) / 4;
    int k = 0;
    for (int id : {kIdcDeleteSMS, kIdcDeleteAllSMS, kIdcCopySMS, kIdcCopyAllSMS})
        if (QWidget *button = GetDlgItem(id))
            button->setGeometry(kMargin + k++ * (buttonWidth + kGap), buttonsTop, buttonWidth, kButtonHeight);
}

} // namespace carddash::ui
