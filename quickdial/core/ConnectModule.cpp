// The quick-connect program's connection thread: open the card, dial,
// watch the connection, record it, hang up, report.
#include "quickdial/ConnectModule.h"

#include "DevService.h"
#include "card/TextTable.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Ras.h"
#include "quickdial/QuickDialNames.h"
#include "quickdial/QuickDialRules.h"

#include <ctime>

namespace quickdial {

CModule::CModule(IConnectMsgListener &listener, platform::IDeviceEnumerator &devices,
                 std::unique_ptr<carddash::IServiceLibrary> library, std::string recordsPath)
    : m_listener(listener), m_devices(devices), m_library(std::move(library)), m_records(std::move(recordsPath))
{
    m_connection.SetListener(this);
}

CModule::~CModule()
{
    m_stop.Set();
    Wait(platform::kInfinite);
    m_connection.SetListener(nullptr);
    if (m_service && m_library) m_library->Release(m_service);
    m_service = nullptr;
}

void CModule::Stop()
{
    m_stop.Set();
    // Until the connection was up, the run's own time-outs bound its end;
    // after it, the caller (suspend, the tray's disconnect) must not go on
    // before the hang-up is done. The error report after the hang-up may
    // need the window thread, so it is not waited for.
    if (m_wasConnected.load() && HasHandle())
        platform::WaitForObjects({&EndedHandle(), &m_doneDialing}, platform::kInfinite);
}

void CModule::OnRasEvent(uint32_t, uint32_t state, uint32_t error, uint32_t)
{
    if (state == platform::kRasConnected) {
        m_wasConnected.store(true);
        m_connection.Meter().Start(static_cast<int64_t>(std::time(nullptr)));
        m_connected.Set();
        m_listener.OnConnected();
    }
    m_lastDialError.store(error);
    Report(carddash::GetText(kTextDialing));
}

std::string CModule::ErrorText() const
{
    std::lock_guard<std::mutex> guard(m_errorLock);
    return m_errorText;
}

void CModule::SetErrorText(std::string text)
{
    std::lock_guard<std::mutex> guard(m_errorLock);
    m_errorText = std::move(text);
}

uint32_t CModule::Run()
{
    const bool ok = OpenDevice() && Connect();
    m_doneDialing.Set();
    const std::string error = ErrorText();
    if (!ok && !error.empty())
        platform::CurrentMessageBoxHost().ShowMessageBox(error, kWindowCaption,
                                                         platform::MB_OK | platform::MB_ICONINFORMATION);
    if (m_service) {
        int res = 0;
        m_service->GetCommonService()->PowerOff(false, &res);
    }
    if (m_closeRequest) m_closeRequest();
    return 0;
}

bool CModule::OpenDevice()
{
    m_settings.Load();
    std::string error;
    if (!DetectQuickDialDevice(m_devices, m_settings, error)) {
        SetErrorText(error);
        return false;
    }
    if (!m_library || !m_library->Load(platform::Paths::ProgramFolder() + kRelayerLibrary)) return false;
    m_service = m_library->Create(m_settings.interface1Port, kRelayerBaud);
    return WaitForCard();
}

bool CModule::WaitForCard()
{
    if (!m_service) {
        SetErrorText(carddash::GetText(kTextCardSilent));
        return false;
    }
    IDMCommon *common = m_service->GetCommonService();
    int res = 1;
    bool present = common->IsRUIMPresent(&res);
    const uint64_t start = platform::GetTickCount64();
    while (res != 0 && platform::GetTickCount64() - start < kCardWaitMs) {
        // A stop while the card is silent ends the run without a message.
        if (platform::WaitLong(m_stop, kCardQueryPauseMs) == platform::kWaitObject0) return false;
        present = common->IsRUIMPresent(&res);
    }
    if (res != 0) {
        // The port opened: the card is off (the programs switch it off as
        // they end) or silent, and the user can do something about it.
        SetErrorText(carddash::GetText(kTextCardNotAnswering));
        return false;
    }
    if (present) {
        SetErrorText(carddash::GetText(kTextRemoveRuim));
        return false;
    }
    return true;
}

bool CModule::Connect()
{
    Report(carddash::GetText(kTextStarting));
    SetErrorText("");
    carddash::CRasEntryWriter entry(m_settings.modemDeviceName, m_settings.entryName);
    if (!entry.Write(m_settings.phoneNumber, m_settings.staticIp, m_settings.primaryDns, m_settings.secondaryDns,
                     m_settings.userName, m_settings.password, carddash::DialOptions(m_settings)))
        return false;

    bool connected = false;
    const uint64_t firstDial = platform::GetTickCount64();
    for (;;) {
        if (DialOnce()) {
            connected = true;
            break;
        }
        if (Stopped() || m_lastDialError.load() != platform::kRasErrorNoDialtone) break;
        if (platform::WaitLong(m_stop, kRedialPauseMs) == platform::kWaitObject0) break;
        if (platform::GetTickCount64() - firstDial >= kRedialWindowMs) break;
    }

    if (connected) {
        while (platform::WaitLong(m_stop, kConnectedPollMs) != platform::kWaitObject0) {
            uint32_t state = 0;
            if (!ReadStatus(state) || state != platform::kRasConnected) break;
            Report(TrafficText(m_connection.Meter().Update()));
        }
        const carddash::TTrafficBlock block = m_connection.Meter().Update();
        m_records.Add({block.startTime, block.elapsed, block.sent, block.received});
    }

    HangUp();
    return ErrorText().empty();
}

bool CModule::DialOnce()
{
    m_connection.HangUp();
    m_lastDialError.store(0);
    // Each attempt starts without the last one's error: a redial that
    // connects leaves nothing to report.
    SetErrorText("");
    if (!m_connection.Dial(m_settings, carddash::DialOptions(m_settings))) {
        // No dial-up to wait for (no pppd, the port taken): say why at once.
        SetErrorText(DialErrorText(m_connection.StartError(), 0));
        return false;
    }
    for (;;) {
        const uint32_t woke = platform::WaitLong({&m_connected, &m_stop}, kStatusPollMs);
        if (woke == platform::kWaitObject0) return true;
        if (woke == platform::kWaitObject0 + 1) return false;
        uint32_t state = 0;
        if (!ReadStatus(state)) return false;
    }
}

bool CModule::ReadStatus(uint32_t &state)
{
    uint32_t error = 0;
    state = m_connection.GetStatus(error);
    const uint32_t lastDialError = m_lastDialError.load();
    const bool failed = (error != 0 && error != platform::kRasPending) || (error == 0 && lastDialError != 0);
    if (failed) SetErrorText(DialErrorText(error, lastDialError));
    return !failed;
}

void CModule::HangUp()
{
    Report(carddash::GetText(kTextDisconnecting));
    m_connection.HangUp();
    Report(carddash::GetText(kTextDisconnected));
}

} // namespace quickdial
