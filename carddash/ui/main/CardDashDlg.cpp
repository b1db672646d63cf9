// The dashboard's main window.
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/DlgAbout.h"

#include "card/AppLog.h"
#include "card/CoreNames.h"
#include "card/LockCodeStore.h"
#include "card/SettingsPaths.h"
#include "card/TextTable.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "carddash/app/ShowRequests.h"
#include "carddash/app/SuspendWatch.h"
#include "carddash/app/UserFileNotices.h"
#include "carddash/ui/DialPadNames.h"
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DlgMsg.h"
#include "carddash/ui/DlgProgress.h"
#include "carddash/ui/MainSkinLayout.h"
#include "carddash/ui/OptionsSheet.h"
#include "carddash/ui/PinLockCommands.h"
#include "carddash/ui/QtText.h"
#include "carddash/ui/ServiceCall.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/Splash.h"
#include "carddash/ui/UserGuide.h"
#include "platform/DeviceWatch.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/WavePlayer.h"

#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace carddash::ui {
namespace {

namespace layout = main_layout;

// The template's dialog units in the pixels its skin is drawn for.
constexpr DialogBaseUnits kMainUnits{7, 14};

// Pixels of this colour in the skin pictures are drawn transparent, which gives the frameless
// window its shaped outline.
constexpr ColorRef kColourKey = RGB(0, 255, 0);
// How many pixels the clock's left edge moves out, once, when the first clock text arrives (see
// SetClockText).
constexpr int kClockShift = 24;

// One skinned button: its control id, the picture numbers for each state, how the picture is
// drawn, the border width and the tool-tip text number.
struct SkinnedButton {
    int id;
    int normal, pressed, disabled; // disabled 0: the normal picture
    int drawMode, border;
    int tip; // 0: none
};
// The buttons of the template, with their pictures and tool tips.
constexpr SkinnedButton kButtons[] = {
    {kIdcConnect, kBmpNetUp, kBmpNetDown, kBmpNetDisabled, kDrawStretch, 1, kTextTipConnect},
    {kIdcRecords, kBmpPlexa1Up, kBmpPlexa1Down, kBmpPlexa1Disabled, kDrawStretch, 1, kTextRecordsView},
    {kIdcVoice, kBmpDialUp, kBmpDialDown, kBmpDialDisabled, kDrawStretch, 1, kTextTipVoice},
    {kIdcCallRecords, kBmpDialRecordUp, kBmpDialRecordDown, kBmpDialRecordDisabled, kDrawStretch, 1,
     kTextTipCallRecords},
    {kIdcWriteMessage, kBmpSmsWriteUp, kBmpSmsWriteDown, kBmpSmsWriteDisabled, kDrawStretch, 1, kTextTipWrite},
    {kIdcReadMessage, kBmpSmsReadUp, kBmpSmsReadDown, kBmpSmsReadDisabled, kDrawStretch, 1, kTextTipRead},
    {kIdcPhonebook, kBmpPhonebookUp, kBmpPhonebookDown, kBmpPhonebookDisabled, kDrawStretch, 1, kTextTipPhonebook},
    {kIdcSettings, kBmpSettingUp, kBmpSettingDown, kBmpSettingDisabled, kDrawStretch, 1, kTextTipSettings},
    {kIdcHelp, kBmpHelpUp, kBmpHelpDown, kBmpHelpDisabled, kDrawStretch, 1, kTextTipHelp},
    {kIdcPortalConnect, kBmpPlexa1Up, kBmpPlexa1Down, kBmpPlexa1Disabled, kDrawOwnSize, 0, kTextRecordsView},
    {kIdcPortal, kBmpPlexa2Up, kBmpPlexa2Down, kBmpPlexa2Disabled, kDrawOwnSize, 0, 0},
    {kIdcClose, kBmpCloseUp, kBmpCloseDown, 0, kDrawOwnSize, 0, kTextTipClose},
    {kIdcMinimise, kBmpMinimiseUp, kBmpMinimiseDown, 0, kDrawOwnSize, 0, kTextTipMinimise},
    {kIdcClock, kBmpClockFace, kBmpClockFace, 0, kDrawOwnSize, 0, 0},
};

// The status pictures: control, picture, place.
struct StatusPicture {
    // Control id the label gets, so that ShowItem can find it later.
    int id;
    // Program bitmap number loaded into the label; if no image loads, the label stays empty.
    int picture;
    DluRect place;
};
// Every status label is built hidden. The six signal levels, no-service and connected share one
// place, so at most one of them should be shown at a time.
constexpr StatusPicture kStatusPictures[] = {
    {kIdcSignalLevel0, kBmpSignalLevel0, layout::kSignal},
    {kIdcSignalLevel1, kBmpSignalLevel0 + 1, layout::kSignal},
    {kIdcSignalLevel1 + 1, kBmpSignalLevel0 + 2, layout::kSignal},
    {kIdcSignalLevel1 + 2, kBmpSignalLevel0 + 3, layout::kSignal},
    {kIdcSignalLevel1 + 3, kBmpSignalLevel0 + 4, layout::kSignal},
    {kIdcSignalLevel1 + 4, kBmpSignalLevel0 + 5, layout::kSignal},
    {kIdcNoService, kBmpNoService, layout::kSignal},
    {kIdcNetworkType0, kBmpNetworkType0, layout::kNetworkType},
    {kIdcNetworkType0 + 1, kBmpNetworkType0 + 1, layout::kNetworkType},
    {kIdcNetworkType0 + 2, kBmpNetworkType0 + 2, layout::kNetworkType},
    {kIdcNewMessage, kBmpNewMessage, layout::kNewMessage},
    {kIdcVoiceMail, kBmpVoiceMail, layout::kVoiceMail},
    {kIdcLockPicture, kBmpLockState, layout::kLock},
    {kIdcConnectedPicture, kBmpConnected, layout::kSignal},
};

// Converts a template rectangle from dialog units into window pixels with the fixed units above,
// so layouts do not depend on the system font.
QRect Place(const DluRect &rect)
{
    return MapDialogRect(rect, kMainUnits);
}

} // namespace

