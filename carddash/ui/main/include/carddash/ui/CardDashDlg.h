// CCardDashDlg: the dashboard's main window (template 102), a thin view
// over its controller (CMainController) and its device session
// (CDashboardSession). It builds the skinned window with its buttons,
// status pictures and panel areas, runs the start-up, turns posted
// messages, timers, clicks, keys, menus and tray clicks into the
// controller's calls, and shows what the controller decides.
#pragma once

#include "card/MobileManagerSMSSession.h"
#include "card/contacts/PhonebookWorkflows.h"
#include "carddash/ui/CallDisplay.h"
#include "carddash/ui/CallRecordPanels.h"
#include "carddash/ui/ConnectPanels.h"
#include "carddash/ui/DashboardSession.h"
#include "carddash/ui/DialPadPanels.h"
#include "carddash/ui/DialogSK.h"
#include "carddash/ui/DlgPhoneBook.h"
#include "carddash/ui/DlgDelConfirm.h"
#include "carddash/ui/MainController.h"
#include "carddash/ui/MainCtrl.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/OffThreadCommon.h"
#include "carddash/ui/PhoneBookDialogs.h"
#include "carddash/ui/ProgressDialog.h"
#include "carddash/ui/SMSPanels.h"
#include "carddash/ui/StartupSequence.h"
#include "carddash/ui/TrayIcon.h"
#include "platform/Sync.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace platform {
class CDeviceWatch;
}

namespace carddash {
class CShowRequests;
class CSuspendWatch;
class CUserFileNoticePresenter;
}

