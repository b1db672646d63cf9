#include "card/MobileManager.h"

#include "card/AppLog.h"
#include "card/CoreNames.h"
#include "card/DeviceDetection.h"
#include "card/TextTable.h"
#include "platform/AsciiCase.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <algorithm>
#include <ctime>

namespace carddash {
namespace {

// The PCMCIA identifiers tried, in order, when the card is restarted.
constexpr const char *kPcmciaIds[] = {
    "PCMCIA\\CDMA1X-CARD-3EA2",       "PCMCIA\\CF_CARD-GENERIC-A569",     "PCMCIA\\CDMA1X-CARD-D5A4",
    "PCMCIA\\Velmar_FOR-Parvell-58CA", "PCMCIA\\CDMA1XXFFR-PC_PDA-C5BD", "PCMCIA\\CDMA1X-SMUX-D15A",
};

bool Elapsed(uint32_t since, uint32_t window) { return platform::GetTickCount() - since >= window; }

} // namespace

int CSignalHistory::Add(int level)
{
    // The fourth reading is the first one averaged.
    m_levels.push_back(level);
    if (m_levels.size() > 4) m_levels.pop_front();
    if (m_levels.size() < 4) return level;
    int sum = 0;
    for (int l : m_levels) sum += l;
    // A little signal over four readings still shows one bar.
    return sum >= 1 && sum <= 3 ? 1 : sum / 4;
}

CMobileManager::CMobileManager(IMobileManagerOwner &owner, platform::IDeviceEnumerator &devices,
                               std::unique_ptr<IServiceLibrary> library, std::unique_ptr<ISoundLibrary> sound)
    : m_owner(owner), m_devices(devices), m_library(std::move(library)), m_sound(std::move(sound))
{
    m_connection.SetListener(this);
    platform::RegistryKey key;
    if (key.Create(platform::RegHive::LocalMachine, kConfigKey)) {
        std::string name;
        if (key.QueryString(kValueNetworkName, name)) m_networkName = name.substr(0, 1024);
    }
    PublishSerMuxPorts(m_devices);
}

CMobileManager::~CMobileManager()
{
    // The card work first: its jobs use the service and the stores.
    m_worker.Stop();
    m_worker.Join();
    Shutdown();
    m_connection.SetListener(nullptr);
    platform::RegistryKey key;
    if (key.Create(platform::RegHive::LocalMachine, kConfigKey)) key.SetString(kValueNetworkName, m_networkName);
    ReleaseService();
    if (m_library) m_library->Free();
    if (m_sound && m_soundOpen) m_sound->Close();
}

bool CMobileManager::StartDialThread()
{
    // The copy and the reset only while no thread runs: a running thread
    // reads its settings and may be waiting on the shutdown event.
    if (!m_dialThread.IsRunning() && m_dialThread.DialState() == kDialIdle) {
        m_dialSettings = SettingsCopy();
        m_shutdown.Reset();
    }
    return m_dialThread.StartDialThread();
}

void CMobileManager::Shutdown()
{
    // The run learns first that this is the program's end, so that a reopen
    // cut short by the event below ends it quietly (no 1044); then the
    // event, so that a reopen of the device on the dial thread stops
    // retrying and the thread can end within its bound.
    m_dialThread.BeginShutdown();
    m_shutdown.Set();
    m_dialThread.Shutdown();
}

bool CMobileManager::ShutdownRequested()
{
    return platform::WaitForObject(m_shutdown, 0) == platform::kWaitObject0;
}

bool CMobileManager::PauseRetries(uint32_t milliseconds)
{
    return platform::WaitLong(m_shutdown, milliseconds) == platform::kWaitObject0;
}

bool CMobileManager::UsesRelayer() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return !m_settings.interface1Port.empty();
}

IDMService *CMobileManager::Service() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_service;
}

CConnectionSettings CMobileManager::SettingsCopy() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_settings;
}

bool CMobileManager::IsCardDetected() const
{
    CConnectionSettings settings = SettingsCopy();
    std::string error;
    return DetectDevice(m_devices, settings, error);
}