// The session gets this window twice, once as its owner and once as its message window, along with
// the prompt and progress helpers. The off-thread common service and the controller are built on
// top of the session, and the controller starts from the lock type saved in the lock-code store.
CCardDashDlg::CCardDashDlg(platform::IDeviceEnumerator &devices, std::unique_ptr<IServiceLibrary> library,
                           std::unique_ptr<ISoundLibrary> sound)
    : CDialogSK(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_session(std::make_unique<CDashboardSession>(static_cast<IMobileManagerOwner &>(*this),
                                                    static_cast<ISMSWindow &>(*this), m_prompt, m_progress, devices,
                                                    std::move(library), std::move(sound))),
      m_offThreadCommon(std::make_unique<COffThreadCommon>(m_session->manager)),
      m_controller(*this, *m_session, CLockCodeStore::Instance().GetLockType()), m_lockType(m_controller.LockType())
{
    // The font is set before any control is built, so every control created afterwards picks it
    // up.
    SetDialogFont(DialogFont());
    // The tray icons' menus answer while the window is shown.
    SetModalToWindowSystem(false);
    // Builds the buttons and labels only; the panels wait for OnInitDialog, because they need a
    // running session.
    BuildControls();
    // The PIN commands reach the window only through these callbacks: card access, R-UIM presence,
    // lock type get and set, whether a call is active, and a way to ask for close.
    m_pinLock = std::make_unique<CPinLockCommands>(
        this, PinLockWindow{[this]() -> IDMCommon * {
                                // The PIN commands ask the card off the window's thread.
                                return m_session->manager.Service() ? m_offThreadCommon.get() : nullptr;
                            },
                            [this] { return m_startup.ruimPresent; }, [this] { return m_controller.LockType(); },
                            [this](int state) { m_controller.SetLockType(state); },
                            [this] { return m_session->CallActive(); }, [this] { PostClose(); }});
    // Start-up's PIN step runs through the PIN lock commands, so it uses the same PIN or PUK
    // dialogs as the settings menu.
    SetPinFlow([this] { return m_pinLock->EnterPinOrPuk(); });
}

// Teardown order matters: threads and watchers that post to the window are stopped before the
// objects they would touch are deleted.
CCardDashDlg::~CCardDashDlg()
{
    // No call event reaches the window from here on, and no event of the
    // session's threads: the card work and the dial thread end first.
    m_session->calls.SetListener(nullptr);
    // Dropping the device and suspend watchers first means no more DeviceRemoved or Suspend events
    // get posted.
    m_deviceWatch.reset();
    m_suspendWatch.reset();
    // Stop asks the card worker to end and Join waits for it, so nothing on that thread is still
    // running when Shutdown starts.
    m_session->manager.Worker().Stop();
    m_session->manager.Worker().Join();
    m_session->Shutdown();
    // Both tray icons are removed, so no icon is left in the notification area after the window is
    // gone.
    m_connectedTray.Delete();
    m_mainTray.Delete();
    // The panels go before the session whose records they watch: right
    // panels first, then the left ones.
    delete m_records;
    // Deleting a null pointer does nothing, so this is also correct when start-up stopped before
    // BuildPanels ran.
    delete m_rightConnect;
    delete m_rightDial;
    delete m_callRecords;
    delete m_rightWrite;
    delete m_rightRead;
    delete m_leftConnect;
    delete m_leftDial;
    delete m_leftCallRecord;
    delete m_leftWrite;
    delete m_leftRead;
    // Closes any progress window still open, for example when start-up failed while it was up.
    CloseProgress();
}

// Loads a program bitmap as an icon; if the image fails to load, the result is an empty QIcon
// rather than an error.
QIcon CCardDashDlg::ProgramIcon(int number) const
{
    // A null image here leads to an empty icon below.
    const QImage picture = ProgramBitmap(number);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

// Builds every fixed control of the skin: the window size and background, the buttons from
// kButtons, the status labels and the unlock hint.
void CCardDashDlg::BuildControls()
{
    // Fixed size: the skin picture is stretched to exactly this rectangle and cannot be resized.
    setFixedSize(Place(layout::kWindow).size());
    // The window has no frame, so it is dragged by its background.
    EnableDragMove(true);
    SetBackgroundBitmap(kBmpMainBackground);
    SetBackgroundStyle(kBackgroundStretch);
    SetTransparentColor(kColourKey, true);

    // Each button gets its control id, its pictures and its tip. No button takes keyboard focus,
    // so the keys stay with the panels and keyPressEvent.
    for (const SkinnedButton &b : kButtons) {
        auto *button = new CxSkinButton(this);
        SetControlId(button, b.id);
        button->SetSkinBitmaps(b.normal, b.pressed, b.disabled, 0, b.drawMode, b.border);
        if (b.tip) button->SetTipText(carddash::GetText(b.tip));
        button->setFocusPolicy(Qt::NoFocus);
    }
    // The toolbar: voice keeps its place, the others follow 80 pixels apart.
    const QPoint voice = Place(layout::kVoiceButton).topLeft();
    // The index is post-incremented: voice stays at x, connect lands at x plus one pitch, settings
    // at x plus two pitches and help at x plus three.
    int k = 0;
    for (int id : {kIdcVoice, kIdcConnect, kIdcSettings, kIdcHelp})
        GetDlgItem(id)->setGeometry(voice.x() + k++ * layout::kToolbarButtonPitch, voice.y(),
                                    layout::kToolbarButtonWidth, layout::kToolbarButtonHeight);
    // Each dock button takes its own entry of kDockButton in list order; k is reset so the list
    // starts at entry 0.
    k = 0;
    for (int id : {kIdcRecords, kIdcCallRecords, kIdcWriteMessage, kIdcReadMessage, kIdcPhonebook})
        GetDlgItem(id)->setGeometry(Place(layout::kDockButton[k++]));
    // Buttons drawn at their pictures' own size.
    auto ownSize = [this](int id, const DluRect &place) {
        // If the normal picture reports an empty size, the button falls back to the template
        // rectangle's size, so it never ends up zero-sized.
        auto *button = Item<CxSkinButton>(id);
        const QSize size = button->Picture(SkinPicture::Normal).Size();
        button->setGeometry(QRect(Place(place).topLeft(), size.isEmpty() ? Place(place).size() : size));
    };
    ownSize(kIdcPortalConnect, layout::kPortal);
    ownSize(kIdcPortal, layout::kPortal);
    ownSize(kIdcClose, layout::kClose);
    ownSize(kIdcMinimise, layout::kMinimise);
    // The clock is a skinned button that ignores the mouse; it only shows text over the skin.
    auto *clock = Item<CxSkinButton>(kIdcClock);
    clock->setGeometry(Place(layout::kClock));
    // This text sets the starting width; SetClockText replaces it on the first tick.
    clock->setText(QStringLiteral("15:20"));
    clock->SetTextColor(RGB(0x1F, 0x3A, 0x68));
    QFont clockFont = DialogFont();
    clockFont.setBold(true);
    clock->setFont(clockFont);
    clock->setAttribute(Qt::WA_TransparentForMouseEvents);

    // One hidden label per status picture. Other code shows them by id through ShowItem.
    for (const StatusPicture &s : kStatusPictures) {
        auto *label = new QLabel(this);
        SetControlId(label, s.id);
        const QImage picture = ProgramBitmap(s.picture);
        if (!picture.isNull()) label->setPixmap(QPixmap::fromImage(picture));
        label->setGeometry(Place(s.place));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->hide();
    }
    // The lock picture starts in line with the lock type read at construction.
    ShowItem(kIdcLockPicture, m_lockType != 0);

    // What the lock allows and how to unlock, where the left panel was.
    auto *hint = new QLabel(this);
    // The hint sits inside the left area with a 12-pixel margin on each side and lets clicks
    // through to what lies under it.
    SetControlId(hint, kIdcUnlockHint);
    hint->setGeometry(Place(layout::kLeftArea).adjusted(12, 12, -12, -12));
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(DialogFont());
    QPalette ink = hint->palette();
    ink.setColor(QPalette::WindowText, QColor(0x1F, 0x3A, 0x68));
    hint->setPalette(ink);
    hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Two texts joined with a blank line between them: the locked warning first, then how to
    // unlock.
    hint->setText(FromAnsi(carddash::GetText(kTextLockedWarning)) + QStringLiteral("\n\n") +
                  FromAnsi(carddash::GetText(kTextUnlockHint)));
    hint->hide();
}

// Shows the hint only for lock type 1, and only while neither panel of the current pair is
// visible.
void CCardDashDlg::ShowUnlockHint()
{
    // Only while everything is locked and no panel covers the place.
    bool panelShown = false;
    // If no pair is registered for the current panel number, the area counts as uncovered.
    if (auto pair = m_pairs.find(m_controller.CurrentPanel()); pair != m_pairs.end())
        panelShown = !pair->second.first->isHidden() || !pair->second.second->isHidden();
    // For any lock type other than 1, the hint is hidden whatever the panels' state.
    ShowItem(kIdcUnlockHint, m_lockType == 1 && !panelShown);
}

// Builds every panel pair and registers each in m_pairs by panel number. ShowPanel and HasPanel
// use only that map.
void CCardDashDlg::BuildPanels()
{
    // The connect panels get the network and model names, and the connect and disconnect actions
    // run through the controller.
    m_leftConnect = new CDlgLeftPanelConnect(this, m_session->NetworkName());
    m_rightConnect = new CDlgRightPanelConnect(
        this, m_session->ModelName(), [this] { m_controller.Connect(); }, [this] { m_controller.Disconnect(); });
    m_records = new CDlgRightPanelConnectRecords(this, m_session->manager.Records(), m_prompt, m_confirmation);
    m_leftConnect->setGeometry(Place(layout::kLeftArea));
    // The connect panel and the records panel fill the same right area; only one of them is
    // visible at a time.
    for (QWidget *right : {static_cast<QWidget *>(m_rightConnect), static_cast<QWidget *>(m_records)})
        right->setGeometry(Place(layout::kRightArea));
    m_pairs[kPanelConnect] = {m_leftConnect, m_rightConnect};
    // The records pair reuses the connect left panel, so switching between these two never hides
    // the left side.
    m_pairs[kPanelRecords] = {m_leftConnect, m_records};
    // Every panel starts hidden; ShowPanel decides what appears.
    for (QWidget *panel : {static_cast<QWidget *>(m_leftConnect), static_cast<QWidget *>(m_rightConnect),
                           static_cast<QWidget *>(m_records)})
        panel->hide();
    // The message panels are built before the call panels, and the call panels set the call
    // listener last.
    BuildMessagePanels();
    BuildCallPanels();
}

void CCardDashDlg::BuildMessagePanels()
{
    // names returns whatever text the set gives for a number; hasName tells whether a phonebook
    // entry exists at all.
    auto names = [this](const std::string &number) { return m_session->set.GetNameByNumber(number); };
    auto hasName = [this](const std::string &number) {
        std::string name;
        return m_session->set.FindNameByNumber(number, name);
    };
    // The left write panel works with the user data folder.
    m_leftWrite = new CDlgLeftPanelWriteSMS(this, UserDataFolder());
    m_rightWrite = new CDlgRightPanelWriteSMS(
        this, WritePanelServices{m_session->messages, m_session->set, m_confirmation, m_recipientDialogsSwitch, names},
        m_leftWrite);
    m_leftRead = new CDlgLeftPanelReadSMS(
        this, *this, hasName, [this](const std::string &number, const std::string &name) { SaveNumber(number, name); });
    m_rightRead = new CDlgRightPanelReadSMS(this,
                                            ReadPanelServices{m_session->messages, m_confirmation, names,
                                                              [this](bool messages, bool voiceMail) {
                                                                  // The read panel reports unread messages and voice
                                                                  // mail, and each flag shows or hides its own status
                                                                  // label.
                                                                  ShowItem(kIdcNewMessage, messages);
                                                                  ShowItem(kIdcVoiceMail, voiceMail);
                                                              }},
                                            m_leftRead);
    for (QWidget *left : {static_cast<QWidget *>(m_leftWrite), static_cast<QWidget *>(m_leftRead)})
        left->setGeometry(Place(layout::kLeftArea));
    for (QWidget *right : {static_cast<QWidget *>(m_rightWrite), static_cast<QWidget *>(m_rightRead)})
        right->setGeometry(Place(layout::kRightArea));
    m_pairs[kPanelWriteMessage] = {m_leftWrite, m_rightWrite};
    m_pairs[kPanelReadMessage] = {m_leftRead, m_rightRead};
    for (QWidget *panel : {static_cast<QWidget *>(m_leftWrite), static_cast<QWidget *>(m_rightWrite),
                           static_cast<QWidget *>(m_leftRead), static_cast<QWidget *>(m_rightRead)})
        panel->hide();
}

// Saves a number through the phonebook workflows, using this window's prompt, confirmation,
// progress and the two phonebook dialogs. Returns false without prompting when either dialog is
// not set, and also when the workflow saves nothing.
bool CCardDashDlg::SaveNumber(const std::string &number, const std::string &name, contacts::SavePanel panel)
{
    // Both dialogs are needed by the workflows, so nothing is asked without them.
    if (!m_destinationDialog || !m_detailDialog) return false;
    contacts::CPhonebookWorkflows workflows(
        m_session->set,
        contacts::PhonebookPrompts{m_prompt, m_confirmation, m_progress, *m_detailDialog, *m_destinationDialog});
    if (!workflows.SaveNumber(panel, number, name)) return false;
    // The panels show names: the saved one is among them now.
    Post(events::NamesChanged{});
    return true;
}

// Builds the call audio and display and both call pairs, then connects the call manager to the
// window.
void CCardDashDlg::BuildCallPanels()
{
    voice::CCallManager &calls = m_session->calls;
    // The audio object joins the device manager, the call session and the call manager; the dial
    // panel uses it.
    m_callAudio = std::make_unique<CSessionCallAudio>(m_session->manager, m_session->callSession, calls);
    // The display shows a number's phonebook name, or an empty string when the number has no
    // entry.
    m_callDisplay = std::make_unique<CCallDisplay>(static_cast<ICallDisplayView &>(*this), calls,
                                                   [this](const std::string &number) { return PhonebookName(number); });
    m_leftDial = new CDlgLeftPanelDialUp(this);
    m_rightDial = new CDlgRightPanelDialUp(
        this, calls, *m_callAudio, [this] { m_callDisplay->RefreshAfterKey(); },
        [this](const std::string &prompt, std::string &number) {
            return m_recipientDialogsSwitch.AskNumber(prompt, number);
        });
    m_leftCallRecord =
        new CLeftPanelDialRecord(this, *this, [this](const std::string &number, const std::string &name) {
            // Call records save through the same SaveNumber path, with the call-records panel
            // named, so a saved name also posts NamesChanged.
            return SaveNumber(number, name, contacts::SavePanel::CallRecords);
        });
    m_callRecords = new CDlgRightPanelDialUpRecords(
        this, calls, *m_leftCallRecord, [this](const std::string &number) { return PhonebookName(number); }, m_prompt,
        m_confirmation);
    for (QWidget *left : {static_cast<QWidget *>(m_leftDial), static_cast<QWidget *>(m_leftCallRecord)})
        left->setGeometry(Place(layout::kLeftArea));
    for (QWidget *right : {static_cast<QWidget *>(m_rightDial), static_cast<QWidget *>(m_callRecords)})
        right->setGeometry(Place(layout::kRightArea));
    m_pairs[kPanelDialPad] = {m_leftDial, m_rightDial};
    m_pairs[kPanelCallRecords] = {m_leftCallRecord, m_callRecords};
    for (QWidget *panel : {static_cast<QWidget *>(m_leftDial), static_cast<QWidget *>(m_rightDial),
                           static_cast<QWidget *>(m_leftCallRecord), static_cast<QWidget *>(m_callRecords)})
        panel->hide();
    // The listener is connected last, so any call event it queues finds the display and panels
    // already built.
    calls.SetListener(&m_callEvents);
}

// Returns the phonebook name for a number, or an empty string when the lookup finds none.
std::string CCardDashDlg::PhonebookName(const std::string &number)
{
    std::string name;
    return m_session->set.FindNameByNumber(number, name) ? name : std::string();
}

// ---- Start-up

void CCardDashDlg::OnInitDialog()
{
    // The icon depends on the lock type: locked or plain application icon.
    const std::string title = carddash::GetText(kTextAppTitle);
    setWindowIcon(ProgramIcon(m_lockType != 0 ? kIconApplicationLocked : kIconApplication));
    SetWindowText(title);

    // Start-up decides what the window becomes; its flags go to the controller and the call
    // session before anything else runs.
    m_startup = RunStartup(*this, m_lockType);
    m_controller.SetNoRuimMode(m_startup.noRuimMode);
    m_controller.SetQuietClose(m_startup.quietClose);
    m_session->callSession.SetNoRuimMode(m_startup.noRuimMode);
    switch (m_startup.outcome) {
    // Failed: m_started stays false, so a second start only raises the splash or progress window.
    case StartupOutcome::Failed: // the close request is posted
        return;
    case StartupOutcome::RuimUnusable: // the window stays without timers
        // The window counts as started, so a second start restores it, but no panels, tray icon or
        // watchers are made.
        m_started = true;
        return;
    case StartupOutcome::PinNotEntered:
        // The PIN was not given, so the dialog ends with cancel.
        EndDialog(IDC_CANCEL);
        return;
    case StartupOutcome::Running:
        break;
    }
    m_started = true;
    // Panels come before the controller's Build, which expects them to be in place.
    BuildPanels();
    m_controller.Build();
    // Adding the tray icon also changes Minimise: from here on it hides the window instead of
    // minimising it.
    m_mainTray.Add(Handle(), windowIcon(), kTrayMainTip);
    m_session->PowerOff(true);
    // From now on the window's questions to the card do not hold it up.
    m_session->SetWindowCommon(m_offThreadCommon.get());
    m_session->DeviceOpened();
    // Each removal in a batch posts its own DeviceRemoved, so two removals in one batch give two
    // events.
    m_deviceWatch = std::make_unique<platform::CDeviceWatch>(
        m_session->devices, [this](const std::vector<platform::DeviceEvent> &changes) {
            for (const platform::DeviceEvent &change : changes)
                if (change.change == platform::DeviceChange::Removal) Post(events::DeviceRemoved{});
        });
    // A system suspend arrives as an event and is handled on the window's thread like the others.
    m_suspendWatch = std::make_unique<CSuspendWatch>([this] { Post(events::Suspend{}); });
    // Connect on start-up when the settings ask for it and nothing forbids it.
    if (m_session->manager.Settings().connectAtStartup && m_lockType != 1 && !m_startup.noRuimMode)
        m_controller.Connect();
}

// Shows the splash and, when it exists, waits for it to be destroyed before releasing any held
// notices.
void CCardDashDlg::ShowSplash()
{
    CSplashWnd::EnableSplash(true);
    CSplashWnd::ShowSplash(this);
    // The queued connection makes the release run later from the event loop, not during the
    // splash's own destruction.
    if (CSplashWnd *splash = CSplashWnd::Current())
        connect(
            splash, &QObject::destroyed, this, [this] { ReleaseNoticesWhenStarted(); }, Qt::QueuedConnection);
}

// Holds the user-file notices back until the main window is up, so they do not appear behind the
// splash.
void CCardDashDlg::HoldNoticesUntilStarted(CUserFileNoticePresenter &notices)
{
    notices.Hold();
    m_heldNotices = &notices;
}

void CCardDashDlg::ReleaseNoticesWhenStarted()
{
    // Releases only once: the window must be visible with no splash or progress window left.
    // Otherwise the notices stay held and a later showEvent or splash teardown tries again.
    if (!m_heldNotices || !isVisible() || CSplashWnd::Current() || CDlgProgress::Current()) return;
    // exchange clears the pointer before Release runs, so a second call finds nothing to release.
    std::exchange(m_heldNotices, nullptr)->Release();
}

void CCardDashDlg::ListenForSecondStarts(const std::string &lockFolder)
{
    // A second start of the program, signalled through the lock folder, brings this window
    // forward.
    m_showRequests = std::make_unique<CShowRequests>(lockFolder, [this] { BringForward(); });
}

void CCardDashDlg::BringForward()
{
    // Once started, the window is restored from hidden or minimised and put in front.
    if (m_started) {
        Restore();
        return;
    }
    // Still starting: what it shows comes up; the window itself is not built yet.
    for (QWidget *shown :
         {static_cast<QWidget *>(CSplashWnd::Current()), static_cast<QWidget *>(CDlgProgress::Current())})
        if (shown) shown->raise();
}

// Each show is a chance to release held notices, because being visible is one of their conditions.
void CCardDashDlg::showEvent(QShowEvent *event)
{
    CDialogSK::showEvent(event);
    ReleaseNoticesWhenStarted();
}

// Forwarding to the shared progress window; 0 is the starting value passed along.
void CCardDashDlg::OpenProgress()
{
    carddash::ui::OpenProgress(0);
}

void CCardDashDlg::StepProgress(int percent, const std::string &text)
{
    carddash::ui::StepProgress(percent, text);
}

void CCardDashDlg::CloseProgress()
{
    carddash::ui::CloseProgress();
}

// Opening the device and reading its error text are forwarded to the device manager.
bool CCardDashDlg::OpenDevice()
{
    return m_session->manager.OpenDevice();
}

std::string CCardDashDlg::DeviceErrorText()
{
    return m_session->manager.ErrorText();
}

// ---- Messages, timers, commands

void CCardDashDlg::Post(DashEvent event)
{
    bool wake;
    {
        std::lock_guard<std::mutex> guard(m_eventsLock);
        // Checked under the same lock as the push, so two threads cannot both find the queue empty
        // and post twice for it.
        wake = m_events.empty();
        m_events.push_back(std::move(event));
    }
    // One wake-up for a run of events: the handler takes all that wait.
    if (wake) CDialogBase::PostMessage(kMsgDashEvents);
}

// Drains the queue one event at a time and holds the lock only while taking an event. Events
// posted while one is being handled join this same run.
void CCardDashDlg::HandleEvents()
{
    for (;;) {
        DashEvent event;
        {
            std::lock_guard<std::mutex> guard(m_eventsLock);
            // An empty queue ends the run; the next Post sends a new wake-up.
            if (m_events.empty()) return;
            event = std::move(m_events.front());
            m_events.pop_front();
        }
        // A names change refreshes the panels that show names, and then it still goes to the
        // controller like every other event.
        if (std::holds_alternative<events::NamesChanged>(event)) {
            // The phonebooks changed: the names the message panels show.
            if (m_rightRead) m_rightRead->RefreshNames();
            if (m_rightWrite) m_rightWrite->RefreshNames();
            if (m_callRecords) m_callRecords->Refresh();
        }
        m_controller.OnEvent(event);
    }
}

// Messages from other threads and from the tray come in here. Each case returns true once handled;
// any other message goes to the base dialog.
bool CCardDashDlg::OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result)
{
    switch (message) {
    case kMsgDashEvents:
        HandleEvents();
        return true;
    case kMsgShowErrorText:
        // wParam carries the text number posted by ShowErrorMessage; the text is looked up here,
        // on the window's thread.
        ShowMessage(carddash::GetText(static_cast<int>(wParam)), platform::MB_OK | platform::MB_ICONERROR);
        return true;
    case kMsgHangUpDisplay:
        m_controller.ShowHangUpDisplay();
        return true;
    case kMsgReconnectingDisplay:
        m_controller.ShowReconnectingDisplay();
        return true;
    case kMsgDialErrorText: {
        std::string text;
        {
            std::lock_guard<std::mutex> guard(m_dialErrorsLock);
            // Each dial error posts one message, so each message takes one text. An empty queue
            // simply does nothing.
            if (m_dialErrors.empty()) return true;
            text = std::move(m_dialErrors.front());
            m_dialErrors.pop_front();
        }
        m_controller.ShowDialError(text);
        return true;
    }
    case kMsgStatusPolling:
        // Nonzero wParam starts the poll timer; zero stops it.
        if (wParam)
            SetTimer(kTimerPoll, kPollPeriodMs);
        else
            KillTimer(kTimerPoll);
        return true;
    case kMsgTrayMain:
        OnTrayMessage(lParam);
        return true;
    case kMsgNumberSearch:
        // The search window runs with the phonebook host and the online lock state; what it
        // returns is applied as a dial or a message.
        ApplyHandBack(RunSearchWindow(PhonebookHost(), m_session->phonebookSession.IsOnlineLocked()));
        return true;
    case kMsgCallDialing:
    case kMsgCallEnded:
    case kMsgCallForwarded:
    case kMsgIncomingCall:
    case kMsgCallConnected:
    case kMsgCallNotice:
    case kMsgCallRing:
        // One queued event of the call manager per message, in order.
        if (std::optional<CallEvent> event = m_callEvents.Take(); event && m_callDisplay)
            m_callDisplay->OnEvent(*event);
        return true;
    case kMsgShowDialPadLeft:
        m_controller.ShowPanel(kPanelDialPad);
        return true;
    // The system menu's commands go through the same routing as the menu commands.
    case WM_SYSCOMMAND:
        OnSystemCommand(static_cast<unsigned>(wParam));
        return true;
    case kMsgTrayConnected:
        // The connected icon answers as the main one.
        OnTrayMessage(lParam);
        return true;
    default:
        return CDialogSK::OnMessage(message, wParam, lParam, result);
    }
}

// Timer ids from kTimerCallDuration to kTimerIncomingDots, inclusive, go to the call display;
// every other id goes to the controller.
void CCardDashDlg::OnTimer(unsigned id)
{
    if (id >= kTimerCallDuration && id <= kTimerIncomingDots) {
        // With no display built, those timers are dropped.
        if (m_callDisplay) m_callDisplay->OnTimer(id);
        return;
    }
    m_controller.OnTimer(id);
}

// Button commands: close, minimise, the menus and the phonebook are handled here; every other id
// goes to the controller.
void CCardDashDlg::OnCommand(int id)
{
    switch (id) {
    case kIdcClose:
        PostClose();
        return;
    case kIdcMinimise:
        Minimise();
        return;
    case kIdcSettings: {
        // The menu is built fresh on each press, so its entries follow the current state.
        CPopupMenu menu = m_controller.SettingMenu();
        // With the PIN entries when the card has an R-UIM.
        m_pinLock->AddMenuEntries(menu);
        // The menu opens 4 pixels below and to the right of the cursor, and whatever is picked
        // runs through RunMenu.
        RunMenu(menu.Track(QCursor::pos() + QPoint(4, 4), this));
        return;
    }
    case kIdcHelp:
        RunMenu(m_controller.HelpMenu().Track(QCursor::pos() + QPoint(5, 5), this));
        return;
    case kIdcPhonebook:
        ApplyHandBack(RunPhonebookWindow(PhonebookHost(), m_session->phonebookSession.IsOnlineLocked()));
        return;
    case IDC_OK:
    case IDC_CANCEL:
        return; // Enter and Escape
    case kIdcVoice:
        m_controller.OnCommand(id);
        // After the controller switches panels, an empty dial screen gets its prompt.
        if (m_callDisplay && DialPadShown()) m_callDisplay->ShowPromptIfEmpty();
        return;
    default:
        m_controller.OnCommand(id);
    }
}

// Runs a picked menu command. Commands not listed here go first to the PIN lock commands and then
// to the controller.
void CCardDashDlg::RunMenu(unsigned command)
{
    switch (command) {
    // Zero is what Track returns when nothing was chosen.
    case 0:
        return;
    case kCmdHelp: {
        // The guide in the reader's language.
        CUserGuide::Open(carddash::LocalizedFilePath("help.html"), this);
        return;
    }
    case kCmdAbout:
    case kCmdAboutSystem: {
        // The about box shows the card's firmware version.
        CDlgAbout about(this, m_session->FirmwareVersion());
        about.DoModal();
        return;
    }
    case kCmdRestore:
    case kCmdMinimise:
    case kCmdClose:
        OnSystemCommand(command);
        return;
    case kCmdSettings: {
        // The options sheet; the card's network mode through the common service.
        CCommonServiceNetworkModes modes([this]() -> IDMCommon * {
            IDMService *service = m_session->manager.Service();
            return service ? service->GetCommonService() : nullptr;
        });
        COptionsSheet sheet(this);
        RunSettingsCommand(m_session->manager.Settings(), modes, sheet);
        return;
    }
    case kCmdForwarding:
        // The chosen service's code is dialled like any number.
        if (const std::optional<std::string> code = RunCallForwarding(this, m_prompt)) Dial(*code, "");
        return;
    default:
        // The PIN commands get the first chance; a command they do not take goes on to the
        // controller.
        if (m_pinLock->RunCommand(command)) return;
        m_controller.OnCommand(static_cast<int>(command));
    }
}

// Restore, minimise, close and the system about entry; other commands are ignored.
void CCardDashDlg::OnSystemCommand(unsigned command)
{
    switch (command) {
    case kCmdRestore:
        Restore();
        break;
    case kCmdMinimise:
        Minimise();
        break;
    case kCmdClose:
        PostClose();
        break;
    case kCmdAboutSystem:
        // The system menu's about entry opens the same about box as the help menu's.
        RunMenu(kCmdAbout);
        break;
    default:
        break;
    }
}

// Left click or double click restores; right click opens the tray menu.
void CCardDashDlg::OnTrayMessage(intptr_t mouse)
{
    if (mouse == WM_LBUTTONDOWN || mouse == WM_LBUTTONDBLCLK) {
        Restore();
    } else if (mouse == WM_RBUTTONDOWN) {
        // The flag tells the menu whether the window is shown and not minimised, so it can offer
        // the matching entries.
        RunMenu(m_controller.TrayMenu(isVisible() && !isMinimized()).Track(QCursor::pos(), this));
    }
}

void CCardDashDlg::Restore()
{
    showNormal();
    raise();
    activateWindow();
}

void CCardDashDlg::Minimise()
{
    // Only the tray icon stays; without a notification area the window
    // is minimised instead, so that it can still be reached.
    if (m_mainTray.IsAdded())
        hide();
    else
        showMinimized();
}

// Used while closing: the tray icons go away and the window hides before the session ends.
void CCardDashDlg::HideWhileClosing()
{
    // BringForward then only raises the splash or progress window, if one is showing.
    m_started = false; // going: a second start brings nothing forward
    m_mainTray.Delete();
    m_connectedTray.Delete();
    hide();
}

// The controller decides whether a close request ends the dialog now.
void CCardDashDlg::OnClose()
{
    if (m_controller.OnCloseRequest()) EndDialog(IDC_CANCEL);
}

// Draws the skin and, while any lock is on, a large red lock mark centred on the right area.
void CCardDashDlg::paintEvent(QPaintEvent *event)
{
    CDialogSK::paintEvent(event);
    // Lock type 0 means no lock, so nothing is drawn over the skin.
    if (m_lockType == 0) return;
    // "Locked" (in the user's language) written upwards in red, in the
    // middle of the right panel area that the lock leaves empty. Chinese
    // characters stand upright, one under the other, as vertical Chinese
    // is written.
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = DialogFont();
    font.setPointSize(45);
    painter.setFont(font);
    painter.setPen(QColor(255, 0, 0));
    const QString text = FromAnsi(carddash::GetText(kTextLockedMark));
    const QFontMetrics metrics(font);
    const QPoint centre = Place(layout::kRightArea).center();
    // Any character at U+2E80 or above, where the CJK blocks begin, makes the text upright.
    const bool upright = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
    if (upright) {
        // Characters are stacked one line height apart and centred on the area. For example, with
        // 2 characters and a step of 60, drawing starts at centre.y minus 60.
        const int step = metrics.height();
        int y = centre.y() - step * static_cast<int>(text.size()) / 2;
        for (QChar c : text) {
            painter.drawText(QRect(centre.x() - step, y, 2 * step, step), Qt::AlignCenter, QString(c));
            y += step;
        }
        return;
    }
    // Rotating by -90 degrees around the centre turns the text to run bottom to top. Moving back
    // half the advance centres it along its length, and the ascent and descent terms centre it
    // across its height.
    painter.translate(centre);
    painter.rotate(-90);
    painter.drawText(QPoint(-metrics.horizontalAdvance(text) / 2, metrics.ascent() / 2 - metrics.descent() / 2), text);
}

void CCardDashDlg::keyPressEvent(QKeyEvent *event)
{
    // Only Ctrl and Shift are compared, so Alt or other modifiers held as well do not stop the
    // shortcuts.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_D) {
        // Ctrl+Shift+D exports the built-in texts; Ctrl+Shift+L switches the application log on or
        // off.
        ExportBuiltInTexts();
        return event->accept();
    }
    if (mods == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_L) {
        EnableAppLog(!IsAppLogEnabled());
        return event->accept();
    }
    // On the dial pad every key goes to its number field.
    if (m_rightDial && DialPadShown() && m_rightDial->isVisible()) {
        m_rightDial->setFocus();
        m_rightDial->HandleKey(*event);
        return event->accept();
    }
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Escape and Enter are swallowed, so they neither close nor accept the frameless dialog.
        return event->accept();
    default:
        CDialogSK::keyPressEvent(event);
    }
}

