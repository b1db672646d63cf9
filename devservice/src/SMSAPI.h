// CATSMSAPI: the thin command interface to the card's message storages
// (select, storage information, read, delete, send), the registered message
// event handlers, and the records the program asks for.
#pragma once

#include "DevService.h"
#include "ModemKit.h"
#include "ServiceGate.h"
#include "platform/Sync.h"

#include <atomic>
#include <vector>

namespace devservice {

// The card storage of a box type: 0 "MT", 1 "MO", 4 "VM".
const char *SMSStorageName(int boxType);
// The validity period sent for a validity index: 1, 2, 7 or 30 days, or -1
// (the network's default) for index 4 and anything unknown.
int SMSValidityDays(int validityIndex);

class CATSMSAPI final : public ISMSAPI {
public:
    // The gate is the root service's (none for an interface made on its own).
    explicit CATSMSAPI(MODULE_HANDLE module, CServiceGate *gate = nullptr) : m_module(module), m_gate(gate) {}

    int SelectStorage(int type, int *res) override;
    int GetStorageInfo(int *total, int *used, int *res) override;
    int ReadSMS(int index, TSMSItem *item, int unused, int *res) override;
    int DeleteSMS(int index, int *res) override;
    int WriteSMS(TSMSItem *item, int *res) override;
    int SendSMS(TSMSItem *item, int validity, int *res) override;
    void AddEventHandler(ISMSEventHandler *handler) override;
    void RemoveEventHandler(ISMSEventHandler *handler) override;
    TSMSItem *NewSMSItem() override;
    void FreeSMSItem(TSMSItem *item) override;

    // The same in the storage of a box type, whatever the program selected:
    // the boxes work on the engine's notification thread and the program's
    // alike, and must not move the program's selection.
    int GetStorageInfoIn(int type, int *total, int *used, int *res);
    int ReadSMSIn(int type, int index, TSMSItem *item, int *res);
    int DeleteSMSIn(int type, int index, int *res);

    // The registered handlers in registration order (a copy, so that a
    // handler may unregister itself while being called).
    std::vector<ISMSEventHandler *> EventHandlers() const;
    // The gate the boxes on this interface pass for their operations.
    CServiceGate *Gate() const { return m_gate; }
    // True once the service's release has begun: nothing reaches the card any more.
    bool Released() const { return m_gate && m_gate->IsClosed(); }

private:
    MODULE_HANDLE m_module;
    CServiceGate *m_gate;
    std::atomic<int> m_boxType{kSMSBoxIncoming};
    // The handlers are called on the engine's notification thread while the
    // program may register more.
    mutable platform::CriticalSection m_handlersLock;
    std::vector<ISMSEventHandler *> m_handlers; // guarded by m_handlersLock
};

} // namespace devservice
