// The main window's decisions: panels, buttons, the connection display and
// tray icon, the status pictures, the clock, removal and the close request.
#include "carddash/ui/MainController.h"

#include "card/AppLog.h"
#include "card/CardMessages.h"
#include "card/DeviceDetection.h"
#include "card/DialThread.h"
#include "card/RasConnection.h"
#include "card/TextTable.h"
#include "carddash/ui/MainNames.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/OsVersion.h"
#include "platform/Ras.h"

#include <ctime>
#include <mutex>

namespace carddash::ui {
namespace {

// One mutex guards all fields of the single network clock, so Set, IsSet, Now and Reset may be
// called from the card thread and the window thread alike.
std::mutex g_clockLock;

// The button of each panel pair but the first.
constexpr std::pair<int, int> kPanelButtons[] = {{kIdcRecords, kPanelRecords},
                                                 {kIdcVoice, kPanelDialPad},
                                                 {kIdcCallRecords, kPanelCallRecords},
                                                 {kIdcWriteMessage, kPanelWriteMessage},
                                                 {kIdcReadMessage, kPanelReadMessage}};

} // namespace

// ---- CNetworkClock

CNetworkClock &CNetworkClock::Instance()
{
    // A function-local static is built on first use. Build, OnTimer and OnSignal all share this
    // one clock.
    static CNetworkClock clock;
    return clock;
}

// The clock takes the network time once. It keeps the tick count of that moment so Now can advance
// the time without asking the card again.
void CNetworkClock::Set(int64_t time)
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    // Only the first Set after construction or Reset takes effect. Later readings are ignored, so
    // the shown time does not jump between card reports.
    if (m_set) return;
    m_set = true;
    m_time = time;
    m_tick = platform::GetTickCount64();
}

bool CNetworkClock::IsSet() const
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    return m_set;
}

int64_t CNetworkClock::Now() const
{
    std::lock_guard<std::mutex> guard(g_clockLock);
    // Until the network time is set, the computer's own clock is used.
    if (!m_set) return static_cast<int64_t>(std::time(nullptr));
    // Whole seconds since Set are added. For example, Set(1000) at tick 50000 ms and Now at tick
    // 53999 ms gives 1000 + 3999 / 1000 = 1003; the extra 999 ms is dropped by integer division.
    return m_time + static_cast<int64_t>((platform::GetTickCount64() - m_tick) / 1000);
}

void CNetworkClock::Reset()
{
    // Clearing the flag lets the next Set take effect. Until then, OnSignal keeps asking the card
    // for its time.
    std::lock_guard<std::mutex> guard(g_clockLock);
    m_set = false;
    m_time = 0;
    m_tick = 0;
}

// ---- CMainController

CMainController::CMainController(IMainView &view, IMainSession &session, int lockType)
    : m_view(view), m_session(session), m_lockType(lockType), m_pages(ReadOperatorPages())
{
}

void CMainController::SetLockType(int lockType)
{
    // m_lockType is stored first because ShowPanel and EnableButtons below both read it.
    m_lockType = lockType;
    m_view.ShowLockState(lockType);
    // Everything locked: whatever view was shown, the window shows the
    // connect view, whose panels the lock hides (the dial pad opens again
    // from the voice button, for the emergency numbers).
    if (lockType == 1) ShowPanel(kPanelConnect);
    EnableButtons();
}

void CMainController::Build()
{
    // Every status picture starts hidden; the signal and network-type pictures appear once the
    // first poll reports them.
    m_view.ShowItem(kIdcPortal, false);
    for (int id = kIdcSignalLevel0; id <= kIdcNoService; ++id)
        m_view.ShowItem(id, false);
    // A shown id of 0 is also what OnNetworkType passes for a type above 2. Here it leaves none of
    // the three network-type pictures shown.
    ShowOnly(kIdcNetworkType0, 3, 0);
    m_view.ShowItem(kIdcNewMessage, false);
    m_view.ShowItem(kIdcVoiceMail, false);
    m_view.ShowItem(kIdcConnectedPicture, false);
    m_view.SetConnectionText(IdleConnectionText(kDialIdle));
    m_view.SetConnectPhase(kPhaseDisconnected);
    ShowPanel(kPanelConnect);
    m_view.ShowLockState(m_lockType);
    EnableButtons();
    // The timers start before the immediate clock post and poll below, so later updates follow on
    // their own periods.
    m_view.SetTimer(kTimerClock, kClockPeriodMs);
    m_view.SetTimer(kTimerPoll, kPollPeriodMs);
    // The clock and the signal are shown at once rather than after the
    // timers' first periods.
    m_view.Post(events::Clock{CNetworkClock::Instance().Now()});
    m_session.PollNetwork();
}

