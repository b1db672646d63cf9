// The options sheet's network page.
#include "carddash/ui/PageOptionPanelNetwork.h"

#include "card/TextTable.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/IpAddressCtrl.h"
#include "carddash/ui/MainWindow.h"
#include "carddash/ui/OptionsSheet.h"
#include "carddash/ui/QtText.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace carddash::ui {

using namespace carddash;

namespace {

// Template 165: 219 x 198 units, with a margin on the right so that the
// group boxes that reach its edge keep their right line inside the tabs.
constexpr int kPageWidth = 219 + 4;
// Both sizes are in dialog units; the controls' rectangles below all end within 223 across and 198
// down.
constexpr int kPageHeight = 198;

// Group boxes as the template means them: a titled group's frame runs
// through the middle of its title, which stands on the page's colour over
// it, so that the controls placed under the title keep clear of both; an
// untitled group's frame runs along its top (a check box there stands on
// the line).
void StyleTemplateGroups(QWidget &page)
{
    // This is half the line height of the page's current font, so the dialog font must already be
    // applied when this runs. With a 14-pixel line, a titled group gets margin-top 7px, so its
    // frame runs through the middle of the title.
    const int half = page.fontMetrics().height() / 2;
    for (QGroupBox *group : page.findChildren<QGroupBox *>()) {
        // Every group box under the page is restyled, including the ones added without an id. An
        // untitled group gets margin 0, so its frame is the widget's top edge.
        const int top = group->title().isEmpty() ? 0 : half;
        group->setStyleSheet(
            QStringLiteral("QGroupBox { border: 1px solid palette(mid); border-radius: 3px;"
                           " margin-top: %1px; }"
                           "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                           " left: 6px; padding: 0 2px; background-color: palette(window); }")
                .arg(top));
    }
}

} // namespace

// Builds the controls from dialog-unit rectangles and connects each edit to copy its text into
// m_values and call CheckModified. m_values starts as PageValuesOf the working settings, and the
// controls get their values only later, in OnInitDialog.
CPageOptionPanelNetwork::CPageOptionPanelNetwork(CConnectionSettings *settings, CMySheet *sheet)
    : CMyPage(GetText(kTextNetworkPage)), m_settings(settings), m_sheet(sheet), m_values(PageValuesOf(*settings))
{
    // The mode text stays as the settings give it until a choice in the list.
    m_values.modeText = settings->networkMode;
    // The window text is the title given to CMyPage, which the sheet also uses as the tab text.
    SetWindowText(Title());
    SetTemplateSize(kPageWidth, kPageHeight);

    AddControl<QGroupBox>(kIdcNetDialGroup, DluRect{5, 0, 214, 54});
    AddControl<QLabel>(kIdcNetUserNameLabel, DluRect{12, 10, 54, 10});
    AddControl<QLineEdit>(kIdcNetUserName, DluRect{67, 8, 106, 14});
    AddControl<QLabel>(kIdcNetPasswordLabel, DluRect{12, 24, 54, 10});
    AddControl<QLineEdit>(kIdcNetPassword, DluRect{67, 22, 106, 14})->setEchoMode(QLineEdit::Password);
    AddControl<QLabel>(kIdcNetPhoneLabel, DluRect{12, 38, 54, 10});
    // The validator refuses typed characters other than digits, * and #. An empty number passes,
    // since the pattern allows zero characters.
    auto *phone = AddControl<QLineEdit>(kIdcNetPhone, DluRect{67, 36, 106, 14});
    // A phone number: digits, "*" and "#".
    phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*#]*")), phone));

    // The static address's group: its check box sits on the top line.
    auto *staticGroup = new QGroupBox(this);
    // The static group has no id and no title. Its top at 61 lies inside the check box's band from
    // 56 to 66, so the box stands across the frame line.
    PlaceItem(staticGroup, DluRect{5, 61, 214, 25});
    auto *useStatic = AddControl<QCheckBox>(kIdcNetUseStaticIp, DluRect{10, 56, 150, 10});
    useStatic->setAutoFillBackground(true); // over the group's top line
    // The group was created before the box; raising keeps the box painted over the group's line.
    useStatic->raise();
    AddControl<QLabel>(kIdcNetStaticIpLabel, DluRect{12, 71, 54, 10});
    AddControl<CIpAddressCtrl>(kIdcNetStaticIp, DluRect{67, 69, 106, 14});

    // This group's top at 87 is above its check box at 91, so that box sits inside the frame
    // rather than on it.
    PlaceItem(new QGroupBox(this), DluRect{5, 87, 214, 48});
    AddControl<QCheckBox>(kIdcNetUseDns, DluRect{10, 91, 150, 10});
    AddControl<QLabel>(kIdcNetPrimaryDnsLabel, DluRect{12, 105, 54, 10});
    AddControl<CIpAddressCtrl>(kIdcNetPrimaryDns, DluRect{67, 103, 106, 14});
    AddControl<QLabel>(kIdcNetSecondaryDnsLabel, DluRect{12, 120, 54, 10});
    AddControl<CIpAddressCtrl>(kIdcNetSecondaryDns, DluRect{67, 118, 106, 14});

    // Up to the CHAP and PAP boxes on their right.
    AddControl<QCheckBox>(kIdcNetConnectAtStartup, DluRect{10, 139, 164, 10});
    AddControl<QCheckBox>(kIdcNetReconnect, DluRect{10, 152, 164, 10});
    AddControl<QLabel>(kIdcNetModeLabel, DluRect{12, 167, 52, 10});
    AddControl<QComboBox>(kIdcNetMode, DluRect{66, 165, 107, 14});
    // CHAP and PAP start at x 177, clear of the check boxes above, which end at 174, and of the
    // mode list, which ends at 173.
    AddControl<QCheckBox>(kIdcNetChap, DluRect{177, 159, 42, 10});
    AddControl<QCheckBox>(kIdcNetPap, DluRect{177, 175, 42, 10});

    // Each edit copies its text into m_values at once through ToAnsi, so CheckModified compares
    // the member and not the control.
    connect(Item<QLineEdit>(kIdcNetUserName), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.userName = ToAnsi(text);
        CheckModified();
    });
    connect(Item<QLineEdit>(kIdcNetPassword), &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.password = ToAnsi(text);
        CheckModified();
    });
    connect(phone, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_values.phoneNumber = ToAnsi(text);
        CheckModified();
    });
    // The address controls are not copied into m_values here; CheckModified reads their text
    // itself on each call.
    for (int id : {kIdcNetPrimaryDns, kIdcNetSecondaryDns, kIdcNetStaticIp})
        connect(AddressControl(id), &CIpAddressCtrl::AddressChanged, this, [this] { CheckModified(); });
    // QComboBox::activated fires only for the user's choice, not for setCurrentIndex in
    // SelectMode. The mode text taken from the settings therefore stays until the user picks an
    // item.
    connect(ModeList(), &QComboBox::activated, this, [this](int item) {
        m_values.modeText = ModeTextOfItem(item);
        CheckModified();
    });
}

