// The dashboard's property sheet and the base of its pages.
#include "carddash/ui/MySheet.h"

#include "card/ConnectionSettings.h"
#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/QtText.h"

#include <QPushButton>
#include <QShowEvent>
#include <QTabBar>
#include <QTabWidget>

namespace carddash::ui {
namespace {

// Text numbers for the OK and Cancel captions, read from the text table in OnInitDialog.
constexpr int kTextOk = 294;
constexpr int kTextCancel = 295;

// The framework's sheet: 7 units round the tabs, buttons of 50 x 14 units
// 4 units apart at the bottom right.
constexpr int kMargin = 7;
// Sizes are in dialog units, turned into pixels by Layout from the dialog font's base units.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

} // namespace

// ---- CMyPage

CMyPage::CMyPage(const std::string &title) : CDialogBase(nullptr), m_title(title)
{
    // A page is a child of the sheet's tabs, never a window of its own.
    setWindowFlags(Qt::Widget);
    SetDialogFont(DialogFont());
}

CMyPage::~CMyPage() = default;

// Each change makes the sheet recompute whether Apply is enabled from all its pages.
void CMyPage::SetModified(bool modified)
{
    m_modified = modified;
    if (m_sheet) m_sheet->UpdateApply();
}

// OK or Cancel reaching a page is passed to the sheet, so it closes the whole sheet and not only
// the page.
void CMyPage::OnCommand(int id)
{
    if ((id == IDC_OK || id == IDC_CANCEL) && m_sheet) {
        m_sheet->OnCommand(id);
        return;
    }
    CDialogBase::OnCommand(id);
}

// Posted, not called: the sheet handles the message later, against the page that is active then;
// equal means not modified.
void CMyPage::PostModified(bool equal)
{
    if (m_sheet) m_sheet->PostMessage(kMsgPageModified, equal ? 1 : 0);
}

// ---- CMySheet

CMySheet::CMySheet(carddash::CConnectionSettings *settings, QWidget *parent)
    : CDialogBase(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), m_settings(settings)
{
    // The buttons start with empty rectangles, and Layout places them once the tabs' size is
    // known.
    SetDialogFont(DialogFont());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tabs"));
    AddControl<QPushButton>(IDC_OK, DluRect{});
    AddControl<QPushButton>(IDC_CANCEL, DluRect{});
    AddControl<QPushButton>(kIdcApply, DluRect{});
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanging(index); });
}

// m_sheet is cleared so a page that outlives the sheet no longer calls back into it, and the pages
// are unparented so the tab widget does not delete them. Pages that are already deleted read as
// null through QPointer and are skipped.
CMySheet::~CMySheet()
{
    // The pages belong to their makers: take them out of the tabs before
    // the tabs delete their children.
    for (QPointer<CMyPage> &page : m_pages) {
        if (!page) continue;
        page->m_sheet = nullptr;
        page->hide();
        page->setParent(nullptr);
    }
}

// The page's current size becomes its minimum, so the tab widget cannot shrink it.
void CMySheet::AddPage(CMyPage *page)
{
    page->m_sheet = this;
    // The page keeps its template's size inside the tabs.
    page->setMinimumSize(page->size());
    m_pages.emplace_back(page);
    m_tabs->addTab(page, FromAnsi(page->Title()));
}

void CMySheet::SetTitle(const std::string &title)
{
    m_title = title;
    SetWindowText(title);
}

// An index out of range gives null, as does a page that was already deleted.
CMyPage *CMySheet::GetPage(int index) const
{
    if (index < 0 || index >= GetPageCount()) return nullptr;
    return m_pages[static_cast<size_t>(index)].data();
}

int CMySheet::GetActiveIndex() const
{
    return m_tabs->currentIndex();
}

CMyPage *CMySheet::GetActivePage() const
{
    return dynamic_cast<CMyPage *>(m_tabs->currentWidget());
}

// Returns whether the tab really became current, not only whether the index was in range.
bool CMySheet::SetActivePage(int index)
{
    if (index < 0 || index >= m_tabs->count()) return false;
    m_tabs->setCurrentIndex(index);
    return m_tabs->currentIndex() == index;
}

// Setting the shown index to -1 makes OnTabChanging act even though the current tab has not
// changed.
void CMySheet::OnInitDialog()
{
    // The framework's part: the first page is created and shown.
    m_shownIndex = -1;
    OnTabChanging(m_tabs->currentIndex());
    // Every tab carries its page's title, on one line.
    for (int i = 0; i < m_tabs->count(); ++i)
        if (auto *page = dynamic_cast<CMyPage *>(m_tabs->widget(i))) m_tabs->setTabText(i, FromAnsi(page->Title()));
    m_tabs->setUsesScrollButtons(true);
    m_tabs->tabBar()->setExpanding(false);
    // The restore button, in the page's font.
    m_restore = AddControl<QPushButton>(kIdcRestore, DluRect{});
    m_restore->setFont(DialogFont());
    m_restore->setText(Text(kTextRestoreDefaults));
    m_restore->show();
    EnableItem(kIdcApply, true);
    SetDlgItemText(IDC_OK, carddash::GetText(kTextOk));
    SetDlgItemText(IDC_CANCEL, carddash::GetText(kTextCancel));
    SetDlgItemText(kIdcApply, carddash::GetText(kTextApply));
    if (!m_title.empty()) SetWindowText(m_title);
    ApplyDialogFont(this);
    Layout();
    // Set before the last call, so UpdateApply, which ignores calls before it, now runs and
    // disables Apply unless some page is modified.
    m_initialised = true;
    if (CMyPage *page = GetActivePage()) page->SetModified(false);
}