std::string CMobileManager::ErrorText() const
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    return m_errorText;
}

void CMobileManager::SetError(int textNumber) { SetErrorText(GetText(textNumber)); }

void CMobileManager::SetErrorText(const std::string &text)
{
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_errorText = text;
}

bool CMobileManager::OpenDevice()
{
    // Loaded and detected on a copy, then published at once: the owner's
    // thread never sees half-detected settings.
    CConnectionSettings settings = SettingsCopy();
    settings.Load();
    WriteAppLog("\xB2\xE9\xD5\xD2\xB6\xCB\xBF\xDA\xC9\xE8\xB1\xB8"); // "查找端口设备"
    std::string error;
    const bool detected = DetectDevice(m_devices, settings, error);
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_settings = settings;
        if (!detected) m_errorText = error;
    }
    if (!detected) return false;
    if (!LoadService()) return false;
    if (!WaitForCard()) return false;

    // The service stays until this thread releases it: only the dial
    // thread releases it, and only the dial thread opens the device while
    // a dial thread runs.
    IDMService *service = Service();
    if (!service) return false;
    IDMCommon *common = service->GetCommonService();
    int res = 1;
    m_outgoingLocked = common->IsCallLocked(0, &res);
    m_incomingLocked = common->IsCallLocked(1, &res);
    m_lockQueryOk = res == 0;
    TellOpened(*service);
    m_audioPath = ProbeAudioPath(*common);
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_pollingStopped = false;
    return true;
}

bool CMobileManager::StartAudioPath()
{
    return m_sound && m_soundOpen && m_sound->StartAudio();
}

void CMobileManager::StopAudioPath()
{
    if (m_sound && m_soundOpen) m_sound->StopAudio();
}

bool CMobileManager::LoadLibraryOnce(const CConnectionSettings &settings)
{
    if (m_libraryFile.empty()) {
        m_libraryFile = settings.interface1Port.empty() ? kDevServiceLibrary : kRelayerLibrary;
        m_library->Load(platform::Paths::ProgramFolder() + m_libraryFile); // a failed load leaves no service
    }
    return m_library->IsLoaded();
}

void CMobileManager::ReleaseService()
{
    // Card work in progress finishes first; none uses the service afterwards.
    std::lock_guard<std::recursive_mutex> card(m_cardLock);
    IDMService *service = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        std::swap(service, m_service);
    }
    if (!service) return;
    TellClosing(*service);
    if (m_library) m_library->Release(service);
}

IDMService *CMobileManager::CreateWithBaudCheck(int baud)
{
    bool portOpened = false;
    return CreateWithBaudCheck(SettingsCopy().modemPort, baud, portOpened);
}

IDMService *CMobileManager::CreateWithBaudCheck(const std::string &port, int baud, bool &portOpened)
{
    IDMService *service = m_library->Create(port, baud);
    if (!service) return nullptr;
    portOpened = true;
    int res = 1;
    service->GetCommonService()->QueryBaud(&res);
    if (res == 0) return service;
    m_library->Release(service);
    return nullptr;
}

