// What the two dial-up back ends share: the phone book (entries and dial
// parameters, kept in memory), the table of connection handles, and the
// link base class whose thread runs one dial from opening the port to the
// end of the connection, reporting states through the dial callback.
#pragma once

#include "platform/CThread.h"
#include "platform/Ras.h"
#include "platform/Sync.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::ras {

// One dial. Derived classes implement Run(): open, dial, carry the
// connection, and hang up once StopEvent() is signalled.
class RasLink : public CThread {
public:
    RasLink(RasHandle handle, RasDialCallback callback) : m_handle(handle), m_callback(std::move(callback)) {}
    // The owner waits for the thread before destroying the link.
    ~RasLink() override = default;

    void RequestHangUp()
    {
        m_hangUp.store(true);
        m_stop.Set();
    }
    bool HangUpRequested() const { return m_hangUp.load(); }
    RasConnStatus Status() const
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_status;
    }
    virtual bool Statistics(RasStatistics &statistics) const = 0;

protected:
    // Records the state and error and reports them through the callback
    // (never with a lock held).
    void Report(uint32_t state, uint32_t error = 0)
    {
        SetStatus(state, error);
        if (m_callback) m_callback(m_handle, kRasDialEventMessage, state, error, 0);
    }
    // Records them without a callback: the callback only covers the dial.
    void SetStatus(uint32_t state, uint32_t error)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status.state = state;
        m_status.error = error;
    }
    void SetDevice(const std::string &type, const std::string &name)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_status.deviceType = type;
        m_status.deviceName = name;
    }
    Event &StopEvent() { return m_stop; }

    const RasHandle m_handle;

private:
    RasDialCallback m_callback;
    std::atomic<bool> m_hangUp{false};
    Event m_stop{true, false};
    mutable std::mutex m_lock;
    RasConnStatus m_status; // guarded by m_lock
};

// The phone book and the handle table; a back end supplies the links and
// may keep files in step with its entries.
class RasBackendBase : public IRas {
public:
    ~RasBackendBase() override;

    uint32_t ValidateEntryName(const std::string &entryName) override;
    uint32_t DeleteEntry(const std::string &entryName) override;
    uint32_t SetEntryProperties(const std::string &entryName, const RasEntry &entry) override;
    uint32_t SetEntryDialParams(const RasDialParams &params, bool removePassword) override;
    uint32_t Dial(const RasDialParams &params, RasDialCallback callback, RasHandle &handle) override;
    uint32_t HangUp(RasHandle handle) override;
    uint32_t GetConnectStatus(RasHandle handle, RasConnStatus &status) override;
    uint32_t GetConnectionStatistics(RasHandle handle, RasStatistics &statistics) override;

protected:
    // Derived destructors call this first: hangs up every link and waits
    // for their threads, while the derived object still exists.
    void CloseAllLinks();

    // Hooks for back ends that keep files: 0 or an error number.
    // DialParamsWritten also runs before every dial, with its parameters.
    virtual uint32_t EntryWritten(const std::string &, const RasEntry &) { return 0; }
    virtual uint32_t DialParamsWritten(const std::string &, const RasEntry &, const RasDialParams &) { return 0; }
    virtual void EntryDeleted(const std::string &) {}

    // A link for the entry, not started; params hold the merged dial
    // parameters. Null with error set when the dial cannot start.
    virtual std::unique_ptr<RasLink> CreateLink(RasHandle handle, const RasEntry &entry,
                                                const RasDialParams &params, RasDialCallback callback,
                                                uint32_t &error) = 0;

private:
    struct StoredEntry {
        RasEntry entry;
        RasDialParams params;
        bool hasParams = false;
    };

    std::mutex m_lock;
    std::map<std::string, StoredEntry> m_entries;             // guarded by m_lock
    std::map<RasHandle, std::unique_ptr<RasLink>> m_links;    // guarded by m_lock
    RasHandle m_nextHandle = 1;                               // guarded by m_lock
};

// An entry name that can also be a file name: not empty, at most 256
// bytes, no '/', no control characters, not starting with '.'.
bool IsValidEntryName(const std::string &entryName);

// The serial device of a dial-up device name: a path stays as it is, a
// modem's friendly name becomes its attached port (from the device search).
// Empty when no present modem has that name.
std::string ResolveModemPort(const std::string &deviceName);

} // namespace platform::ras