void CMainController::EnableButtons()
{
    // ButtonEnabling gives the base state. The loops below can only disable further, never
    // re-enable a button the lock turned off.
    for (const auto &[id, enabled] : ButtonEnabling(m_lockType, m_noRuim))
        m_view.EnableItem(id, enabled);
    // A pair this window does not have cannot be opened.
    for (const auto &[id, panel] : kPanelButtons)
        if (!m_view.HasPanel(panel)) m_view.EnableItem(id, false);
    // The phonebook button is disabled when the view reports no phonebook window.
    if (!m_view.HasPhonebookWindow()) m_view.EnableItem(kIdcPhonebook, false);
}

void CMainController::ShowPanel(int n)
{
    // Panel numbers outside the connect-to-read-message range, or panels this window lacks, are
    // ignored.
    if (n < kPanelConnect || n > kPanelReadMessage || !m_view.HasPanel(n)) return;
    // A request for the panel already shown is dropped. The one exception is the read-message
    // panel while messages are not yet loaded, which is passed to the view again on every request.
    if (n == m_currentPanel && !(n == kPanelReadMessage && !m_session.MessagesLoaded())) return;
    m_currentPanel = n;
    m_view.ShowPanel(n);
}

bool CMainController::BeginDial()
{
    // A data connection through the modem port holds the card: no call.
    if (!m_session.UsesRelayer() && m_session.DialState() != 0) {
        m_view.ShowMessage(GetText(kTextOnlineLocked), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    ShowPanel(kPanelDialPad);
    return true;
}

void CMainController::ShowOnly(int first, int count, int shown)
{
    // The ids first to first+count-1 must be consecutive. Only the one equal to shown is shown;
    // for example, shown = kIdcNetworkType0 + 2 shows just the third picture, and a shown id
    // outside the range hides them all.
    for (int id = first; id < first + count; ++id)
        m_view.ShowItem(id, id == shown);
}

void CMainController::OnEvent(const DashEvent &event)
{
    // if constexpr picks each branch at compile time for the variant's active type. Event types
    // not listed compile to an empty body.
    std::visit(
        [this](const auto &e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, events::NewMessages>) {
                OnNewMessages(e);
            } else if constexpr (std::is_same_v<E, events::StorageFull>) {
                m_view.ShowMessage(GetText(kTextStorageFull), platform::MB_OK | platform::MB_ICONWARNING);
            } else if constexpr (std::is_same_v<E, events::MessageArrived>) {
                m_session.ReadArrivedMessage(e.storage, e.index);
            } else if constexpr (std::is_same_v<E, events::DialState>) {
                OnDialEvent(e.state);
            } else if constexpr (std::is_same_v<E, events::Signal>) {
                OnSignal(e.level, e.noService);
            } else if constexpr (std::is_same_v<E, events::Clock>) {
                OnClock(e.time);
            } else if constexpr (std::is_same_v<E, events::DialEnded>) {
                OnDisconnected(e.errorStays);
            } else if constexpr (std::is_same_v<E, events::Connected>) {
                OnConnected();
            } else if constexpr (std::is_same_v<E, events::VoiceMessage>) {
                m_view.ShowMessage(GetText(kTextVoiceMessage), platform::MB_OK | platform::MB_ICONINFORMATION);
            } else if constexpr (std::is_same_v<E, events::NetworkName>) {
                m_view.SetOperatorName(m_session.NetworkName());
            } else if constexpr (std::is_same_v<E, events::Suspend>) {
                // The session is shut down before the message loop ends, so the card work finishes
                // while the window still exists.
                m_session.Shutdown();
                m_view.EndMessageLoop();
            } else if constexpr (std::is_same_v<E, events::DeviceRemoved>) {
                OnDeviceRemoved();
            } else if constexpr (std::is_same_v<E, events::NetworkType>) {
                OnNetworkType(e.type);
            } else if constexpr (std::is_same_v<E, events::CloseWorkDone>) {
                // The flag is set before the close is posted, so OnCloseRequest's first check lets
                // the close through.
                m_closeWorkDone = true;
                m_view.PostClose();
            }
            // The others change nothing of this window (the window itself
            // handles the names, the call events and the dial pad's panel).
        },
        event);
}

void CMainController::OnTimer(unsigned id)
{
    switch (id) {
    case kTimerClock:
        // The clock goes through a posted event rather than straight to OnClock, the same path
        // Build uses for the first display.
        m_view.Post(events::Clock{CNetworkClock::Instance().Now()});
        break;
    case kTimerTraffic:
        // The traffic timer can still fire after the connection drops; in that case it changes
        // nothing.
        if (m_session.DialState() == kDialConnected) UpdateTrafficDisplay();
        break;
    case kTimerPoll:
        m_session.PollNetwork();
        break;
    case kTimerRemovalEnd:
        // The removal timer is killed first so that the close is posted only once. OnCloseRequest
        // then allows the close because the device is no longer detected.
        m_view.KillTimer(kTimerRemovalEnd);
        m_view.PostClose();
        break;
    default:
        break;
    }
}

void CMainController::OnDialEvent(uint32_t state)
{
    // From the first dial-up event on, the modem port belongs to the
    // connection: DevService cannot be polled.
    if (UsesDevService() && !m_pollingStopped) {
        m_view.KillTimer(kTimerPoll);
        m_pollingStopped = true;
    }
    // A failed dial's error stays: later states of that dial do not replace it.
    const std::string text = StateText(state);
    // m_dialErrorShown is set by ShowDialError and cleared by StartConnecting and
    // ShowReconnectingDisplay. States without text leave the panel as it is.
    if (!text.empty() && !m_dialErrorShown) m_view.SetConnectionText(text);
    if (state == platform::kRasConnected) {
        // With DevService polling stopped, the signal pictures would no longer be updated, so they
        // are hidden while connected.
        if (UsesDevService())
            for (int id = kIdcSignalLevel0; id <= kIdcNoService; ++id)
                m_view.ShowItem(id, false);
        m_view.ShowItem(kIdcConnectedPicture, true);
        OnConnected();
    } else {
        // Any state other than connected hides both portal buttons until the connection comes up
        // or drops.
        m_view.ShowItem(kIdcPortalConnect, false);
        m_view.ShowItem(kIdcPortal, false);
    }
}

void CMainController::OnConnected()
{
    // The type the last poll reported (the card is not asked here: with
    // DevService the connection has its port now).
    const bool highSpeed = m_systemMode == 0;
    const ConnectedTrayTexts texts = ConnectedTrayTextNumbers(platform::UserDefaultUILanguage(), highSpeed);
    // The tip number is kept so UpdateTrafficDisplay can set the same tip each time it swaps the
    // icon.
    m_trayTip = texts.tip;
    m_view.AddConnectedTray(ConnectedTrayIcon(platform::GetOsCode(), kTrafficIdle), GetText(texts.tip), GetText(texts.title),
                            GetText(texts.text));
    m_connectedTray = true;
    m_view.SetTimer(kTimerTraffic, kTrafficPeriodMs);
    m_view.SetConnectPhase(kPhaseConnected);
    m_view.ShowItem(kIdcPortal, true);
    m_view.ShowItem(kIdcPortalConnect, false);

    // Pending requests decide which page opens. A portal request opens the portal, then the
    // download page if that is also pending. A download request alone opens only the download
    // page. With neither pending, the home page opens.
    if (m_portalPending) {
        m_portalPending = false;
        m_view.OpenPage(m_pages.portal);
    } else if (m_afterConnectPending) {
        m_afterConnectPending = false;
        m_view.OpenPage(m_pages.download);
        return;
    } else {
        m_view.OpenPage(m_pages.home);
        if (m_portalPending) {
            m_portalPending = false;
            m_view.OpenPage(m_pages.portal);
        }
    }
    if (m_afterConnectPending) {
        m_afterConnectPending = false;
        m_view.OpenPage(m_pages.download);
    }
}

void CMainController::OnDisconnected(bool errorStays)
{
    if (UsesDevService()) {
        // Polling resumes on disconnect, and the poll below refreshes the signal display at once
        // instead of waiting a full period.
        m_view.SetTimer(kTimerPoll, kPollPeriodMs);
        m_pollingStopped = false;
    }
    m_session.PollNetwork();
    m_view.KillTimer(kTimerTraffic);
    // A dial that failed keeps its error in the panel until the user acts.
    if (!errorStays) m_view.SetConnectionText(GetText(kTextConnectionDropped));
    m_view.ShowItem(kIdcConnectedPicture, false);
    // The tray icon is deleted only if OnConnected added it, so a failed dial that never connected
    // removes nothing.
    if (m_connectedTray) m_view.DeleteConnectedTray();
    m_connectedTray = false;
    m_view.ShowItem(kIdcPortalConnect, true);
    m_view.ShowItem(kIdcPortal, false);
    m_view.SetConnectPhase(kPhaseDisconnected);
    // The records are reloaded after each disconnect.
    m_view.ReloadRecords();
}

void CMainController::UpdateTrafficDisplay()
{
    const TTrafficBlock block = m_session.UpdateTraffic();
    // The connection text is updated even when no tray icon exists; only the icon change needs the
    // tray.
    m_view.SetConnectionText(BuildConnectionText(block));
    if (!m_connectedTray) return;
    // The icon follows the rates. For example, a receive rate of 0 and a send rate of 1200 gives
    // kTrafficSending.
    const int kind = TrafficKind(block.receiveRate, block.sendRate);
    m_view.ModifyConnectedTray(ConnectedTrayIcon(platform::GetOsCode(), kind), GetText(m_trayTip));
}

void CMainController::OnSignal(int level, bool noService)
{
    // A true noService maps to 1, the value SignalPicture treats as no service.
    const int shown = SignalPicture(level, noService ? 1 : 0);
    for (int id = kIdcSignalLevel0; id <= kIdcNoService; ++id)
        m_view.ShowItem(id, id == shown);
    // The card's time, once: read on the card thread, shown when it comes.
    if (level > 0 && level <= 5 && !CNetworkClock::Instance().IsSet()) m_session.RequestNetworkTime();
}

void CMainController::OnNetworkType(int type)
{
    // The type is kept for OnConnected, which must not ask the card once the connection holds the
    // port.
    m_systemMode = type;
    ShowOnly(kIdcNetworkType0, 3, NetworkTypePicture(type));
}

void CMainController::OnClock(int64_t time)
{
    // m_firstClock is true only for the first clock text this controller sends to the view.
    m_view.SetClockText(ClockText(time), m_firstClock);
    m_firstClock = false;
}

void CMainController::OnNewMessages(const events::NewMessages &news)
{
    const Announcement announcement = NewMessageAnnouncement(news);
    const bool voiceMail = news.kind == events::NewMessages::Kind::VoiceMail;
    m_view.PlaySound(kSoundMessage, false);
    m_view.ShowNotice(GetText(kTextNoticeTitle), announcement.title, announcement.line);
    m_view.ShowItem(voiceMail ? kIdcVoiceMail : kIdcNewMessage, true);
    // When fully locked the current panel stays; otherwise the read-message panel opens for the
    // new messages.
    if (m_lockType != 1) ShowPanel(kPanelReadMessage);
}

void CMainController::OnDeviceRemoved()
{
    // A removal is handled once, even if several removal events arrive.
    if (m_removalHandled) return;
    // Another device went: the card is still here.
    if (m_session.IsDeviceDetected()) return;
    m_removalHandled = true;
    // m_deviceRemoved makes OnCloseRequest show notices instead of asking questions.
    m_deviceRemoved = true;
    WriteAppLog("Device removed");
    m_session.HandleRemoval();
    m_view.ShowMainBalloon(kRemovalBalloonTitle, GetText(kTextCardRemoved));
    // The balloon stays for its time; then the window closes (the close
    // request allows it at once: the card is gone).
    m_view.SetTimer(kTimerRemovalEnd, kRemovalBalloonMs);
}

void CMainController::OnCommand(int id)
{
    switch (id) {
    case kIdcConnect:
        ShowPanel(kPanelConnect);
        break;
    case kIdcRecords:
        ShowPanel(kPanelRecords);
        break;
    case kIdcVoice:
        OnVoiceButton();
        break;
    case kIdcCallRecords:
        ShowPanel(kPanelCallRecords);
        break;
    case kIdcWriteMessage:
        // Writing a message is refused while online through the modem port.
        if (!OnlineThroughModem())
            ShowPanel(kPanelWriteMessage);
        else
            m_view.ShowMessage(GetText(kTextOnlineLocked), platform::MB_OK | platform::MB_ICONINFORMATION);
        break;
    case kIdcReadMessage:
        // Reading is allowed online through the modem only if the messages were loaded before,
        // since the card cannot be read then.
        if (!OnlineThroughModem() || m_session.MessagesLoaded())
            ShowPanel(kPanelReadMessage);
        else
            m_view.ShowMessage(GetText(kTextReadMessagesFirst), platform::MB_OK | platform::MB_ICONINFORMATION);
        break;
    case kIdcPortalConnect:
        OnPortalConnect();
        break;
    case kIdcPortal:
        m_view.OpenPage(m_pages.portal);
        break;
    case kCmdDialerUpgrade:
        OnDialerUpgrade();
        break;
    case kCmdDisconnect:
        // The tray menu's: only while a connection is up.
        if (m_session.DialState() == kDialConnected) Disconnect();
        break;
    default:
        break;
    }
}

void CMainController::OnVoiceButton()
{
    // mode starts at 1, so only a successful query that returns 0 counts as data-only. When the
    // query fails, the short-circuit skips the check.
    int mode = 1;
    if (m_session.QueryNetworkMode(mode) && mode == 0) {
        // The card works in its data-only mode.
        m_view.ShowMessage(GetText(kTextDataOnlyMode), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Through the relayer the dial pad works even while connected; otherwise it needs an idle dial
    // state.
    if (m_session.UsesRelayer() || m_session.DialState() == kDialIdle)
        ShowPanel(kPanelDialPad);
    else
        m_view.ShowMessage(GetText(kTextOnlineLocked), platform::MB_OK | platform::MB_ICONINFORMATION);
}

void CMainController::StartConnecting()
{
    // The display changes only when the dial thread actually started.
    if (m_session.StartDialThread()) {
        m_dialErrorShown = false;
        m_view.SetConnectPhase(kPhaseConnecting);
        m_view.SetConnectionText(IdleConnectionText(kDialDialing));
    }
}

void CMainController::OnPortalConnect()
{
    // The request is remembered even when a call blocks the dial or a dial is already running, so
    // the portal opens on the next connection.
    m_portalPending = true;
    if (m_session.CallActive())
        m_view.ShowMessage(GetText(kTextCallActive), platform::MB_OK | platform::MB_ICONINFORMATION);
    else if (m_session.DialState() == kDialIdle)
        StartConnecting();
}

void CMainController::OnDialerUpgrade()
{
    // When connected, the download page opens at once. Otherwise the request waits for
    // OnConnected.
    if (m_session.DialState() == kDialConnected)
        m_view.OpenPage(m_pages.download);
    else
        m_afterConnectPending = true;
    if (m_session.CallActive())
        m_view.ShowMessage(GetText(kTextCallActive), platform::MB_OK | platform::MB_ICONINFORMATION);
    else if (m_session.DialState() == kDialIdle)
        StartConnecting();
}

void CMainController::Connect()
{
    if (m_session.CallActive()) {
        m_view.ShowMessage(GetText(kTextCallActive), platform::MB_OK);
        return;
    }
    if (m_session.DialState() == kDialIdle) StartConnecting();
}

void CMainController::Disconnect()
{
    // Nothing happens unless the user answers yes. The hang-up display follows later, from the
    // session's events.
    if (m_view.ShowMessage(GetText(kTextAskDisconnect), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return;
    m_session.Disconnect();
    m_view.SetConnectPhase(kPhaseDisconnecting);
}

void CMainController::ShowHangUpDisplay()
{
    m_view.KillTimer(kTimerTraffic);
    // The tray icon is removed only if one was added, and the flag is cleared either way.
    if (m_connectedTray) m_view.DeleteConnectedTray();
    m_connectedTray = false;
    m_view.SetConnectionText(IdleConnectionText(kDialHangingUp));
    m_view.ShowItem(kIdcPortalConnect, false);
    m_view.ShowItem(kIdcPortal, false);
}

void CMainController::ShowReconnectingDisplay()
{
    // A redial takes the modem port again, so DevService polling stops as it does on the first
    // dial event.
    if (UsesDevService()) {
        m_view.KillTimer(kTimerPoll);
        m_pollingStopped = true;
    }
    m_dialErrorShown = false; // a redial: its states are shown
    m_view.SetConnectionText(GetText(kTextReconnecting));
    m_view.ShowItem(kIdcConnectedPicture, false);
}

void CMainController::ShowDialError(const std::string &text)
{
    // Later dial states no longer overwrite this text; see OnDialEvent.
    m_dialErrorShown = true;
    m_view.SetConnectionText(text);
}

bool CMainController::OnCloseRequest()
{
    // Once the close work is done, the close always proceeds.
    if (m_closeWorkDone) return true;
    // The end's card work runs already: its end closes the window.
    if (m_closing) return false;
    // With the card gone there is nothing to end, so the window closes at once.
    if (!m_session.IsDeviceDetected()) return true;
    // Without a service and without a connection there is nothing to end.
    // (While DevService's port belongs to a connection there is no service
    // either; that connection is still asked about below.)
    if (!m_session.HasService() && m_session.DialState() == kDialIdle) return true;

    // Any dial state but idle needs hanging up, including dialing and hanging-up states.
    const bool hangUp = m_session.DialState() != kDialIdle;
    if (hangUp) {
        if (m_deviceRemoved) {
            m_view.ShowMessage(GetText(kTextDroppedAtExit), platform::MB_OK);
        } else if (!m_quietClose &&
                   m_view.ShowMessage(GetText(kTextAskExitOnline), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) ==
                       platform::IDCANCEL) {
            // A cancel returns before m_closing is set, so a later close request asks again. With
            // m_quietClose set, no question is asked.
            return false;
        }
    }
    const bool endCall = m_session.CallActive();
    if (endCall) {
        if (m_deviceRemoved) {
            m_view.ShowMessage(GetText(kTextCallEndedAtExit), platform::MB_OK);
        } else if (!m_quietClose &&
                   m_view.ShowMessage(GetText(kTextAskEndCall), platform::MB_OKCANCEL | platform::MB_ICONQUESTION) ==
                       platform::IDCANCEL) {
            return false;
        }
    }
    // Hanging up, ending the call and powering the card off run on the
    // card thread; the window goes out of sight meanwhile and closes when
    // they are done.
    m_closing = true;
    m_view.HideWhileClosing();
    m_session.BeginCloseWork(hangUp, endCall);
    return false;
}

// ---- Menus

CPopupMenu CMainController::SettingMenu() const
{
    CPopupMenu menu;
    const int dialState = m_session.DialState();
    menu.Append(kCmdSettings, GetText(kTextSettingsMenu));
    // Settings need both an unlocked card and an idle dial.
    menu.Enable(kCmdSettings, m_lockType != 1 && dialState == kDialIdle);
    // Call forwarding dials its service code like any call; call waiting's
    // dialog sends nothing, so it is not offered.
    menu.Append(kCmdForwarding, GetText(kTextCallForwardingMenu));
    menu.Enable(kCmdForwarding, m_lockType != 1);
    menu.AppendSeparator();
    // The lock-code item reads as unlock for any lock type but 0.
    menu.Append(kCmdLockCode, GetText(m_lockType != 0 ? kTextUnlockCodeMenu : kTextLockCodeMenu));
    menu.Append(kCmdChangeLockCode, GetText(kTextChangeLockCodeMenu));
    menu.AppendSeparator();
    menu.Append(kCmdDialerUpgrade, GetText(kTextDialerUpgrade));
    // The upgrade item is disabled only while dialing or hanging up; when idle it starts a dial,
    // and when connected it opens the download page.
    menu.Enable(kCmdDialerUpgrade, dialState != kDialDialing && dialState != kDialHangingUp);
    return menu;
}

CPopupMenu CMainController::HelpMenu() const
{
    CPopupMenu menu;
    menu.Append(kCmdHelp, GetText(kTextHelpMenu));
    menu.Append(kCmdAbout, GetText(kTextAbout));
    return menu;
}

CPopupMenu CMainController::TrayMenu(bool windowShown) const
{
    CPopupMenu menu;
    menu.Append(kCmdRestore, GetText(kTextRestore) + "(&R)");
    // Exactly one of restore and minimise is enabled, depending on whether the window is shown.
    menu.Enable(kCmdRestore, !windowShown);
    menu.Append(kCmdMinimise, GetText(kTextTipMinimise) + "(&N)");
    menu.Enable(kCmdMinimise, windowShown);
    menu.AppendSeparator();
    // The disconnect item appears only while connected, the same check OnCommand makes before
    // disconnecting.
    if (m_session.DialState() == kDialConnected) {
        menu.Append(kCmdDisconnect, GetText(kTextDisconnect));
        menu.AppendSeparator();
    }
    menu.Append(kCmdClose, GetText(kTextTipClose) + "(&C)");
    menu.AppendSeparator();
    menu.Append(kCmdAbout, GetText(kTextAbout));
    return menu;
}

} // namespace carddash::ui
