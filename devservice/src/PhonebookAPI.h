// CATPhonebookAPI: the thin command interface to the card's phonebooks
// (switch on, select, capacity, read, write) and the entries the program
// asks for.
#pragma once

#include "DevService.h"
#include "ModemKit.h"
#include "ServiceGate.h"

namespace devservice {

// The card storage of a phonebook type: 0 "SM", 1 "LD", 2 "EN", 3 "MC",
// 4 "ME", 5 "MT", 6 "RC"; anything else "ME".
const char *PBStorageName(int type);

// The text limits of a card entry (the engine's 50-byte entry buffer).
constexpr size_t kPBNameMax = 16;
constexpr size_t kPBNumberMax = 32;

class CATPhonebookAPI final : public IPhonebookAPI {
public:
    // The gate is the root service's (none for an interface made on its own).
    explicit CATPhonebookAPI(MODULE_HANDLE module, CServiceGate *gate = nullptr) : m_module(module), m_gate(gate) {}

    int EnablePhonebook(bool enable, int *res) override;
    int SelectPB(int type, int *res) override;
    int GetPBCapacity(TPBCapacity *capacity, int *res) override;
    int ReadPBItem(int index, TPBEntry *entry, int *res) override;
    int WritePBItem(int index, const TPBEntry *entry, int *res) override;
    TPBEntry *NewPBItem() override;
    void FreePBItem(TPBEntry *entry) override;

    // The gate the phonebooks on this interface pass for their operations.
    CServiceGate *Gate() const { return m_gate; }
    // True once the service's release has begun: nothing reaches the card any more.
    bool Released() const { return m_gate && m_gate->IsClosed(); }

private:
    MODULE_HANDLE m_module;
    CServiceGate *m_gate;
};

} // namespace devservice