// ---- IMainCtrl

bool CCardDashDlg::Dial(const std::string &number, const std::string &name)
{
    if (!m_controller.BeginDial()) return false;
    return m_session->calls.Dial(number, name);
}

// Opens the write panel, then fills in the recipients, each with its phonebook name, and the text.
void CCardDashDlg::WriteMessage(const std::vector<TNamedNumber> &recipients, const std::string &text)
{
    m_controller.ShowPanel(kPanelWriteMessage);
    // A panel that was not built yet gets nothing, but the panel switch above has already been
    // asked for.
    if (!m_rightWrite || !m_leftWrite) return;
    m_rightWrite->SetRecipients(
        FillNames(recipients, [this](const std::string &number) { return m_session->set.GetNameByNumber(number); }));
    m_leftWrite->SetText(text);
}

// ---- IMainView

bool CCardDashDlg::HasPanel(int n)
{
    // A panel number counts only if one of the Build functions registered a pair for it.
    return m_pairs.count(n) != 0;
}

bool CCardDashDlg::HasPhonebookWindow()
{
    return true;
}

// ---- The phonebook and search windows

PhonebookWindowHost CCardDashDlg::PhonebookHost()
{
    // The host gives the phonebook windows this window, its handle, the phonebook set and the
    // three dialog helpers.
    return {this, Handle(), m_session->set, m_prompt, m_confirmation, m_progress};
}