namespace carddash::ui {

class CPinLockCommands;

class CCardDashDlg : public CDialogSK,
                     public IMainCtrl,
                     private IMainView,
                     private IStartupHost,
                     private IMobileManagerOwner,
                     private ISMSWindow,
                     private ICallDisplayView {
public:
    CCardDashDlg(platform::IDeviceEnumerator &devices, std::unique_ptr<IServiceLibrary> library,
                 std::unique_ptr<ISoundLibrary> sound);
    ~CCardDashDlg() override;

    CMainController &Controller() { return m_controller; }
    CDashboardSession &Session() { return *m_session; }
    const StartupResult &Startup() const { return m_startup; }
    // The notices about the user's files wait until the window is shown
    // after its start-up and the splash and the progress window are gone,
    // and then come over it (called before the start-up; the presenter
    // outlives the window).
    void HoldNoticesUntilStarted(CUserFileNoticePresenter &notices);
    // A second start of the dashboard or QuickDial (ShowRequests.h, in the
    // one-instance lock's folder) brings the window forward, from the tray
    // when it is hidden; during the start-up, the splash and progress window.
    void ListenForSecondStarts(const std::string &lockFolder);
    void BringForward();
    CDlgLeftPanelConnect *LeftConnect() const { return m_leftConnect; }
    CDlgRightPanelConnect *RightConnect() const { return m_rightConnect; }
    CDlgRightPanelConnectRecords *RecordsPanel() const { return m_records; }
    CDlgLeftPanelWriteSMS *LeftWrite() const { return m_leftWrite; }
    CDlgRightPanelWriteSMS *RightWrite() const { return m_rightWrite; }
    CDlgLeftPanelReadSMS *LeftRead() const { return m_leftRead; }
    CDlgRightPanelReadSMS *RightRead() const { return m_rightRead; }
    // The phonebook dialogs the save-number path of the panels opens (the
    // destination, then the contact detail).
    void SetPhonebookDialogs(IPhonebookDestinationDialog *destination, IContactDetailDialog *detail)
    {
        m_destinationDialog = destination;
        m_detailDialog = detail;
    }
    // The recipient dialogs of the write panel (tests replace them).
    void SetRecipientDialogs(IRecipientDialogs *dialogs) { m_recipientDialogsInUse = dialogs; }
    CDlgLeftPanelDialUp *LeftDialPad() const { return m_leftDial; }
    CDlgRightPanelDialUp *RightDialPad() const { return m_rightDial; }
    CLeftPanelDialRecord *LeftCallRecord() const { return m_leftCallRecord; }
    CDlgRightPanelDialUpRecords *CallRecordsPanel() const { return m_callRecords; }
    CCallDisplay *CallDisplay() const { return m_callDisplay.get(); }
    CTrayIcon &MainTray() { return m_mainTray; }
    CTrayIcon &ConnectedTray() { return m_connectedTray; }
    // The PIN entry of the start-up (the PIN dialogs set it); without one a
    // locked R-UIM cannot be opened and the program ends.
    void SetPinFlow(std::function<bool()> flow) { m_pinFlow = std::move(flow); }
    // The PIN and lock-code commands (the start-up's PIN flow is theirs).
    CPinLockCommands &PinLock() { return *m_pinLock; }
    // The sounds asked for, newest last (the player is the sound library's).
    const std::vector<std::string> &SoundsAsked() const { return m_sounds; }
    const std::vector<std::string> &PagesOpened() const { return m_pages; }

    // ---- IMainCtrl
    bool Dial(const std::string &number, const std::string &name) override;
    void WriteMessage(const std::vector<TNamedNumber> &recipients, const std::string &text) override;

protected:
    void OnInitDialog() override;
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnTimer(unsigned id) override;
    void OnCommand(int id) override;
    void OnClose() override;
    // Enter and Escape do not end the main window.
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // ---- IMainView
    void ShowItem(int id, bool show) override { CDialogBase::ShowItem(id, show); }
    void EnableItem(int id, bool enable) override { CDialogBase::EnableItem(id, enable); }
    bool HasPanel(int n) override;
    bool HasPhonebookWindow() override;
    void ShowPanel(int n) override;
    void SetConnectionText(const std::string &text) override;
    void SetOperatorName(const std::string &text) override;
    void SetConnectPhase(int phase) override;
    void ReloadRecords() override;
    void SetClockText(const std::string &text, bool first) override;
    void ShowLockState(int lockType) override;
    void SetTimer(unsigned id, uint32_t periodMs) override { CDialogBase::SetTimer(id, periodMs); }
    void KillTimer(unsigned id) override { CDialogBase::KillTimer(id); }
    void AddConnectedTray(int icon, const std::string &tip, const std::string &title, const std::string &text) override;
    void ModifyConnectedTray(int icon, const std::string &tip) override;
    void DeleteConnectedTray() override { m_connectedTray.Delete(); }
    void ShowMainBalloon(const std::string &title, const std::string &text) override;
    int ShowMessage(const std::string &text, unsigned type) override;
    void ShowNotice(const std::string &title, const std::string &message, const std::string &detail) override;
    void PlaySound(const std::string &file, bool loop) override;
    void StopSounds() override;
    void OpenPage(const std::string &address) override;
    // (Also the session's: from any thread.) Queued, and handled in order
    // on the window's thread.
    void Post(DashEvent event) override;
    void PostClose() override { CDialogBase::PostMessage(WM_CLOSE); }
    void HideWhileClosing() override;
    void EndMessageLoop() override { EndDialog(IDC_CANCEL); }

    // ---- ICallDisplayView (the window's thread)
    void ShowScreenText(const std::string &text, bool large) override;
    void HideNotice(const std::string &message) override;
    void ShowDialPad() override { m_controller.ShowPanel(kPanelDialPad); }
    bool DialPadShown() override { return m_controller.CurrentPanel() == kPanelDialPad; }
    void SetThreeWayMode(int mode) override;
    void EnableMute(bool enable) override;

    // ---- IStartupHost
    void ShowSplash() override;
    void OpenProgress() override;
    void StepProgress(int percent, const std::string &text) override;
    void CloseProgress() override;
    bool OpenDevice() override;
    std::string DeviceErrorText() override;
    bool IsRuimSupported() override { return m_session->IsRuimSupported(); }
    bool IsRuimPresent() override { return m_session->IsRuimPresent(); }
    int QueryPinCount() override { return m_session->QueryPinCount(); }
    int QueryPukCount() override { return m_session->QueryPukCount(); }
    bool IsRuimLocked() override { return m_session->IsRuimLocked(); }
    bool EnterPinOrPuk() override { return m_pinFlow && m_pinFlow(); }
    void Shutdown() override { m_session->Shutdown(); }

    // ---- IMobileManagerOwner (any thread)
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int textNumber) override;
    void ShowHangUpDisplay() override;
    void ShowReconnectingDisplay() override;
    void ShowDialError(const std::string &text) override;

    // ---- ISMSWindow (any thread)
    void SetStatusPolling(bool on) override;
    bool ConfirmSentMessages() override { return false; }

