// One dial-up run of the device session, from dialing to idle again.
#include "card/DialThread.h"

#include "card/CoreNames.h"
#include "card/DialUpErrors.h"
#include "platform/Clock.h"

namespace carddash {

CDialThread::CDialThread(IDialHost &host, CConnectionSettings &settings, CRasConnection &connection,
                         CConnectionRecordList &records)
    : m_host(host), m_settings(settings), m_connection(connection), m_records(records)
{
}

CDialThread::~CDialThread()
{
    Shutdown();
    m_worker.Wait(platform::kInfinite);
}

bool CDialThread::StartDialThread()
{
    if (m_worker.IsRunning()) return false;
    if (m_dialState.load() != kDialIdle) return true;
    m_stop.Reset();
    // Cleared here rather than by the thread, so that a Shutdown right
    // after the start is not forgotten.
    m_userCancelled.store(false);
    return m_worker.Start();
}

void CDialThread::Stop()
{
    m_stop.Set();
}

void CDialThread::BeginShutdown()
{
    if (!m_worker.IsRunning()) return;
    m_userCancelled.store(true);
    m_stop.Set();
}

void CDialThread::Shutdown()
{
    if (!m_worker.IsRunning()) return;
    BeginShutdown();
    // The run's own waits end on the stop event; only a hang-up still in
    // progress can take longer, and the thread must not outlive its owner.
    if (m_worker.Wait(kShutdownWaitMs) != platform::kWaitObject0) m_worker.Wait(platform::kInfinite);
}

void CDialThread::OnRasEvent(uint32_t state, uint32_t error)
{
    if (state == platform::kRasConnected) {
        m_wasConnected.store(true);
        m_dialState.store(kDialConnected);
    }
    m_lastDialError.store(error);
}

bool CDialThread::StoreConnectionRecord()
{
    bool wasConnected = m_wasConnected.load();
    bool stored = carddash::StoreConnectionRecord(m_connection.Meter().Block(), wasConnected, m_records);
    m_wasConnected.store(wasConnected);
    return stored;
}

void CDialThread::DialThread()
{
    // 1. The modem's name and the entry.
    if (!m_host.FindModemName()) {
        m_host.ShowErrorMessage(kTextNoModemName);
        m_host.PostDialEnded(false);
        return;
    }
    CRasEntryWriter writer(m_settings.modemDeviceName, m_settings.entryName);
    if (!writer.Write(m_settings.phoneNumber, m_settings.staticIp, m_settings.primaryDns, m_settings.secondaryDns,
                      m_settings.userName, m_settings.password, DialOptions(m_settings))) {
        m_host.PostDialEnded(false);
        return;
    }
    // 2. The modem port for the connection.
    const bool devService = m_host.UsesDevService();
    if (devService) m_host.ReleaseServiceForDialing();

    // 3. Dial. A dial that cannot start (no pppd, no PPP in the kernel, no
    // entry set up, a port that cannot be opened) shows its error for its
    // time and ends the run, instead of "dialing" until it is stopped.
    m_dialState.store(kDialDialing);
    m_wasConnected.store(false);
    m_lastDialError.store(0);
    m_errorShown = false;
    bool following = true;
    if (!m_connection.Dial(m_settings, DialOptions(m_settings))) {
        following = false;
        ShowDialErrorFor(m_connection.StartError());
    }

    // 4. Follow the connection.
    while (following && platform::WaitLong(m_stop, kStatusPollMs) == platform::kWaitTimeout) {
        uint32_t error = 0;
        const uint32_t state = m_connection.GetStatus(error);
        if (state != platform::kRasConnected && m_wasConnected.load()) {
            if (!m_settings.reconnectAutomatically) break;
            m_connection.Meter().Update();
            StoreConnectionRecord();
            if (!Reconnect()) break;
        }
        if ((error == 0 && m_lastDialError.load() == 0) || error == platform::kRasPending) continue;
        std::string text = DialUpErrorText(error);
        if (text.empty()) text = DialUpErrorText(m_lastDialError.load());
        if (!text.empty()) ShowDialErrorText(text);
        break;
    }

    // 5. to 8. Hang up, store the record, reopen the device, idle. A run
    // that ends on its error with no connection up (a dial that never
    // connected, or a redial after a drop) keeps the error on the screen:
    // there is nothing to show hanging up, and nothing dials again.
    const bool errorStays = m_errorShown && !m_wasConnected.load();
    if (!m_userCancelled.load() && !errorStays) m_host.ShowHangUpDisplay();
    m_dialState.store(kDialHangingUp);
    // The last counts are read while the connection still has them.
    m_connection.Meter().Update();
    m_connection.HangUp();
    StoreConnectionRecord();
    if (!m_userCancelled.load()) {
        if (devService) m_host.ReopenDevice();
        // A Shutdown during the reopen (which it cut short) ends the run quietly.
        if (!m_userCancelled.load()) m_host.PostDialEnded(errorStays);
    }
    m_dialState.store(kDialIdle);
    m_wasConnected.store(false);
}

void CDialThread::ShowDialErrorFor(uint32_t error)
{
    std::string text = DialUpErrorText(error);
    if (text.empty()) text = DialUpErrorText(platform::kRasErrorUnknown);
    ShowDialErrorText(text);
}

void CDialThread::ShowDialErrorText(const std::string &text)
{
    m_errorShown = true;
    m_host.ShowDialError(text);
    platform::WaitLong(m_stop, kDialErrorShowMs);
}

bool CDialThread::Reconnect()
{
    m_host.ShowHangUpDisplay();
    m_connection.HangUp();
    m_host.ShowReconnectingDisplay();
    // A stop during the wait ends the run at once instead of redialling.
    if (platform::WaitLong(m_stop, kReconnectDelayMs) == platform::kWaitObject0) return true;
    m_wasConnected.store(false);
    m_lastDialError.store(0);
    if (m_connection.Dial(m_settings, DialOptions(m_settings))) return true;
    ShowDialErrorFor(m_connection.StartError());
    return false;
}

} // namespace carddash
