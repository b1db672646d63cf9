// CMainController: what the dashboard's main window decides, without
// widgets. The window (CCardDashDlg) forwards its events, timers, button
// commands and close requests here; the controller answers by telling the
// window what to show (IMainView) and the device session what to do
// (IMainSession). Tests drive it with a recording view and a scripted
// session.
#pragma once

#include "card/DashEvents.h"
#include "card/TrafficMeter.h"
#include "carddash/ui/MainRules.h"
#include "carddash/ui/PopupMenu.h"

#include <cstdint>
#include <string>

namespace carddash::ui {

// What the window shows. Every call comes on the window's thread.
class IMainView {
public:
    virtual void ShowItem(int id, bool show) = 0;
    virtual void EnableItem(int id, bool enable) = 0;
    // Whether the window has the panel pair n (1 to 6), and the phonebook window.
    virtual bool HasPanel(int n) = 0;
    virtual bool HasPhonebookWindow() = 0;
    // Shows pair n in the two panel areas.
    virtual void ShowPanel(int n) = 0;
    // The left connect panel: its connection text (control 1023) and
    // operator name (1019).
    virtual void SetConnectionText(const std::string &text) = 0;
    virtual void SetOperatorName(const std::string &text) = 0;
    // The right connect panel's buttons (kPhase...).
    virtual void SetConnectPhase(int phase) = 0;
    // The records panel reads the record list again.
    virtual void ReloadRecords() = 0;
    // The clock's text; the first time the clock is widened to the left.
    virtual void SetClockText(const std::string &text, bool first) = 0;
    // The panels, the icon and the painted "Locked" follow the lock type.
    virtual void ShowLockState(int lockType) = 0;
    virtual void SetTimer(unsigned id, uint32_t periodMs) = 0;
    virtual void KillTimer(unsigned id) = 0;
    // The connected tray icon (1060): added with its balloon, modified, deleted.
    virtual void AddConnectedTray(int icon, const std::string &tip, const std::string &title,
                                  const std::string &text) = 0;
    virtual void ModifyConnectedTray(int icon, const std::string &tip) = 0;
    virtual void DeleteConnectedTray() = 0;
    // A balloon of the main tray icon.
    virtual void ShowMainBalloon(const std::string &title, const std::string &text) = 0;
    // A message box with caption text 561; the button pressed.
    virtual int ShowMessage(const std::string &text, unsigned type) = 0;
    // The sliding notice.
    virtual void ShowNotice(const std::string &title, const std::string &message, const std::string &detail) = 0;
    // A sound file relative to the program folder, played asynchronously.
    virtual void PlaySound(const std::string &file, bool loop) = 0;
    virtual void StopSounds() = 0;
    virtual void OpenPage(const std::string &address) = 0;
    // Queues an event for the window's thread (from any thread).
    virtual void Post(DashEvent event) = 0;
    // A close request to the window, and the end of its message loop.
    virtual void PostClose() = 0;
    // The window leaves the screen (and its tray) while the program's end
    // runs on the card thread.
    virtual void HideWhileClosing() = 0;
    virtual void EndMessageLoop() = 0;

protected:
    ~IMainView() = default;
};

// What the window asks of the device session.
class IMainSession {
public:
    virtual int DialState() = 0;
    virtual bool UsesRelayer() = 0;
    virtual bool HasService() = 0;
    virtual bool IsDeviceDetected() = 0;
    // The network poll, on the session's card thread; its answers come as
    // events (NetworkType, Signal).
    virtual void PollNetwork() = 0;
    virtual bool StartDialThread() = 0;
    // The connect panel's disconnect: the dial thread hangs up.
    virtual void Disconnect() = 0;
    virtual void Shutdown() = 0;
    // The traffic meter brought up to date.
    virtual TTrafficBlock UpdateTraffic() = 0;
    // Reads the card's time on the card thread; when it answers, the
    // network clock is set and a Clock event posted.
    virtual void RequestNetworkTime() = 0;
    // The network mode query (slot 22) with its result preset to non-zero:
    // true when the result came back 0. The card is asked off the window's
    // thread; the window keeps handling its events meanwhile.
    virtual bool QueryNetworkMode(int &mode) = 0;
    virtual bool MessagesLoaded() = 0;
    virtual std::string NetworkName() = 0;
    // A message arrived at this index of a card storage: read (off the
    // window's thread) and filed by the message workflows.
    virtual void ReadArrivedMessage(CardStorage storage, int index) = 0;
    virtual bool CallActive() = 0;
    // The program's end on the card thread: the connection hung up (its
    // record stored), the call ended (waiting for its end a while), the
    // card powered off (the models that want it), the acceleration client
    // ended, then a CloseWorkDone event.
    virtual void BeginCloseWork(bool hangUp, bool endCall) = 0;
    // The card was pulled out: on the card thread, the record of the
    // connection it cut is stored and the call manager lets go of it.
    virtual void HandleRemoval() = 0;

protected:
    ~IMainSession() = default;
};

// The process-wide network clock: the card's time captured once, moved on
// by the tick count since.
class CNetworkClock {
public:
    static CNetworkClock &Instance();
    // Stores the time and the tick count the first time only.
    void Set(int64_t time);
    bool IsSet() const;
    // The captured time plus the whole seconds since, or the PC's time.
    int64_t Now() const;
    // Forgets the capture (tests).
    void Reset();

private:
    bool m_set = false;
    int64_t m_time = 0;
    uint64_t m_tick = 0;
};

class CMainController {
public:
    CMainController(IMainView &view, IMainSession &session, int lockType);

