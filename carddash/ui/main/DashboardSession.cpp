// The main window's device session and what it owns.
#include "carddash/ui/DashboardSession.h"

#include "carddash/DeviceDetection.h"
#include "carddash/SettingsPaths.h"
#include "carddash/voice/VoiceNames.h"
#include "platform/Processes.h"

#include <ctime>

namespace carddash::ui {
namespace {

// The acceleration client's programs, ended at exit in this order.
constexpr const char *kAccelerationPrograms[] = {"ventC.exe", "ventcfg.exe", "ventcsquid.exe"};

} // namespace

CDashboardSession::CDashboardSession(IMobileManagerOwner &owner, ISMSWindow &window, IMessagePrompt &prompt,
                                     IProgressRunner &progress, platform::IDeviceEnumerator &devices,
                                     std::unique_ptr<IServiceLibrary> library, std::unique_ptr<ISoundLibrary> sound)
    : devices(devices), manager(owner, devices, std::move(library), std::move(sound)), phonebookSession(manager, owner),
      set(phonebookSession, &progress), smsSession(manager, owner, window, set),
      messages(smsSession, store, prompt, progress), callSession(manager, set, prompt), calls(callSession, book)
{
    callSession.SetClock([] { return CNetworkClock::Instance().Now(); });
    callSession.Attach(&calls);
}

CDashboardSession::~CDashboardSession()
{
    callSession.Attach(nullptr);
    manager.Shutdown();
}

IDMCommon *CDashboardSession::Common()
{
    IDMService *service = manager.Service();
    return service ? service->GetCommonService() : nullptr;
}

bool CDashboardSession::IsDeviceDetected()
{
    CConnectionSettings settings = manager.SettingsCopy();
    std::string error;
    return DetectDevice(devices, settings, error);
}

bool CDashboardSession::QuerySystemMode(int &mode)
{
    IDMCommon *common = Common();
    if (!common) return false;
    int result = 1;
    mode = common->QuerySystemMode(&result);
    return result == 0;
}

bool CDashboardSession::QueryNetworkTime(int64_t &time)
{
    IDMCommon *common = Common();
    if (!common) return false;
    int result = 1;
    const TCDMATime t = common->QueryCDMATime(&result);
    if (result != 0) return false;
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    const time_t converted = std::mktime(&local);
    if (converted == static_cast<time_t>(-1)) return false;
    time = static_cast<int64_t>(converted);
    return true;
}

bool CDashboardSession::QueryNetworkMode(int &mode)
{
    IDMCommon *common = Common();
    if (!common) return false;
    int result = 1; // a library that cannot tell leaves it as preset
    mode = common->QueryNetworkMode(&result);
    return result == 0;
}

bool CDashboardSession::IsPowerOffModel()
{
    return carddash::IsPowerOffModel(smsSession.FirmwareVersion());
}

void CDashboardSession::PowerOff(bool flag)
{
    if (IDMCommon *common = Common()) {
        int result = 0;
        common->PowerOff(flag, &result);
    }
}

bool CDashboardSession::CallActive()
{
    return calls.State() != voice::kCallIdle;
}

void CDashboardSession::EndAccelerationClient()
{
    for (const char *program : kAccelerationPrograms)
        platform::TerminateFirstProcessNamed(program);
}

bool CDashboardSession::IsRuimSupported()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMSupported(&result) && result == 0;
}

bool CDashboardSession::IsRuimPresent()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMPresent(&result) && result == 0;
}

int CDashboardSession::QueryPinCount()
{
    IDMCommon *common = Common();
    int result = 1;
    const int count = common ? common->QueryPinCount(&result) : 0;
    return result == 0 ? count : -1;
}

int CDashboardSession::QueryPukCount()
{
    IDMCommon *common = Common();
    int result = 1;
    const int count = common ? common->QueryPukCount(&result) : 0;
    return result == 0 ? count : -1;
}

bool CDashboardSession::IsRuimLocked()
{
    IDMCommon *common = Common();
    int result = 1;
    return common && common->IsRUIMLocked(&result) && result == 0;
}

void CDashboardSession::DeviceOpened()
{
    smsSession.RegisterEventHandlers();
    set.LoadPC();
    store.LoadPCBoxes(UserDataFolder());
}

std::string CDashboardSession::ModelName()
{
    return carddash::ModelName(smsSession.FirmwareVersion());
}

} // namespace carddash::ui