    void HandleEvents();
    void BuildControls();
    // The words on how to unlock: shown while everything is locked and no
    // panel is shown.
    void ShowUnlockHint();
    void BuildPanels();
    void BuildMessagePanels();
    // The save buttons of the read and call-record panels: the number into
    // a phonebook; true when it was saved.
    bool SaveNumber(const std::string &number, const std::string &name,
                    contacts::SavePanel panel = contacts::SavePanel::ReadMessage);
    void BuildCallPanels();
    std::string PhonebookName(const std::string &number);
    void RunMenu(unsigned command);
    void OnSystemCommand(unsigned command);
    void OnTrayMessage(intptr_t mouse);
    void Restore();
    void Minimise();
    QIcon ProgramIcon(int number) const;
    // The phonebook window (button 1006) and the search window (1052), and
    // what the main window does with their selection.
    PhonebookWindowHost PhonebookHost();
    void ApplyHandBack(const PhonebookHandBack &back);

    CTextTablePrompt m_prompt;
    CQtProgressRunner m_progress;
    CSkinDeleteConfirmation m_confirmation;
    std::unique_ptr<CDashboardSession> m_session;
    // The common service of the window's own questions, asked off its thread.
    std::unique_ptr<COffThreadCommon> m_offThreadCommon;
    CMainController m_controller;
    StartupResult m_startup;
    std::function<bool()> m_pinFlow;
    std::unique_ptr<CPinLockCommands> m_pinLock;

    CDlgLeftPanelConnect *m_leftConnect = nullptr;
    CDlgRightPanelConnect *m_rightConnect = nullptr;
    CDlgRightPanelConnectRecords *m_records = nullptr;
    CDlgLeftPanelWriteSMS *m_leftWrite = nullptr;
    CDlgRightPanelWriteSMS *m_rightWrite = nullptr;
    CDlgLeftPanelReadSMS *m_leftRead = nullptr;
    CDlgRightPanelReadSMS *m_rightRead = nullptr;
    CQtRecipientDialogs m_recipientDialogs{this};
    // The recipient dialogs the write panel asks (the window's own unless replaced).
    class RecipientDialogsSwitch : public IRecipientDialogs {
    public:
        explicit RecipientDialogsSwitch(IRecipientDialogs *&inUse) : m_inUse(inUse) {}
        bool AskNumber(const std::string &title, std::string &number) override
        {
            return m_inUse->AskNumber(title, number);
        }
        bool SelectRecipients(const std::vector<Recipient> &current, const std::vector<Recipient> &available,
                              std::vector<Recipient> &chosen) override
        {
            return m_inUse->SelectRecipients(current, available, chosen);
        }

    private:
        IRecipientDialogs *&m_inUse;
    };
    IRecipientDialogs *m_recipientDialogsInUse = &m_recipientDialogs;
    RecipientDialogsSwitch m_recipientDialogsSwitch{m_recipientDialogsInUse};
    // The save-number path's questions: the phonebook's own dialogs unless replaced.
    CPhonebookDialogs m_phonebookDialogs{m_prompt};
    IPhonebookDestinationDialog *m_destinationDialog = &m_phonebookDialogs;
    IContactDetailDialog *m_detailDialog = &m_phonebookDialogs;
    CDlgLeftPanelDialUp *m_leftDial = nullptr;
    CDlgRightPanelDialUp *m_rightDial = nullptr;
    CLeftPanelDialRecord *m_leftCallRecord = nullptr;
    CDlgRightPanelDialUpRecords *m_callRecords = nullptr;
    std::map<int, std::pair<QWidget *, QWidget *>> m_pairs; // panel: left, right
    // The call manager's events, posted to this window's thread.
    CCallEventQueue m_callEvents{[this](unsigned message) { CDialogBase::PostMessage(message); }};
    std::unique_ptr<CSessionCallAudio> m_callAudio;
    std::unique_ptr<CCallDisplay> m_callDisplay;

    CTrayIcon m_mainTray{kTrayMainId, kMsgTrayMain};
    CTrayIcon m_connectedTray{kTrayConnectedId, kMsgTrayConnected};
    int m_lockType = 0;
    bool m_clockMoved = false;
    std::vector<std::string> m_sounds, m_pages;
    // The events waiting for the window's thread.
    std::mutex m_eventsLock;
    std::deque<DashEvent> m_events; // guarded by m_eventsLock
    // Dial-up error texts of the dial thread, shown on the window thread.
    std::mutex m_dialErrorsLock;
    std::deque<std::string> m_dialErrors; // guarded by m_dialErrorsLock
    std::unique_ptr<platform::CDeviceWatch> m_deviceWatch;
    std::unique_ptr<CSuspendWatch> m_suspendWatch;
    CUserFileNoticePresenter *m_heldNotices = nullptr; // until the start-up's windows are gone
    std::unique_ptr<CShowRequests> m_showRequests;
    bool m_started = false; // the start-up is over and the window stays
    void ReleaseNoticesWhenStarted();
};

} // namespace carddash::ui