    // ---- State of the start-up (Part of the window's life).
    int LockType() const { return m_lockType; }
    void SetLockType(int lockType);
    bool NoRuimMode() const { return m_noRuim; }
    void SetNoRuimMode(bool on) { m_noRuim = on; }
    bool QuietClose() const { return m_quietClose; }
    void SetQuietClose(bool on) { m_quietClose = on; }
    bool DeviceRemoved() const { return m_deviceRemoved; }
    int CurrentPanel() const { return m_currentPanel; }

    // The window is built: buttons, panels, lock display, timers 1001 and 1004.
    void Build();
    // Enables the buttons by the lock type (and the panels the window has).
    void EnableButtons();
    void ShowPanel(int n);
    // The main window's dial request: switches to the dial pad when a call
    // may be placed (through Relayer, or no data connection), otherwise
    // tells the user to disconnect first and answers false.
    bool BeginDial();

    // An event of the session, the panels or the system watches.
    void OnEvent(const DashEvent &event);
    void OnTimer(unsigned id);
    // A button of the main window or a menu command.
    void OnCommand(int id);
    // The close request: true when the window may close now. After the
    // questions, the program's card work runs off the window's thread and
    // its end (CloseWorkDone) requests the close again.
    bool OnCloseRequest();
    bool Closing() const { return m_closing; }

    // The menus as they are shown now. The Setting menu's PIN entries
    // (32783, 32784) are added by the window where the PIN flows run.
    CPopupMenu SettingMenu() const;
    CPopupMenu HelpMenu() const;
    // Both tray icons' menu: Restore for a window out of sight (hidden or
    // minimised), Minimise for one in sight, Disconnect while connected.
    CPopupMenu TrayMenu(bool windowShown) const;

    // The connect panel's buttons (the right connect panel forwards them).
    void Connect();
    void Disconnect();
    // What the dial thread shows (marshalled to the window's thread): the
    // hang-up, the wait before a redial, a dial-up error's text.
    void ShowHangUpDisplay();
    void ShowReconnectingDisplay();
    void ShowDialError(const std::string &text);

    bool PortalPending() const { return m_portalPending; }
    bool AfterConnectPending() const { return m_afterConnectPending; }

private:
    void OnDialEvent(uint32_t state);
    void OnConnected();
    void OnDisconnected(bool errorStays);
    void OnSignal(int level, bool noService);
    void OnNetworkType(int type);
    void OnClock(int64_t time);
    void OnDeviceRemoved();
    void UpdateTrafficDisplay();
    void OnNewMessages(const events::NewMessages &news);
    void OnVoiceButton();
    void OnPortalConnect();
    void OnDialerUpgrade();
    void StartConnecting();
    void ShowOnly(int first, int count, int shown);
    bool UsesDevService() { return !m_session.UsesRelayer(); }
    bool OnlineThroughModem() { return !m_session.UsesRelayer() && m_session.DialState() != 0; }

    IMainView &m_view;
    IMainSession &m_session;
    int m_lockType;
    bool m_noRuim = false;
    bool m_quietClose = false;
    bool m_deviceRemoved = false;
    bool m_removalHandled = false;
    bool m_firstClock = true;
    bool m_pollingStopped = false;
    bool m_connectedTray = false;
    bool m_dialErrorShown = false; // a dial's error is in the panel until the next dial
    int m_currentPanel = 0;
    bool m_portalPending = false;
    bool m_afterConnectPending = false;
    int m_trayTip = 0;
    int m_systemMode = -1; // the last network type the polls reported; -1 none yet
    bool m_closing = false, m_closeWorkDone = false;
    OperatorPages m_pages;
};

// The timer that ends the program after the card's removal balloon.
constexpr unsigned kTimerRemovalEnd = 1011;

} // namespace carddash::ui