bool CMobileManager::LoadService()
{
    const CConnectionSettings settings = SettingsCopy();
    LoadLibraryOnce(settings);
    if (m_sound && !m_soundOpen && !settings.interface2Port.empty())
        m_soundOpen = m_sound->Open(settings.interface2Port, 115200, m_owner.WindowHandle());

    // Each attempt is made, and the service is kept, by this thread alone;
    // it is published when it is there.
    IDMService *service = nullptr;
    // A port that opens on a card that never answers is a card switched off
    // (the programs switch it off as they end) or gone quiet: it is told so,
    // not as a port that cannot be opened.
    bool portOpened = false;
    if (!settings.interface1Port.empty()) {
        for (int window = 0; window < 2 && !service && !ShutdownRequested(); ++window) {
            if (window == 1) RestartPcmciaCard();
            const uint32_t start = platform::GetTickCount();
            while (!service && !Elapsed(start, kServiceWindowMs) && !ShutdownRequested()) {
                service = m_library->Create(settings.interface1Port, kRelayerBaud);
                if (!service && (!m_library->IsLoaded() || PauseRetries(kRetryPauseMs))) break;
            }
        }
    } else {
        WriteAppLog("\xBC\xEC\xB2\xE2\xC7\xB6\xC8\xEB\xC8\xED\xBC\xFE\xCF\xEC\xD3\xA6"); // "检测嵌入软件响应"
        ReleaseService();
        for (int window = 0; window < 2 && !service && !ShutdownRequested(); ++window) {
            if (window == 1) RestartPcmciaCard();
            const uint32_t start = platform::GetTickCount();
            while (!service && !Elapsed(start, kServiceWindowMs) && !ShutdownRequested()) {
                service = CreateWithBaudCheck(settings.modemPort, 115200, portOpened);
                if (!service && !ShutdownRequested())
                    service = CreateWithBaudCheck(settings.modemPort, 230400, portOpened);
                if (!service && (!m_library->IsLoaded() || PauseRetries(kRetryPauseMs))) break;
            }
        }
        if (!service && !ShutdownRequested())
            WriteAppLog("\xC7\xB6\xC8\xEB\xC8\xED\xBC\xFE\xCE\xDE\xCF\xEC\xD3\xA6"); // "嵌入软件无响应"
    }
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_service = service;
    if (!service) m_errorText = GetText(portOpened ? kTextCardNotAnswering : kTextPortNotOpened);
    return service != nullptr;
}

bool CMobileManager::RestartPcmciaCard()
{
    auto devices = m_devices.EnumerateDevices(platform::DeviceClass::Any);
    for (const char *id : kPcmciaIds) {
        for (const auto &node : devices) {
            if (!platform::ContainsNoCase(node.instanceId, id)) continue;
            m_devices.SetDeviceEnabled(node.instanceId, false);
            // Enabled again even when Shutdown ends the pause: the card must not stay off.
            PauseRetries(kPcmciaRestartPauseMs);
            if (m_devices.SetDeviceEnabled(node.instanceId, true)) return true;
            break; // the first present device of this identifier only
        }
    }
    return false;
}

bool CMobileManager::WaitForCard()
{
    IDMService *service = Service();
    if (!service) {
        SetError(kTextPortNotOpened);
        return false;
    }
    IDMCommon *common = service->GetCommonService();
    int res = 1;
    bool present = common->IsRUIMPresent(&res);
    const uint32_t start = platform::GetTickCount();
    while (res != 0 && !Elapsed(start, kCardWaitMs)) {
        if (PauseRetries(kRetryPauseMs)) break;
        present = common->IsRUIMPresent(&res);
    }
    if (res != 0) {
        // The service has the port: the card is off or silent.
        SetError(kTextCardNotAnswering);
        return false;
    }
    if (present) {
        SetError(kTextRemoveRuim);
        return false;
    }
    return true;
}

bool CMobileManager::ProbeAudioPath(IDMCommon &common)
{
    bool lastIsPc = false;
    // Two readings that agree decide; a card that keeps changing its answer
    // is given a bounded number of rounds.
    for (int round = 0; round < kAudioProbeRounds; ++round) {
        bool set[2] = {false, false}, pc[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            int32_t value = 0;
            int res = 1;
            common.QueryAudioPath(&value, &res);
            if (res == 0) {
                const int path = (value >> 8) & 0xFF;
                set[i] = path != 0;
                pc[i] = path == 2;
            }
            if (PauseRetries(kAudioProbePauseMs)) return lastIsPc;
        }
        lastIsPc = pc[1];
        if (set[0] == set[1] && pc[0] == pc[1]) break;
    }
    return lastIsPc;
}

