// CQuickDialDlg: the quick-connect program's window. A small status window
// (template 276) with a tray icon and its menu; it asks for the lock code
// when the lock is on, starts the connection thread, shows what the thread
// reports, hides to the tray once connected, opens the after-connect
// address, ends the connection on the card's removal or a suspend, and
// closes once the thread has ended.
#pragma once

#include "card/LockCodePrompt.h"
#include "carddash/ui/TrayIcon.h"
#include "carddash/ui/WindowBase.h"
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceWatch.h"
#include "quickdial/ConnectModule.h"
#include "quickdial/QuickDialRules.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace carddash {
class CSuspendWatch;
}

namespace quickdial {

// Hands device arrivals and removals (the platform's device watch) to the
// window as device-change broadcasts (message 0x0219).
class CDeviceChangeWatch {
public:
    CDeviceChangeWatch(platform::IDeviceEnumerator &devices, carddash::ui::CWindowHandle window);
    // The broadcasts waiting for the window: (broadcast, port name).
    std::deque<std::pair<uintptr_t, std::string>> Take();

private:
    // On the watch's thread: queues the broadcasts and wakes the window.
    void Queue(const std::vector<platform::DeviceEvent> &events);

    carddash::ui::CWindowHandle m_window;
    std::mutex m_lock;
    std::deque<std::pair<uintptr_t, std::string>> m_pending; // guarded by m_lock
    platform::CDeviceWatch m_watch; // last: its thread ends before the queue goes
};

class CQuickDialDlg : public carddash::ui::CDialogBase, public IConnectMsgListener {
public:
    // commandLine: the program's whole command line, the fallback address.
    CQuickDialDlg(platform::IDeviceEnumerator &devices, std::unique_ptr<carddash::IServiceLibrary> library,
                  IShellOpener &opener, carddash::IPasswordDialog &passwordDialog, std::string commandLine,
                  std::string recordsPath = carddash::ConnectRecordFilePath());
    // Ends the acceleration client's programs; the connection thread then
    // releases the service and writes the records.
    ~CQuickDialDlg() override;

    void ShowStatus(const std::string &text) override;
    void OnConnected() override;

    // The address dialog of the tray menu's settings (tests answer it).
    void SetAddressDialog(IAddressDialog *dialog) { m_addressDialog = dialog; }
    // What ends the acceleration client when the window goes
    // (EndVenturiPrograms; tests record it instead of ending processes).
    void SetVenturiEnder(std::function<void()> ender) { m_endVenturi = std::move(ender); }

    CModule &Module() { return m_module; }
    const std::string &CommandLine() const { return m_commandLine; }
    carddash::ui::CTrayIcon &Tray() { return m_tray; }
    std::string StatusText() const;
    // Runs a system command as the window's menu or the tray sends it.
    void SysCommand(unsigned code);
    // Whether the window is out of the way: hidden with its tray icon, or
    // minimised where there is no notification area.
    bool InTray() const;

protected:
    void OnInitDialog() override;
    bool OnMessage(unsigned message, uintptr_t wParam, intptr_t lParam, intptr_t &result) override;
    void OnCommand(int id) override;
    void OnClose() override;
    void changeEvent(QEvent *event) override;

private:
    void ShowTrayMenu();
    void GoToTray();

    platform::IDeviceEnumerator &m_devices;
    IShellOpener &m_opener;
    carddash::IPasswordDialog &m_passwordDialog;
    const std::string m_commandLine;
    IAddressDialog *m_addressDialog = nullptr;
    std::function<void()> m_endVenturi = [] { EndVenturiPrograms(); };
    mutable std::mutex m_statusLock;
    std::string m_status; // guarded by m_statusLock: written by the threads, read by the window
    carddash::ui::CTrayIcon m_tray;
    CModule m_module;
    CDeviceChangeCheck m_deviceCheck;
    std::unique_ptr<CDeviceChangeWatch> m_deviceWatch;
    std::unique_ptr<carddash::CSuspendWatch> m_suspendWatch;
};

} // namespace quickdial