// Dial uses only the first recipient, so a Dial hand-back needs at least one; Write passes every
// recipient on with an empty text.
void CCardDashDlg::ApplyHandBack(const PhonebookHandBack &back)
{
    if (back.kind == PhonebookHandBack::Dial) {
        Dial(back.recipients.front().number, back.recipients.front().name);
    } else if (back.kind == PhonebookHandBack::Write) {
        std::vector<TNamedNumber> recipients;
        for (const Recipient &r : back.recipients)
            recipients.push_back({r.name, r.number});
        WriteMessage(recipients, "");
    }
}

// Switches to panel pair n. Unknown numbers are ignored, and a wait cursor is shown while the
// switch runs.
void CCardDashDlg::ShowPanel(int n)
{
    auto pair = m_pairs.find(n);
    if (pair == m_pairs.end()) return;
    const QCursor wait(Qt::WaitCursor);
    setCursor(wait);
    for (const auto &[number, panels] : m_pairs)
        for (QWidget *panel : {panels.first, panels.second})
            if (panel != pair->second.first && panel != pair->second.second) panel->hide();
    // Each panel of the pair gets the current lock type and no-R-UIM mode.
    for (QWidget *panel : {pair->second.first, pair->second.second})
        static_cast<CPanelBase *>(panel)->ApplyLockState(m_lockType, m_controller.NoRuimMode());
    // The read panel refreshes only when it actually became visible.
    if (n == kPanelReadMessage && m_rightRead && m_rightRead->isVisible()) m_rightRead->RefreshOnShow();
    // Focus goes to the right panel, where keys are handled, but only if it is visible.
    if (pair->second.second->isVisible()) pair->second.second->setFocus();
    // The hint's visibility depends on the panels just changed, so it is worked out again.
    ShowUnlockHint();
    unsetCursor();
}

