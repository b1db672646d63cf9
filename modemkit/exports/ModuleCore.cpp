#include "ModuleCore.h"

#include "DeviceCommands.h"
#include "PinCommands.h"
#include "SmsCommands.h"
#include "ModemKit.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>
#include <unordered_set>

namespace modemkit {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool IsValidDateTime(int year, int month, int day, int hour, int minute, int second)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1601 || year > 30827 || month < 1 || month > 12 || day < 1) return false;
    int days = kDays[month - 1] + (month == 2 && IsLeap(year) ? 1 : 0);
    return day <= days && hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

} // namespace

bool CCDMAClock::Capture(int year, int month, int day, int hour, int minute, int second)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_captured) return false;
    m_year = year;
    m_month = month;
    m_day = day;
    m_hour = hour;
    m_minute = minute;
    m_second = second;
    m_tickAtCapture = platform::GetTickCount();
    m_captured = true;
    return true;
}

bool CCDMAClock::IsCaptured() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_captured;
}

void CCDMAClock::Now(TModuleTime &time) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // A card that answered without a usable date (all zeros, say) cannot
    // give a time to run on from: the PC's clock is the better answer.
    if (!m_captured || !IsValidDateTime(m_year, m_month, m_day, m_hour, m_minute, m_second)) {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        time = TModuleTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                           local.tm_hour,        local.tm_min,     local.tm_sec};
        return;
    }
    const uint32_t elapsedMs = platform::GetTickCount() - m_tickAtCapture; // wraps like the tick count
    int64_t seconds = platform::DaysFromCivil(m_year, static_cast<unsigned>(m_month), static_cast<unsigned>(m_day)) * 86400 +
                      m_hour * 3600 + m_minute * 60 + m_second;
    seconds += elapsedMs / 1000;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    platform::CivilFromDays(days, time.year, time.month, time.day);
    time.hour = static_cast<int>(rest / 3600);
    time.minute = static_cast<int>(rest / 60 % 60);
    time.second = static_cast<int>(rest % 60);
}