CIpAddressCtrl *CPageOptionPanelNetwork::AddressControl(int id) const
{
    return Item<CIpAddressCtrl>(id);
}

QComboBox *CPageOptionPanelNetwork::ModeList() const
{
    return Item<QComboBox>(kIdcNetMode);
}

// A missing box reads as unchecked.
bool CPageOptionPanelNetwork::Checked(int id) const
{
    auto *box = Item<QCheckBox>(id);
    return box && box->isChecked();
}

void CPageOptionPanelNetwork::SetChecked(int id, bool checked)
{
    // A missing box is ignored.
    if (auto *box = Item<QCheckBox>(id)) box->setChecked(checked);
}

// The order matters here. Values go in before the list is filled, and SelectMode needs its three
// items to exist. The font must be applied before StyleTemplateGroups and the resize read its
// metrics. The two Apply calls come last, so the address controls are enabled from the boxes that
// ShowValues set.
void CPageOptionPanelNetwork::OnInitDialog()
{
    // Each pair is a control id and a text number; the labels, boxes and the dial group's title
    // take their texts from the text table.
    static constexpr std::pair<int, int> kTexts[] = {
        {kIdcNetDialGroup, kTextDialInfo},
        {kIdcNetUserNameLabel, kTextUserName},
        {kIdcNetPasswordLabel, kTextPasswordLabel},
        {kIdcNetPhoneLabel, kTextPhoneNumber},
        {kIdcNetUseStaticIp, kTextUseStaticIp},
        {kIdcNetStaticIpLabel, kTextIpAddress},
        {kIdcNetUseDns, kTextUseDns},
        {kIdcNetPrimaryDnsLabel, kTextPrimaryDns},
        {kIdcNetSecondaryDnsLabel, kTextSecondaryDns},
        {kIdcNetConnectAtStartup, kTextConnectAtStartup},
        {kIdcNetReconnect, kTextReconnect},
        {kIdcNetModeLabel, kTextMode},
        {kIdcNetChap, kTextChap},
        {kIdcNetPap, kTextPap},
    };
    ShowValues();
    QComboBox *modes = ModeList();
    modes->clear();
    // The list holds items 0 to 2 with ModeTextOfItem's texts; SelectMode maps the held text back
    // to one of these indexes.
    for (int item = 0; item < 3; ++item)
        modes->addItem(FromAnsi(ModeTextOfItem(item)));
    SelectMode();
    for (const auto &[id, text] : kTexts)
        SetDlgItemText(id, GetText(text));
    ApplyDialogFont(this);
    StyleTemplateGroups(*this);
    // The check box on the group's line covers the line only behind its text.
    if (auto *box = Item<QCheckBox>(kIdcNetUseStaticIp)) {
        // The box's filled background spans only its hint width plus 2 pixels, so the frame line
        // stays visible to the right of the text. The raise keeps the box on top after the resize.
        box->resize(box->sizeHint().width() + 2, box->height());
        box->raise();
    }
    ApplyDnsBox();
    ApplyStaticIpBox();
}

