// CEmbedSMSBox: one of the card's message storages as a cached box, sorted
// newest first, loaded once and then kept up to date by new-message events
// and the program's edits. It is also the event handler the SMS service
// hands new-message and storage-full events to.
#pragma once

#include "DevService.h"
#include "SMSAPI.h"
#include "platform/Sync.h"

#include <atomic>
#include <memory>
#include <vector>

namespace devservice {

// True when a's time stamp is older than b's (year down to second).
bool IsOlder(const TSMSItem &a, const TSMSItem &b);

class CEmbedSMSBox final : public IMessageBox, public ISMSEventHandler {
public:
    CEmbedSMSBox(int boxType, CATSMSAPI &api) : m_type(boxType), m_api(api) {}

    // IMessageBox
    void AddObserver(IMessageBoxObserver *observer) override;
    void RemoveObserver(IMessageBoxObserver *observer) override;
    int GetCapacity() override { return m_capacity; }
    int GetCount() override;
    TSMSItem *GetItem(int position) override;
    bool Delete(int position) override;
    bool Add(TSMSItem *item, bool *exists) override;
    bool SetState(int position, int state) override;
    int GetUnreadCount() override;
    void Lock() override { m_lock.Enter(); }
    void Unlock() override { m_lock.Leave(); }
    int Load(ISMSLoadProgress *progress, int *res) override;
    bool IsLoaded() override { return m_loaded; }
    void SetEventHandler(ISMSEventHandler *handler) override;

    // ISMSEventHandler
    void OnSMSNew(int index) override;
    void OnSMSFull() override;

private:
    // Caches a copy of the record (unless one with its card index is cached)
    // and returns its position.
    int Insert(const TSMSItem &item);
    // Position of a record, or -1. Call with m_lock held.
    int PositionOfIndex(int cardIndex) const;
    int PositionOf(const TSMSItem *item) const;
    std::vector<IMessageBoxObserver *> Observers();

    const int m_type;
    CATSMSAPI &m_api;
    // Set by a load on the program's thread, read by events on the engine's.
    std::atomic<bool> m_loaded{false};
    std::atomic<int> m_capacity{0};
    // The lock is recursive, so that the program may hold it (Lock) around
    // calls that take it again. The records are only changed under it; the
    // program holds it while it walks them.
    platform::CriticalSection m_lock;
    std::vector<std::unique_ptr<TSMSItem>> m_items; // newest first; changed under m_lock
    std::vector<IMessageBoxObserver *> m_observers; // guarded by m_lock
    ISMSEventHandler *m_handler = nullptr;          // guarded by m_lock
};

} // namespace devservice
