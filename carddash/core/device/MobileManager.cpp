/*
 * Drives the data card through its service library. OpenDevice loads the settings and detects the
 * ports, then loads the library and creates a service handle. It then waits for the card to answer
 * its RUIM query, and last it reads the call locks and the audio path. The handle lives in
 * m_service; it is released before dialling and on destruction. RAS events start the traffic
 * meter, go to the dial thread and are posted to the owner window. The network name is read from
 * the registry on construction and written back on destruction.
 */
#include "carddash/MobileManager.h"

#include "carddash/AppLog.h"
#include "carddash/CoreNames.h"
#include "carddash/DeviceDetection.h"
#include "carddash/TextTable.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <ctime>

namespace carddash {
namespace {

// The PCMCIA identifiers tried, in order, when the card is restarted.
constexpr const char *kPcmciaIds[] = {
    "PCMCIA\\CDMA1X-CARD-3EA2",       "PCMCIA\\CF_CARD-GENERIC-A569",     "PCMCIA\\CDMA1X-CARD-D5A4",
    "PCMCIA\\Velmar_FOR-Parvell-58CA", "PCMCIA\\CDMA1XXFFR-PC_PDA-C5BD", "PCMCIA\\CDMA1X-SMUX-D15A",
};

// Unsigned subtraction keeps the test right across a tick wrap: a start of 0xFFFFFFF0 and a
// current tick of 0x10 give 0x20 elapsed.
bool Elapsed(uint32_t since, uint32_t window) { return platform::GetTickCount() - since >= window; }

bool ContainsNoCase(const std::string &text, const std::string &part)
{
    auto lower = [](std::string s) {
        for (char &c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

} // namespace

// Readings sit in a sliding window of four. For example, 3,3,2,4 sum to 12 and give level 3, while
// 0,0,0,2 sum to 2, which would average to 0.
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
    // Shutdown comes first, so the dial thread has been stopped before the listener is removed and
    // the service and library are freed.
    m_dialThread.Shutdown();
    m_connection.SetListener(nullptr);
    platform::RegistryKey key;
    if (key.Create(platform::RegHive::LocalMachine, kConfigKey)) key.SetString(kValueNetworkName, m_networkName);
    ReleaseService();
    if (m_library) m_library->Free();
    if (m_sound && m_soundOpen) m_sound->Close();
}

void CMobileManager::SetError(int textNumber) { m_errorText = GetText(textNumber); }

bool CMobileManager::OpenDevice()
{
    m_settings.Load();
    WriteAppLog("\xB2\xE9\xD5\xD2\xB6\xCB\xBF\xDA\xC9\xE8\xB1\xB8"); // "查找端口设备"
    // LoadService and WaitForCard set m_errorText through SetError when they fail; DetectDevice is
    // handed m_errorText itself.
    if (!DetectDevice(m_devices, m_settings, m_errorText)) return false;
    if (!LoadService()) return false;
    if (!WaitForCard()) return false;

    IDMCommon *common = m_service->GetCommonService();
    // Both queries write the same res, so m_lockQueryOk reflects only the second, incoming-call
    // query.
    int res = 1;
    m_outgoingLocked = common->IsCallLocked(0, &res);
    m_incomingLocked = common->IsCallLocked(1, &res);
    m_lockQueryOk = res == 0;
    m_audioPath = ProbeAudioPath();
    return true;
}

bool CMobileManager::LoadLibraryOnce()
{
    if (m_libraryFile.empty()) {
        // The library file is chosen and loaded once per manager; later calls only report whether
        // that load left the library loaded.
        m_libraryFile = UsesRelayer() ? kRelayerLibrary : kDevServiceLibrary;
        m_library->Load(platform::Paths::ProgramFolder() + m_libraryFile); // a failed load leaves no service
    }
    return m_library->IsLoaded();
}

void CMobileManager::ReleaseService()
{
    if (m_service && m_library) m_library->Release(m_service);
    m_service = nullptr;
}

IDMService *CMobileManager::CreateWithBaudCheck(int baud)
{
    // A service is kept only when its baud query sets res to 0; otherwise it is released at once
    // and null is returned.
    IDMService *service = m_library->Create(m_settings.modemPort, baud);
    if (!service) return nullptr;
    int res = 1;
    service->GetCommonService()->QueryBaud(&res);
    if (res == 0) return service;
    m_library->Release(service);
    return nullptr;
}

bool CMobileManager::LoadService()
{
    LoadLibraryOnce();
    if (m_sound && !m_soundOpen && !m_settings.interface2Port.empty())
        m_soundOpen = m_sound->Open(m_settings.interface2Port, 115200, m_owner.WindowHandle());

    if (UsesRelayer()) {
        // Up to two windows of kServiceWindowMs, the second only after a PCMCIA card restart.
        // Within a window, creation is retried every kRetryPauseMs. A library that is not loaded
        // ends the window at once.
        for (int window = 0; window < 2 && !m_service; ++window) {
            if (window == 1) RestartPcmciaCard();
            const uint32_t start = platform::GetTickCount();
            while (!m_service && !Elapsed(start, kServiceWindowMs)) {
                m_service = m_library->Create(m_settings.interface1Port, kRelayerBaud);
                if (!m_service && !m_library->IsLoaded()) break;
                if (!m_service) platform::Sleep(kRetryPauseMs);
            }
        }
    } else {
        WriteAppLog("\xBC\xEC\xB2\xE2\xC7\xB6\xC8\xEB\xC8\xED\xBC\xFE\xCF\xEC\xD3\xA6"); // "检测嵌入软件响应"
        ReleaseService();
        for (int window = 0; window < 2 && !m_service; ++window) {
            if (window == 1) RestartPcmciaCard();
            const uint32_t start = platform::GetTickCount();
            while (!m_service && !Elapsed(start, kServiceWindowMs)) {
                // 115200 is tried first, then 230400, which is the rate ReleaseServiceForDialing
                // leaves the card at.
                m_service = CreateWithBaudCheck(115200);
                if (!m_service) m_service = CreateWithBaudCheck(230400);
                if (!m_service && !m_library->IsLoaded()) break;
                if (!m_service) platform::Sleep(kRetryPauseMs);
            }
        }
        if (!m_service) WriteAppLog("\xC7\xB6\xC8\xEB\xC8\xED\xBC\xFE\xCE\xDE\xCF\xEC\xD3\xA6"); // "嵌入软件无响应"
    }
    if (!m_service) SetError(kTextCardSilent);
    return m_service != nullptr;
}

bool CMobileManager::RestartPcmciaCard()
{
    // Identifiers are tried in kPcmciaIds order and matched, ignoring case, as substrings of each
    // instance id. The first successful re-enable ends the search; a failed one moves on to the
    // next identifier.
    auto devices = m_devices.EnumerateDevices(platform::DeviceClass::Any);
    for (const char *id : kPcmciaIds) {
        for (const auto &node : devices) {
            if (!ContainsNoCase(node.instanceId, id)) continue;
            m_devices.SetDeviceEnabled(node.instanceId, false);
            platform::Sleep(kPcmciaRestartPauseMs);
            if (m_devices.SetDeviceEnabled(node.instanceId, true)) return true;
            break; // the first present device of this identifier only
        }
    }
    return false;
}

bool CMobileManager::WaitForCard()
{
    IDMCommon *common = m_service->GetCommonService();
    int res = 1;
    // The query is retried until res reports success or kCardWaitMs passes. OpenDevice continues
    // only if the card answers and reports that no RUIM is inserted.
    bool present = common->IsRUIMPresent(&res);
    const uint32_t start = platform::GetTickCount();
    while (res != 0 && !Elapsed(start, kCardWaitMs)) {
        platform::Sleep(kRetryPauseMs);
        present = common->IsRUIMPresent(&res);
    }
    if (res != 0) {
        SetError(kTextCardSilent);
        return false;
    }
    if (present) {
        SetError(kTextRemoveRuim);
        return false;
    }
    return true;
}

bool CMobileManager::ProbeAudioPath()
{
    IDMCommon *common = m_service->GetCommonService();
    bool lastIsPc = false;
    // Two readings that agree decide; a card that keeps changing its answer
    // is given a bounded number of rounds.
    for (int round = 0; round < kAudioProbeRounds; ++round) {
        bool set[2] = {false, false}, pc[2] = {false, false};
        for (int i = 0; i < 2; ++i) {
            int32_t value = 0;
            int res = 1;
            common->QueryAudioPath(&value, &res);
            if (res == 0) {
                // The path sits in bits 8 to 15: a value of 0x0200 gives path 2, which counts as
                // the PC path, and 0 counts as no path set.
                const int path = (value >> 8) & 0xFF;
                set[i] = path != 0;
                pc[i] = path == 2;
            }
            platform::Sleep(kAudioProbePauseMs);
        }
        // The second reading of the last round is what is returned, even when the rounds run out
        // without two readings agreeing.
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
    m_owner.PostMessage(kMsgRasEvent, 0, static_cast<intptr_t>(state));
}

bool CMobileManager::FindModemName()
{
    return carddash::FindModemName(m_devices, m_settings, m_errorText);
}

void CMobileManager::ReleaseServiceForDialing()
{
    // The card answers at 230400 on the modem port during the connection;
    // the port itself must be free for it.
    if (m_service) {
        int res = 1;
        m_service->GetCommonService()->SetBaud(230400, &res);
    }
    ReleaseService();
}

void CMobileManager::ReopenDevice()
{
    // The message store that reloads the card messages afterwards comes
    // with the messaging part of the dashboard.
    OpenDevice();
}

void CMobileManager::PollNetwork()
{
    if (!m_service) return;
    IDMCommon *common = m_service->GetCommonService();
    int res = 1;
    // A failed query posts nothing. In no-service mode, a signal message with 0 and 1 as
    // parameters is posted, and neither the signal query nor the history is used.
    int mode = common->QuerySystemMode(&res);
    if (res != 0) return;
    m_owner.PostMessage(kMsgSystemMode, static_cast<uintptr_t>(mode), 0);
    if (mode == kSystemModeNoService) {
        m_owner.PostMessage(kMsgSignalLevel, 0, 1);
        return;
    }
    int level = common->QuerySignalLevel(&res);
    if (res != 0) return;
    m_signalLevel = m_signalHistory.Add(level);
    m_owner.PostMessage(kMsgSignalLevel, static_cast<uintptr_t>(m_signalLevel), 0);
}

} // namespace carddash
