// The phonebook command interface over the engine's phonebook exports.
#include "PhonebookAPI.h"

#include "ServiceResult.h"

#include <cstring>
#include <new>

namespace devservice {

// Looks up the storage name the engine is given for a phonebook type, using the table's order, so
// type 4 gives "ME". An out-of-range type such as -1 or 7 also falls back to "ME" instead of
// reading past the table.
const char *PBStorageName(int type)
{
    static const char *const kNames[] = {"SM", "LD", "EN", "MC", "ME", "MT", "RC"};
    if (type < 0 || type >= static_cast<int>(std::size(kNames))) return "ME";
    return kNames[type];
}

int CATPhonebookAPI::EnablePhonebook(bool enable, int *res)
{
    // The flag reaches the engine as 1 or 0, and the call runs through Gated with the root's gate.
    return ReportModule(res, Gated(m_gate, [&] { return Module_EnablePhonebook(m_module, enable ? 1 : 0); }));
}

int CATPhonebookAPI::SelectPB(int type, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SelectPB(m_module, PBStorageName(type)); }));
}

int CATPhonebookAPI::GetPBCapacity(TPBCapacity *capacity, int *res)
{
    if (!capacity) return Report(res, kDMResultFailed);
    int first = 0, last = 0;
    // The capacity is written only when the engine answers kModuleOk, so on failure the caller's
    // structure is left as it was. The two text limits come from the constants, not from the
    // engine.
    int result = Gated(m_gate, [&] { return Module_GetPBCapacity(m_module, &first, &last); });
    if (result == kModuleOk)
        *capacity = {last, first, static_cast<int32_t>(kPBNumberMax), static_cast<int32_t>(kPBNameMax)};
    return ReportModule(res, result);
}

int CATPhonebookAPI::ReadPBItem(int index, TPBEntry *entry, int *res)
{
    if (!entry) return Report(res, kDMResultFailed);
    TModulePBItem read{};
    int result = Gated(m_gate, [&] { return Module_ReadPBItem(m_module, index, &read); });
    if (result != kModuleOk) return ReportModule(res, result);
    bool copied = Shielded(false, [&] {
        // strnlen stops at the first zero or at the buffer's size, so a name that fills its whole
        // field is cut there instead of running on.
        std::string name(read.name, strnlen(read.name, sizeof read.name));
        std::string number(read.number, strnlen(read.number, sizeof read.number));
        // The swaps come only after both strings are built, so if either copy fails the entry
        // keeps its old name and number.
        entry->name.swap(name);
        entry->number.swap(number);
        return true;
    });
    return Report(res, copied ? kDMResultOk : kDMResultFailed);
}

int CATPhonebookAPI::WritePBItem(int index, const TPBEntry *entry, int *res)
{
    // A longer text would not fit the entry buffer; cutting it would store
    // another name or number than the one the caller holds.
    if (!entry || entry->name.size() > kPBNameMax || entry->number.size() > kPBNumberMax)
        return Report(res, kDMResultFailed);
    // The item starts zeroed, so the bytes after the copied text stay zero.
    TModulePBItem item{};
    std::memcpy(item.name, entry->name.data(), entry->name.size());
    std::memcpy(item.number, entry->number.data(), entry->number.size());
    return ReportModule(res, Gated(m_gate, [&] { return Module_ModifyPBItem(m_module, &item, index); }));
}

TPBEntry *CATPhonebookAPI::NewPBItem()
{
    // With nothrow, a failed allocation returns null to the caller instead of throwing.
    TPBEntry *entry = new (std::nothrow) TPBEntry;
    if (entry) entry->cardIndex = kNewPBItemIndex;
    return entry;
}

void CATPhonebookAPI::FreePBItem(TPBEntry *entry)
{
    // Only entries still marked with kNewPBItemIndex are deleted, and null is ignored.
    if (entry && entry->cardIndex == kNewPBItemIndex) delete entry;
}

} // namespace devservice