// The three addresses are shown from the working settings' texts, split into four fields by
// IpFieldsOfText.
void CPageOptionPanelNetwork::ShowValues()
{
    SetDlgItemText(kIdcNetUserName, m_values.userName);
    SetDlgItemText(kIdcNetPassword, m_values.password);
    SetDlgItemText(kIdcNetPhone, m_values.phoneNumber);
    SetChecked(kIdcNetUseDns, m_values.useDnsServers);
    SetChecked(kIdcNetUseStaticIp, m_values.useStaticIp);
    SetChecked(kIdcNetConnectAtStartup, m_values.connectAtStartup);
    SetChecked(kIdcNetReconnect, m_values.reconnectAutomatically);
    SetChecked(kIdcNetChap, m_values.requireChap);
    SetChecked(kIdcNetPap, m_values.requirePap);
    AddressControl(kIdcNetPrimaryDns)->SetFields(IpFieldsOfText(m_settings->primaryDns));
    AddressControl(kIdcNetSecondaryDns)->SetFields(IpFieldsOfText(m_settings->secondaryDns));
    AddressControl(kIdcNetStaticIp)->SetFields(IpFieldsOfText(m_settings->staticIp));
}

// ModeItemOfText turns the held mode text into the list index to select.
void CPageOptionPanelNetwork::SelectMode()
{
    ModeList()->setCurrentIndex(ModeItemOfText(m_values.modeText));
}

// Disabling the two DNS controls leaves their text in place. CheckModified follows because the
// box's state is itself a page value.
void CPageOptionPanelNetwork::ApplyDnsBox()
{
    m_values.useDnsServers = Checked(kIdcNetUseDns);
    EnableItem(kIdcNetPrimaryDns, m_values.useDnsServers);
    EnableItem(kIdcNetSecondaryDns, m_values.useDnsServers);
    CheckModified();
}

void CPageOptionPanelNetwork::ApplyStaticIpBox()
{
    m_values.useStaticIp = Checked(kIdcNetUseStaticIp);
    EnableItem(kIdcNetStaticIp, m_values.useStaticIp);
    CheckModified();
}

// The DNS and static-address commands read the box and return, because their helpers call
// CheckModified. The other four boxes flip their member, one toggle per click, and fall through to
// the CheckModified below. Any other id goes to the base, which turns Enter and Escape into OK and
// Cancel, with no comparison.
void CPageOptionPanelNetwork::OnCommand(int id)
{
    switch (id) {
    case kIdcNetUseDns:
        ApplyDnsBox();
        return;
    case kIdcNetUseStaticIp:
        ApplyStaticIpBox();
        return;
    case kIdcNetConnectAtStartup:
        m_values.connectAtStartup = !m_values.connectAtStartup;
        break;
    case kIdcNetReconnect:
        m_values.reconnectAutomatically = !m_values.reconnectAutomatically;
        break;
    case kIdcNetChap:
        m_values.requireChap = !m_values.requireChap;
        break;
    case kIdcNetPap:
        m_values.requirePap = !m_values.requirePap;
        break;
    default:
        CMyPage::OnCommand(id);
        return;
    }
    CheckModified();
}