void CCardDashDlg::SetConnectionText(const std::string &text)
{
    if (m_leftConnect) m_leftConnect->SetConnectionText(text);
}

void CCardDashDlg::SetOperatorName(const std::string &text)
{
    if (m_leftConnect) m_leftConnect->SetOperatorName(text);
}

void CCardDashDlg::SetConnectPhase(int phase)
{
    if (m_rightConnect) m_rightConnect->SetPhase(phase);
}

void CCardDashDlg::ReloadRecords()
{
    if (m_records) m_records->Refresh();
}

// The first text widens the clock once by kClockShift pixels to the left; later calls only change
// the text.
void CCardDashDlg::SetClockText(const std::string &text, bool first)
{
    QWidget *clock = GetDlgItem(kIdcClock);
    if (first && !m_clockMoved) {
        // The date needs more room than the template's "15:20".
        m_clockMoved = true;
        clock->setGeometry(clock->geometry().adjusted(-kClockShift, 0, 0, 0));
    }
    SetDlgItemText(kIdcClock, text);
}

void CCardDashDlg::ShowLockState(int lockType)
{
    // Applies a new lock type to the current panel pair, the window and tray icons, the lock
    // picture, the hint and the painted mark.
    m_lockType = lockType;
    const int current = m_controller.CurrentPanel();
    if (auto pair = m_pairs.find(current); pair != m_pairs.end())
        for (QWidget *panel : {pair->second.first, pair->second.second})
            static_cast<CPanelBase *>(panel)->ApplyLockState(lockType, m_controller.NoRuimMode());
    const QIcon icon = ProgramIcon(lockType != 0 ? kIconApplicationLocked : kIconApplication);
    setWindowIcon(icon);
    // The tray icon is removed and added again with the new picture, but only if it was there
    // before.
    if (m_mainTray.IsAdded()) {
        m_mainTray.Delete();
        m_mainTray.Add(Handle(), icon, kTrayMainTip);
    }
    ShowItem(kIdcLockPicture, lockType != 0);
    ShowUnlockHint();
    // Repaints so paintEvent draws or drops the lock mark.
    update();
}