namespace {
// Registered instances. A handle is looked up here before its memory is
// read, so that a foreign pointer or a destroyed handle is refused instead
// of read.
std::mutex g_instancesLock;
std::unordered_set<void *> g_instances; // guarded by g_instancesLock

void FreeNow(CModuleInstance *instance)
{
    // Shut down already (every instance is destroyed before its last
    // reference goes); the notification thread has ended, or ends now (a
    // destroy from a callback could not wait for it).
    instance->core.Channel().NotifyThread().Stop();
    instance->tag = 0;
    delete instance;
}

void ReleaseInstance(CModuleInstance *instance)
{
    if (instance->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    if (!instance->core.Channel().NotifyThread().IsCurrentThread()) {
        FreeNow(instance);
        return;
    }
    // The last reference went inside a listener callback (a destroy from
    // the callback, or an export the callback made while another thread
    // destroyed the instance). The notification thread cannot wait for its
    // own end, so another thread frees the instance once the callback has
    // returned; the thread's stop was requested at the destroy.
    try {
        std::thread([instance] { FreeNow(instance); }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the instance is left allocated rather than
        // freed under the running callback.
    }
}

} // namespace

CInstanceRef::~CInstanceRef()
{
    if (m_instance) ReleaseInstance(m_instance);
}

CModuleInstance *CreateInstance()
{
    auto *instance = new CModuleInstance;
    std::lock_guard<std::mutex> guard(g_instancesLock);
    g_instances.insert(instance);
    return instance;
}

CInstanceRef AcquireInstance(void *handle)
{
    if (!handle) return {};
    std::lock_guard<std::mutex> guard(g_instancesLock);
    if (!g_instances.count(handle)) return {};
    auto *instance = static_cast<CModuleInstance *>(handle);
    if (instance->tag != kModuleTag) return {};
    // Under the registry lock: a destroy cannot drop the handle's reference
    // between the lookup and this one.
    instance->references.fetch_add(1, std::memory_order_relaxed);
    return CInstanceRef(instance);
}

bool DestroyInstance(void *handle)
{
    CModuleInstance *instance;
    {
        std::lock_guard<std::mutex> guard(g_instancesLock);
        if (!g_instances.erase(handle)) return false;
        instance = static_cast<CModuleInstance *>(handle);
    }
    // Queued notifications are dropped, not delivered, once destruction
    // begins; the callback running now (perhaps this very call) is the last.
    CNotifyThread &notify = instance->core.Channel().NotifyThread();
    notify.RequestStop();
    instance->core.Shutdown();
    // No callback runs once the destroy has returned (the caller's records
    // may go next): the callback in progress ends first, and quickly, since
    // whatever it asks of the module now ends at once. From inside a
    // callback, that is the caller's own.
    if (!notify.IsCurrentThread()) notify.Stop();
    ReleaseInstance(instance); // the handle's reference
    return true;
}

int CModuleCore::Start(const char *port, int baud)
{
    if (!port || baud <= 0) return kResultStartFailed;
    {
        std::lock_guard<std::mutex> frame(m_frameLock);
        if (IsShutDown()) return kResultBadHandle;
        if (!m_channel.Open(port, static_cast<uint32_t>(baud)) || !m_channel.Start()) {
            m_channel.Stop();
            return kResultStartFailed;
        }
    }
    CRef<CATCmdEchoOff> echo = CRef<CATCmdEchoOff>::Adopt(new CATCmdEchoOff);
    RunCommand(m_channel, *echo, kEchoWaitMs); // the card may not answer yet; that is fine
    return kResultOk;
}

void CModuleCore::Stop()
{
    {
        std::lock_guard<std::mutex> frame(m_frameLock);
        m_channel.Stop();
    }
    std::lock_guard<std::mutex> guard(m_versionLock);
    m_version.clear();
}

void CModuleCore::Shutdown()
{
    {
        std::lock_guard<std::mutex> guard(m_shutdownLock);
        m_shutDown = true;
        for (platform::Event *event : m_wakes) event->Set();
    }
    std::lock_guard<std::mutex> frame(m_frameLock);
    m_channel.Shutdown();
}

bool CModuleCore::IsShutDown()
{
    std::lock_guard<std::mutex> guard(m_shutdownLock);
    return m_shutDown;
}

CModuleCore::ShutdownWake::ShutdownWake(CModuleCore &core, platform::Event &event) : m_core(core), m_event(event)
{
    std::lock_guard<std::mutex> guard(m_core.m_shutdownLock);
    if (m_core.m_shutDown)
        m_event.Set();
    else
        m_core.m_wakes.push_back(&m_event);
}

CModuleCore::ShutdownWake::~ShutdownWake()
{
    std::lock_guard<std::mutex> guard(m_core.m_shutdownLock);
    std::erase(m_core.m_wakes, &m_event);
}

int CModuleCore::ChangeCOMBaud(int baud)
{
    if (baud <= 0) return kResultBaudFailed;
    std::lock_guard<std::mutex> frame(m_frameLock);
    return m_channel.ChangeBaud(static_cast<uint32_t>(baud)) ? kResultOk : kResultBaudFailed;
}

int CModuleCore::QuerySignal(int &signal)
{
    int value = 0;
    int result = Execute(new CATCmdQuerySignal, kSignalTimeoutMs,
                     [&](CATCmdQuerySignal &c) { value = c.signal; });
    if (result != kResultOk) return result;
    signal = value;
    // The first known signal is the moment to take the network time: the
    // card only knows it once it has found the network.
    if (value > 0 && value < 99 && !m_clock.IsCaptured()) {
        Execute(new CATCmdQueryClock, kClockTimeoutMs, [&](CATCmdQueryClock &c) {
            m_clock.Capture(c.year, c.month, c.day, c.hour, c.minute, c.second);
        });
    }
    return result;
}

int CModuleCore::QueryBaud(int &baud)
{
    return Execute(new CATCmdQueryBaud, kQueryBaudTimeoutMs, [&](CATCmdQueryBaud &c) { baud = c.baud; });
}

int CModuleCore::SetBaud(int baud)
{
    return Execute(new CATCmdSetBaud(baud), kSetBaudTimeoutMs, [](CATCmdSetBaud &) {});
}

void CModuleCore::QueryCDMATime(TModuleTime &time) const { m_clock.Now(time); }

int CModuleCore::QueryVersion(std::string &version)
{
    {
        std::lock_guard<std::mutex> guard(m_versionLock);
        if (!m_version.empty()) {
            version = m_version;
            return kResultOk;
        }
    }
    std::string answer;
    int result = Execute(new CATCmdQueryVersion, kVersionTimeoutMs,
                     [&](CATCmdQueryVersion &c) { answer = c.version; });
    if (result == kResultOk) {
        std::lock_guard<std::mutex> guard(m_versionLock);
        m_version = answer;
        version = answer;
    }
    return result;
}

int CModuleCore::ModelFamily()
{
    std::string version;
    QueryVersion(version);
    return ModelFamilyOf(version);
}

int CModuleCore::IsRUIMSupported(int &supported)
{
    return Execute(new CATCmdQueryRUIMSupport, kRUIMSupportTimeoutMs, [&](CATCmdQueryRUIMSupport &c) {
        supported = c.range.find("0-4") == std::string::npos ? 1 : 0;
    });
}

int CModuleCore::QueryPinStatus(std::string &status)
{
    return Execute(new CATQueryPin, kPinStateTimeoutMs, [&](CATQueryPin &c) { status = c.status; });
}

int CModuleCore::RUIMPresent(int &present)
{
    std::string status;
    int result = QueryPinStatus(status);
    if (result == kResultOk) present = status.empty() ? 0 : 1;
    return result;
}

int CModuleCore::IsRUIMLocked(int &locked)
{
    std::string status;
    int result = QueryPinStatus(status);
    if (result == kResultOk) locked = (!status.empty() && status != "READY") ? 1 : 0;
    return result;
}

int CModuleCore::SelectSMSStorage(const std::string &storage, int &used, int &total)
{
    const bool combined = storage == "MO" && ModelFamily() == 1;
    return Execute(new CATCmdSelectSMSStorage(combined ? "MT" : storage), kSelectStorageTimeoutMs,
                   [&](CATCmdSelectSMSStorage &c) {
                       used = combined ? c.used2 : c.used1;
                       total = combined ? c.total2 : c.total1;
                   });
}

void CModuleCore::SetLockPassword(const std::string &password)
{
    std::lock_guard<std::mutex> guard(m_versionLock);
    m_lockPassword = password;
}

std::string CModuleCore::LockPassword()
{
    std::lock_guard<std::mutex> guard(m_versionLock);
    return m_lockPassword.empty() ? std::string(kDefaultLockPassword) : m_lockPassword;
}

int CModuleCore::PowerOff()
{
    return Execute(new CATCmdPowerOff, kPowerOffTimeoutMs, [](CATCmdPowerOff &) {});
}

} // namespace modemkit