// Every member is overwritten from the controls, so the flags toggled in OnCommand are replaced by
// the boxes' real state. The mode text is not read here; only the list's handler changes it.
void CPageOptionPanelNetwork::ReadControls()
{
    m_values.userName = GetDlgItemText(kIdcNetUserName);
    m_values.password = GetDlgItemText(kIdcNetPassword);
    m_values.phoneNumber = GetDlgItemText(kIdcNetPhone);
    m_values.useDnsServers = Checked(kIdcNetUseDns);
    m_values.useStaticIp = Checked(kIdcNetUseStaticIp);
    m_values.connectAtStartup = Checked(kIdcNetConnectAtStartup);
    m_values.reconnectAutomatically = Checked(kIdcNetReconnect);
    m_values.requireChap = Checked(kIdcNetChap);
    m_values.requirePap = Checked(kIdcNetPap);
    // A partly filled address control gives an empty text, as the tests expect.
    m_values.primaryDns = AddressControl(kIdcNetPrimaryDns)->Text();
    m_values.secondaryDns = AddressControl(kIdcNetSecondaryDns)->Text();
    m_values.staticIp = AddressControl(kIdcNetStaticIp)->Text();
}

void CPageOptionPanelNetwork::CheckModified()
{
    // Nothing is posted until the sheet has set up the page's window.
    if (!HasWindow()) return;
    // The copy takes the addresses from the controls because typing in them never updates
    // m_values. PostModified wants equality, hence the negation below.
    NetworkPageValues current = m_values;
    current.primaryDns = AddressControl(kIdcNetPrimaryDns)->Text();
    current.secondaryDns = AddressControl(kIdcNetSecondaryDns)->Text();
    current.staticIp = AddressControl(kIdcNetStaticIp)->Text();
    // The page is compared with the working copy, so once Apply stores the page into it, the page
    // reads as equal again.
    PostModified(!PageDiffers(current, *m_settings));
}

bool CPageOptionPanelNetwork::OnKillActive()
{
    // This runs for both OK and Apply. ReadControls comes first so the check sees what is shown;
    // UnusableAddressOf gives the refused address text, or an empty string when every address can
    // be used.
    ReadControls();
    const std::string refused = UnusableAddressOf(m_values);
    if (refused.empty()) return true;
    ShowMessageText(RefusedAddressText(refused), platform::MB_OK | platform::MB_ICONWARNING);
    const int id = m_values.useStaticIp && m_values.staticIp == refused       ? kIdcNetStaticIp
                   : m_values.useDnsServers && m_values.primaryDns == refused ? kIdcNetPrimaryDns
                                                                              : kIdcNetSecondaryDns;
    // The focus goes to the first of the four fields. Returning false keeps the sheet open and
    // stops OK or Apply.
    if (CIpAddressCtrl *control = AddressControl(id)) control->Field(0)->setFocus();
    return false;
}

void CPageOptionPanelNetwork::OnPageOK()
{
    // The controls are read again and stored into the working copy; the sheet keeps the mode text
    // so that Run can hand it to the caller.
    ReadControls();
    StorePageValues(m_values, *m_settings);
    if (m_sheet) m_sheet->SetMode(m_values.modeText);
}

void CPageOptionPanelNetwork::Reload()
{
    // Reload runs after the working copy changed under the page, as Restore does when it sets the
    // defaults. m_values and the sheet's mode are rebuilt even before the window exists; the
    // controls are refreshed only after it does.
    m_values = PageValuesOf(*m_settings);
    m_values.modeText = m_settings->networkMode;
    if (m_sheet) m_sheet->SetMode(m_values.modeText);
    if (!HasWindow()) return;
    ShowValues();
    SelectMode();
    // These follow ShowValues so that the address controls' enabled state matches the boxes just
    // set.
    ApplyDnsBox();
    ApplyStaticIpBox();
}

bool COptionsSheet::Run(CConnectionSettings &working, std::string &sheetMode)
{
    // The sheet's parent is the owner given to COptionsSheet, or the main window when there is
    // none.
    CMySheet sheet(&working, m_owner ? m_owner : ApplicationMainWindow());
    // Declared after the sheet, the page is destroyed first and so leaves the sheet.
    CPageOptionPanelNetwork page(&working, &sheet);
    sheet.AddPage(&page);
    sheet.SetTitle(GetText(kTextSettingsTitle));
    const bool ok = sheet.DoModal() == IDC_OK;
    // The mode is handed back whether or not OK ended the sheet; it stays empty unless an OK step
    // or Reload set it.
    sheetMode = sheet.GetMode();
    return ok;
}

} // namespace carddash::ui