// Tabs sit one margin in from the top left. Apply, Cancel and OK run leftwards from the tabs'
// right edge, one gap apart, on one row below the tabs, and the fixed size adds one margin right
// of the tabs and below the buttons.
void CMySheet::Layout()
{
    const DialogBaseUnits units = BaseUnits();
    const int margin = DluToPixelsX(kMargin, units);
    const int marginY = DluToPixelsY(kMargin, units);
    QSize tabsSize = m_tabs->minimumSizeHint().expandedTo(m_tabs->sizeHint());
    m_tabs->setGeometry(margin, marginY, tabsSize.width(), tabsSize.height());

    const int buttonWidth = DluToPixelsX(kButtonWidth, units);
    const int buttonHeight = DluToPixelsY(kButtonHeight, units);
    const int gap = DluToPixelsX(kButtonGap, units);
    const int top = m_tabs->geometry().bottom() + 1 + marginY;
    int right = m_tabs->geometry().right() + 1;
    for (int id : {kIdcApply, IDC_CANCEL, IDC_OK}) {
        if (QWidget *button = GetDlgItem(id)) button->setGeometry(right - buttonWidth, top, buttonWidth, buttonHeight);
        right -= buttonWidth + gap;
    }
    PlaceRestore();
    setFixedSize(m_tabs->geometry().right() + 1 + margin, top + buttonHeight + marginY);
}

// The Restore button takes OK's row and size, and is left-aligned with the page once the tabs are
// visible, otherwise with the tabs. It relies on the OK button existing.
void CMySheet::PlaceRestore()
{
    if (!m_restore) return;
    QWidget *ok = GetDlgItem(IDC_OK);
    int left = m_tabs->x();
    if (QWidget *page = m_tabs->currentWidget(); page && m_tabs->isVisible())
        left = page->mapTo(this, QPoint(0, 0)).x();
    m_restore->setGeometry(left, ok->y(), ok->width(), ok->height());
}

void CMySheet::showEvent(QShowEvent *event)
{
    CDialogBase::showEvent(event);
    // The page's place is known once the tabs are laid out.
    PlaceRestore();
}

// A page's OnInitDialog runs only on its first showing, while OnSetActive runs on each one;
// showing the same tab again does nothing.
void CMySheet::OnTabChanging(int index)
{
    if (index == m_shownIndex) return;
    CMyPage *page = dynamic_cast<CMyPage *>(m_tabs->widget(index));
    if (!page) return;
    if (!page->m_hasWindow) {
        page->m_hasWindow = true;
        page->OnInitDialog();
    }
    page->OnSetActive();
    m_shownIndex = index;
}

// wParam 1 means the page equals its stored settings, so it is marked not modified.
bool CMySheet::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result)
{
    if (message == kMsgPageModified) {
        if (CMyPage *page = GetActivePage()) page->SetModified(wParam != 1);
        result = 0;
        return true;
    }
    return CDialogBase::OnMessage(message, wParam, lParam, result);
}

void CMySheet::OnCommand(int id)
{
    switch (id) {
    case kIdcApply:
        Apply();
        return;
    case kIdcRestore:
        Restore();
        return;
    default:
        CDialogBase::OnCommand(id);
    }
}

// The active page can refuse to be left, which keeps the sheet open; only pages that report
// HasWindow get OnPageOK.
void CMySheet::OnOK()
{
    if (CMyPage *active = GetActivePage(); active && !active->OnKillActive()) return;
    for (QPointer<CMyPage> &page : m_pages)
        if (page && page->HasWindow()) page->OnPageOK();
    EndDialog(IDC_OK);
}

void CMySheet::OnCancel()
{
    for (QPointer<CMyPage> &page : m_pages)
        if (page && page->HasWindow()) page->OnPageCancel();
    EndDialog(IDC_CANCEL);
}

// Clears the active page's modified flag, commits every opened page and saves the settings; the
// sheet stays open.
void CMySheet::Apply()
{
    // As OK: a page that refuses what it holds keeps it unapplied.
    if (CMyPage *active = GetActivePage(); active && !active->OnKillActive()) return;
    if (CMyPage *page = GetActivePage()) page->SetModified(false);
    for (QPointer<CMyPage> &page : m_pages)
        if (page && page->HasWindow()) page->OnPageOK();
    if (m_settings) m_settings->Save();
}

// Defaults are written to the settings, and every page, opened or not, reloads from them; nothing
// is saved here.
void CMySheet::Restore()
{
    if (m_settings) m_settings->SetDefaults();
    for (QPointer<CMyPage> &page : m_pages)
        if (page) page->Reload();
}

bool CMySheet::ApplyEnabled() const
{
    QWidget *apply = GetDlgItem(kIdcApply);
    return apply && apply->isEnabled();
}

// Apply is enabled while any page is modified; calls before OnInitDialog finishes are ignored.
void CMySheet::UpdateApply()
{
    if (!m_initialised) return;
    bool any = false;
    for (const QPointer<CMyPage> &page : m_pages)
        any = any || (page && page->IsModified());
    EnableItem(kIdcApply, any);
}

} // namespace carddash::ui