void CCardDashDlg::AddConnectedTray(int icon, const std::string &tip, const std::string &title, const std::string &text)
{
    // The balloon is shown only if the icon was actually added.
    if (m_connectedTray.Add(Handle(), ProgramIcon(icon), tip)) m_connectedTray.ShowBalloon(title, text);
}

void CCardDashDlg::ModifyConnectedTray(int icon, const std::string &tip)
{
    m_connectedTray.Modify(ProgramIcon(icon), tip);
}

void CCardDashDlg::ShowMainBalloon(const std::string &title, const std::string &text)
{
    // The balloon stays up for kRemovalBalloonMs milliseconds.
    m_mainTray.ShowBalloon(title, text, BalloonIcon::Information, static_cast<int>(kRemovalBalloonMs));
}

int CCardDashDlg::ShowMessage(const std::string &text, unsigned type)
{
    return m_prompt.ShowMessageText(text, type);
}

void CCardDashDlg::ShowNotice(const std::string &title, const std::string &message, const std::string &detail)
{
    // The notice is a single shared window, so each call overwrites the title, message and detail
    // of the one already shown.
    CDlgMsg &notice = CDlgMsg::Instance(&DialogFont(), this);
    notice.Show();
    notice.SetTitle(title);
    notice.SetMessage(message);
    notice.SetDetail(detail);
    notice.show();
}

