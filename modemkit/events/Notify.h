// Unsolicited events: the notification objects that active parsers post, the
// thread that delivers them one at a time in arrival order, and the module
// listener that forwards them to the caller's callback records.
#pragma once

#include "ModemKit.h"
#include "platform/CThread.h"
#include "platform/Sync.h"

#include <atomic>
#include <deque>
#include <memory>
#include <string>

namespace modemkit {

class CActiveATParser;

class IModuleListener {
public:
    // storage: the storage name as the card sent it ("MT", "VM", ...).
    virtual void OnSMSNew(int index, const char *storage) = 0;
    virtual void OnSMSFull() = 0;
    virtual void OnCallOriginating(const char *text) = 0;
    virtual void OnCallConnect(int value) = 0;
    virtual void OnCallComming(const char *number) = 0;
    virtual void OnCallRing() = 0;
    virtual void OnCallEnd(int value) = 0;
    virtual void OnCallText(const char *text) = 0;
    virtual void OnFlash() = 0;
    virtual void OnCallWaiting(const char *number) = 0;

protected:
    ~IModuleListener() = default;
};

// Forwards events to the caller's records. Records may be replaced at any
// time; the pointers are atomic so a switch never tears.
class CModuleListener : public IModuleListener {
public:
    explicit CModuleListener(MODULE_HANDLE module) : m_module(module) {}
    void SetSMSRecord(TModuleSMSListener *record) { m_sms.store(record, std::memory_order_release); }
    void SetSMSStorageRecord(TModuleSMSStorageListener *record)
    {
        m_smsStorage.store(record, std::memory_order_release);
    }
    void SetCallRecord(TModuleCallListener *record) { m_call.store(record, std::memory_order_release); }

    // Calls the message record, then the storage-aware record.
    void OnSMSNew(int index, const char *storage) override;
    void OnSMSFull() override;
    void OnCallOriginating(const char *text) override;
    void OnCallConnect(int value) override;
    void OnCallComming(const char *number) override;
    void OnCallRing() override;
    void OnCallEnd(int value) override;
    void OnCallText(const char *text) override;
    void OnFlash() override;
    void OnCallWaiting(const char *number) override;

private:
    TModuleCallListener *Call() const { return m_call.load(std::memory_order_acquire); }

    MODULE_HANDLE m_module;
    std::atomic<TModuleSMSListener *> m_sms{nullptr};
    std::atomic<TModuleSMSStorageListener *> m_smsStorage{nullptr};
    std::atomic<TModuleCallListener *> m_call{nullptr};
};

class CNotifyCmdBase {
public:
    explicit CNotifyCmdBase(CActiveATParser *parser) : m_parser(parser) {}
    virtual ~CNotifyCmdBase() = default;
    virtual void Execute() = 0;
    virtual CNotifyCmdBase *Clone() const = 0;
    void Release() { delete this; }

protected:
    // The listener of the owning parser at the moment of execution, or null.
    IModuleListener *Listener() const;

private:
    CActiveATParser *m_parser;
};

// Notifications carry at most one value. Call is the listener slot that
// Execute invokes with it.
template <class Derived> class CNotifyCmdCloneable : public CNotifyCmdBase {
public:
    using CNotifyCmdBase::CNotifyCmdBase;
    CNotifyCmdBase *Clone() const override { return new (std::nothrow) Derived(static_cast<const Derived &>(*this)); }
};

class CNotifyCmd_SMSNew : public CNotifyCmdCloneable<CNotifyCmd_SMSNew> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    int32_t index = 0;
    std::string storage; // field 1 of the indication, as sent
};

class CNotifyCmd_SMSFull : public CNotifyCmdCloneable<CNotifyCmd_SMSFull> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
};

class CNotifyCmd_CallOriginating : public CNotifyCmdCloneable<CNotifyCmd_CallOriginating> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    std::string text;
};

class CNotifyCmd_CallConnect : public CNotifyCmdCloneable<CNotifyCmd_CallConnect> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    int32_t value = 0;
};

class CNotifyCmd_CallComming : public CNotifyCmdCloneable<CNotifyCmd_CallComming> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    std::string number;
};

class CNotifyCmd_CallRing : public CNotifyCmdCloneable<CNotifyCmd_CallRing> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
};

class CNotifyCmd_CallEnd : public CNotifyCmdCloneable<CNotifyCmd_CallEnd> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    int32_t value = 0;
};

class CNotifyCmd_Flash : public CNotifyCmdCloneable<CNotifyCmd_Flash> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
};

class CNotifyCmd_CallWaiting : public CNotifyCmdCloneable<CNotifyCmd_CallWaiting> {
public:
    using CNotifyCmdCloneable::CNotifyCmdCloneable;
    void Execute() override;
    std::string number;
};

// Where the active parsers hand their notifications: the channel's
// notification thread in the engine. A parser table without a sink drops
// them (a table fed by hand, as in the parse tests).
class INotifySink {
public:
    // Takes a copy of the prototype; called on the receive thread.
    virtual void Post(const CNotifyCmdBase &prototype) = 0;

protected:
    ~INotifySink() = default;
};

// Delivers notifications on its own thread, one per wake, in order.
class CNotifyThread : public CThread, public INotifySink {
public:
    // Notifications waiting at most. A card that floods the port (or a
    // callback that blocks) would otherwise grow the queue without end and
    // have stale events delivered long after: beyond the bound the oldest
    // are dropped, the newest kept, as they tell the state of now.
    static constexpr size_t kMaxQueued = 1000;

    CNotifyThread() = default;
    ~CNotifyThread() override;

    // Queues a copy of the prototype (a failed copy is lost). With the queue
    // full the oldest notification goes; the first drop of a burst (until
    // the queue has emptied again) is written to the engine's log.
    void Post(const CNotifyCmdBase &prototype) override;
    size_t QueuedCount();
    uint64_t DroppedCount();
    // Asks the thread to end after the notification it is delivering.
    void RequestStop() { m_stopEvent.Set(); }
    // Ends the thread; notifications still queued are released undelivered.
    // Not from the thread itself (it cannot wait for its own end).
    void Stop();
    // True on this notification thread, that is inside a listener callback.
    bool IsCurrentThread() const;

protected:
    uint32_t Run() override;

private:
    struct Releaser {
        void operator()(CNotifyCmdBase *n) const { n->Release(); }
    };
    using Owned = std::unique_ptr<CNotifyCmdBase, Releaser>;

    platform::Event m_stopEvent{true, false};
    platform::CriticalSection m_lock;
    platform::Event m_nonEmpty{true, false};
    std::deque<Owned> m_queue; // guarded by m_lock
    uint64_t m_dropped = 0;    // guarded by m_lock
    bool m_dropping = false;   // guarded by m_lock: a burst of drops, until the queue empties
};

} // namespace modemkit