void CMobileManager::OnRasEvent(uint32_t, uint32_t state, uint32_t error, uint32_t)
{
    // The session's state first, so that the window finds it updated when
    // it handles the message.
    if (state == platform::kRasConnected) m_connection.Meter().Start(static_cast<int64_t>(std::time(nullptr)));
    m_dialThread.OnRasEvent(state, error);
    m_owner.Post(events::DialState{state});
}

bool CMobileManager::FindModemName()
{
    // The dial thread's own settings get the name; the session's get it too
    // (for the windows), under the lock.
    std::string error;
    const bool found = carddash::FindModemName(m_devices, m_dialSettings, error);
    std::lock_guard<std::mutex> guard(m_stateLock);
    m_settings.modemDeviceName = m_dialSettings.modemDeviceName;
    if (!found) m_errorText = error;
    return found;
}

void CMobileManager::ReleaseServiceForDialing()
{
    // Card work in progress (a poll, a message being read) finishes first;
    // from now on none reaches the service until the device is open again.
    std::lock_guard<std::recursive_mutex> card(m_cardLock);
    IDMService *service = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_stateLock);
        m_pollingStopped = true;
        std::swap(service, m_service);
    }
    if (!service) return;
    // Everything registered with the service lets go of it before it is
    // freed: the call manager would otherwise detach its handler from a
    // service that is gone when the device opens again or the card is pulled.
    TellClosing(*service);
    // The card answers at 230400 on the modem port during the connection;
    // the port itself must be free for it.
    int res = 1;
    service->GetCommonService()->SetBaud(230400, &res);
    m_library->Release(service);
}

void CMobileManager::ReopenDevice()
{
    if (ShutdownRequested() || !OpenDevice()) return;
    for (IServiceClient *client : Clients())
        client->OnReopenedAfterHangUp();
}

void CMobileManager::AddServiceClient(IServiceClient *client)
{
    {
        std::lock_guard<std::mutex> guard(m_clientsLock);
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return;
        m_clients.push_back(client);
    }
    // A service that is open already: the newcomer hears of it as the
    // others did. Only the owner's thread adds clients, and it does not
    // while a dial thread may open or release the service.
    if (IDMService *service = Service()) client->OnServiceOpened(*service);
}

void CMobileManager::RemoveServiceClient(IServiceClient *client)
{
    IDMService *service = Service();
    {
        std::lock_guard<std::mutex> guard(m_clientsLock);
        auto it = std::find(m_clients.begin(), m_clients.end(), client);
        if (it == m_clients.end()) return;
        m_clients.erase(it);
    }
    if (service) client->OnServiceClosing(*service);
}

std::vector<IServiceClient *> CMobileManager::Clients() const
{
    std::lock_guard<std::mutex> guard(m_clientsLock);
    return m_clients;
}

void CMobileManager::TellOpened(IDMService &service)
{
    for (IServiceClient *client : Clients())
        client->OnServiceOpened(service);
}

void CMobileManager::TellClosing(IDMService &service)
{
    // The last one added lets go first.
    const std::vector<IServiceClient *> clients = Clients();
    for (auto it = clients.rbegin(); it != clients.rend(); ++it)
        (*it)->OnServiceClosing(service);
}

void CMobileManager::PollNetwork()
{
    int mode = 0, level = 0, res = 1;
    {
        // The service is used under the card lock: the dial thread cannot
        // release it meanwhile. The events go out after the lock.
        std::lock_guard<std::recursive_mutex> card(m_cardLock);
        IDMService *service = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_stateLock);
            if (m_pollingStopped) return;
            service = m_service;
        }
        if (!service) return;
        IDMCommon *common = service->GetCommonService();
        mode = common->QuerySystemMode(&res);
        if (res != 0) return;
        if (mode != kSystemModeNoService) level = common->QuerySignalLevel(&res);
    }
    m_owner.Post(events::NetworkType{mode});
    if (mode == kSystemModeNoService) {
        m_owner.Post(events::Signal{0, true});
        return;
    }
    if (res != 0) return;
    m_signalLevel = m_signalHistory.Add(level);
    m_owner.Post(events::Signal{m_signalLevel, false});
}

} // namespace carddash
