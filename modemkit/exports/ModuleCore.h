// The module instance behind a MODULE_HANDLE: the tag that every export
// checks, and the core with the network clock, the parser table, the channel
// and the cached firmware version.
#pragma once

#include "ATParserTable.h"
#include "COMChannel.h"
#include "Notify.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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
    // Ends the module for good (it is being destroyed): the channel shuts
    // down, so every command waiting or submitted later completes with 2,
    // and the waits that follow a command (see ShutdownWake) end. Start
    // then gives 4.
    void Shutdown();
    bool IsShutDown();

    // Wakes a wait that is not a command's own (the status report after a
    // message is sent) at Shutdown: while the guard lives, Shutdown sets the
    // event; it is set at once when the core is already shut down.
    class ShutdownWake {
    public:
        ShutdownWake(CModuleCore &core, platform::Event &event);
        ~ShutdownWake();
        ShutdownWake(const ShutdownWake &) = delete;
        ShutdownWake &operator=(const ShutdownWake &) = delete;

    private:
        CModuleCore &m_core;
        platform::Event &m_event;
    };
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
    // Held from a storage's selection to the end of the command that works
    // in it, so that callers on other threads cannot select another storage
    // in between (the card has one selected storage for all of them).
    std::unique_lock<std::mutex> LockSMSStorage() { return std::unique_lock<std::mutex>(m_smsStorageLock); }

    // The facility password of the call-barring locks.
    void SetLockPassword(const std::string &password);
    std::string LockPassword();

private:
    int QueryPinStatus(std::string &status);

    CCDMAClock m_clock;
    CATParserTable m_table;
    CCOMChannel m_channel;
    // Serialises what opens, closes and reconfigures the port (start, stop,
    // baud change, shutdown), which may come from different threads.
    std::mutex m_frameLock;
    std::mutex m_smsStorageLock;
    std::mutex m_shutdownLock;
    bool m_shutDown = false;                 // guarded by m_shutdownLock
    std::vector<platform::Event *> m_wakes;  // guarded by m_shutdownLock
    std::mutex m_versionLock;
    std::string m_version;      // guarded by m_versionLock
    std::string m_lockPassword; // guarded by m_versionLock
};

struct CModuleInstance {
    CModuleInstance() { core.Table().SetListener(&listener); }
    int32_t tag = kModuleTag; // first field: checked through the raw handle
    CModuleCore core;
    CModuleListener listener{this};
    // The handle's own reference while it is registered, plus one for each
    // export running on the instance. The last one frees it.
    std::atomic<int32_t> references{1};
};

// A counted reference to an instance, held by an export for the length of
// its call so that a Module_Destroy on another thread cannot free the
// instance under it.
class CInstanceRef {
public:
    CInstanceRef() = default;
    explicit CInstanceRef(CModuleInstance *adopted) : m_instance(adopted) {}
    CInstanceRef(CInstanceRef &&other) noexcept : m_instance(std::exchange(other.m_instance, nullptr)) {}
    CInstanceRef &operator=(CInstanceRef &&other) noexcept
    {
        std::swap(m_instance, other.m_instance);
        return *this;
    }
    ~CInstanceRef();
    CModuleInstance *Get() const { return m_instance; }
    CModuleInstance *operator->() const { return m_instance; }
    CModuleInstance &operator*() const { return *m_instance; }
    explicit operator bool() const { return m_instance != nullptr; }

private:
    CModuleInstance *m_instance = nullptr;
};

// Instances are registered from creation to destruction. AcquireInstance
// gives a counted reference to the instance behind a handle, or none when
// the handle is null, not a registered instance (never was, or destroyed),
// or its tag is not 11387.
CModuleInstance *CreateInstance();
CInstanceRef AcquireInstance(void *handle);
// Unregisters the instance (exports on it give 4 from now on), shuts its
// module down (calls in flight end with 2), waits for the callback in
// progress (unless called from it) and drops the handle's reference; the
// memory goes with the last reference. False for an unknown handle (a
// second destroy is harmless).
bool DestroyInstance(void *handle);

} // namespace modemkit
