// CATPhonebookAPI: the thin command interface to the card's phonebooks
// (switch on, select, capacity, read, write) and the entries the program
// asks for.
#pragma once

#include "DevService.h"
#include "ModemKit.h"

namespace devservice {

// The card storage of a phonebook type: 0 "SM", 1 "LD", 2 "EN", 3 "MC",
// 4 "ME", 5 "MT", 6 "RC"; anything else "ME".
const char *PBStorageName(int type);

// The text limits of a card entry (the engine's 50-byte entry buffer).
constexpr size_t kPBNameMax = 16;
constexpr size_t kPBNumberMax = 32;

class CATPhonebookAPI final : public IPhonebookAPI {
public:
    explicit CATPhonebookAPI(MODULE_HANDLE module) : m_module(module) {}

    int EnablePhonebook(bool enable, int *res) override;
    int SelectPB(int type, int *res) override;
    int GetPBCapacity(TPBCapacity *capacity, int *res) override;
    int ReadPBItem(int index, TPBEntry *entry, int *res) override;
    int WritePBItem(int index, const TPBEntry *entry, int *res) override;
    TPBEntry *NewPBItem() override;
    void FreePBItem(TPBEntry *entry) override;

private:
    MODULE_HANDLE m_module;
};

} // namespace devservice
