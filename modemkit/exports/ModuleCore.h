// The module instance behind a MODULE_HANDLE: the tag that every export
// checks, and the core with the network clock, the parser table, the channel
// and the cached firmware version.
#pragma once

#include "ATParserTable.h"
#include "COMChannel.h"
#include "Notify.h"

#include <cstdint>
#include <mutex>
#include <string>

struct TModuleTime;

namespace modemkit {

constexpr int32_t kModuleTag = 11387;

// Network time, captured once from the card together with the tick count.
class CCDMAClock {
public:
    // Stores the date and time with the current tick count; false when
    // already captured.
    bool Capture(int year, int month, int day, int hour, int minute, int second);
    bool IsCaptured() const;
    // The captured time moved on by the milliseconds since capture, or the
    // PC's local time when nothing (or no valid date) was captured.
    void Now(TModuleTime &time) const;

private:
    mutable std::mutex m_lock;
    int32_t m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0;
    uint32_t m_tickAtCapture = 0;
    bool m_captured = false;
};

class CModuleCore {
public:
    CModuleCore() : m_channel(m_table) {}

    int Start(const char *port, int baud);
    void Stop();
    int ChangeCOMBaud(int baud);
    int QuerySignal(int &signal);
    int QueryBaud(int &baud);
    int SetBaud(int baud);
    void QueryCDMATime(TModuleTime &time) const;
    int QueryVersion(std::string &version);
    int IsRUIMSupported(int &supported);
    int RUIMPresent(int &present);
    int IsRUIMLocked(int &locked);
    int PowerOff();
    // Model family of the card (queries the version once when needed).
    int ModelFamily();

    CCOMChannel &Channel() { return m_channel; }
    CATParserTable &Table() { return m_table; }

    // Runs a new command (the core takes over its first reference) and, on
    // success, lets `take` copy its result fields under its field lock.
    template <class T, class Take> int Execute(T *raw, uint32_t timeoutMs, Take take)
    {
        CRef<T> command = CRef<T>::Adopt(raw);
        int result = RunCommand(m_channel, *command, timeoutMs);
        if (result == kResultOk) {
            std::lock_guard<std::mutex> guard(command->FieldLock());
            take(*command);
        }
        return result;
    }
    template <class T> int Execute(T *raw, uint32_t timeoutMs)
    {
        return Execute(raw, timeoutMs, [](T &) {});
    }

    // Selects a message storage; used and total are those of the storage
    // asked for (family 1 keeps "MO" inside "MT", reported in the second pair).
    int SelectSMSStorage(const std::string &storage, int &used, int &total);

    // The facility password of the call-barring locks.
    void SetLockPassword(const std::string &password);
    std::string LockPassword();

private:
    int QueryPinStatus(std::string &status);

    CCDMAClock m_clock;
    CATParserTable m_table;
    CCOMChannel m_channel;
    std::mutex m_versionLock;
    std::string m_version;      // guarded by m_versionLock
    std::string m_lockPassword; // guarded by m_versionLock
};

struct CModuleInstance {
    CModuleInstance() { core.Table().SetListener(&listener); }
    int32_t tag = kModuleTag; // first field: checked through the raw handle
    CModuleCore core;
    CModuleListener listener{this};
};

// Instances are registered while alive. InstanceFromHandle gives the
// instance behind a handle, or null when the handle is null, not a live
// instance, or its tag is not 11387.
CModuleInstance *CreateInstance();
CModuleInstance *InstanceFromHandle(void *handle);
// Stops and frees the instance; false for an unknown handle (so that a
// second destroy is harmless).
bool DestroyInstance(void *handle);

} // namespace modemkit