void CCardDashDlg::PlaySound(const std::string &file, bool loop)
{
    m_sounds.push_back(file);
    // Asynchronous; without a sound device the window stays silent.
    platform::WavePlayer().Play(platform::Paths::Resolve(platform::Paths::ProgramFolder(), file), loop);
}

void CCardDashDlg::StopSounds()
{
    platform::WavePlayer().Stop();
}

void CCardDashDlg::OpenPage(const std::string &address)
{
    // The address is opened with the desktop's default handler.
    m_pages.push_back(address);
    QDesktopServices::openUrl(QUrl(FromAnsi(address)));
}

// ---- ICallDisplayView

void CCardDashDlg::ShowScreenText(const std::string &text, bool large)
{
    if (m_leftDial) m_leftDial->ShowText(text, large);
}

void CCardDashDlg::HideNotice(const std::string &message)
{
    // Closes the shared notice only if it still shows this message, so a newer notice is left
    // alone.
    CDlgMsg *notice = CDlgMsg::Existing();
    if (notice && notice->Message() == FromAnsi(message)) notice->PostMessage(WM_CLOSE);
}

void CCardDashDlg::SetThreeWayMode(int mode)
{
    if (m_rightDial) m_rightDial->SetThreeWayMode(mode);
}

void CCardDashDlg::EnableMute(bool enable)
{
    if (m_rightDial) m_rightDial->EnableMute(enable);
}

// ---- The session's calls from other threads

void CCardDashDlg::ShowErrorMessage(int textNumber)
{
    CDialogBase::PostMessage(kMsgShowErrorText, static_cast<uintptr_t>(textNumber));
}

void CCardDashDlg::ShowHangUpDisplay()
{
    CDialogBase::PostMessage(kMsgHangUpDisplay);
}

void CCardDashDlg::ShowReconnectingDisplay()
{
    CDialogBase::PostMessage(kMsgReconnectingDisplay);
}

void CCardDashDlg::ShowDialError(const std::string &text)
{
    {
        std::lock_guard<std::mutex> guard(m_dialErrorsLock);
        // The text is queued under the lock before the message is posted, so the handler always
        // finds it there.
        m_dialErrors.push_back(text);
    }
    CDialogBase::PostMessage(kMsgDialErrorText);
}

void CCardDashDlg::SetStatusPolling(bool on)
{
    // 1 starts polling and 0 stops it; the timer is changed only on the window's thread.
    CDialogBase::PostMessage(kMsgStatusPolling, on ? 1 : 0);
}

} // namespace carddash::ui
