// The card's phonebook commands without a card: storages by type with an
// index range and entries, indexes whose read or write fails, a refused
// storage selection, and a log of the writes.
#pragma once

#include "DevService.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace contacts_testing {

class FakePhonebookAPI : public IPhonebookAPI {
public:
    struct Storage {
        // Default range 1..100 for any storage type first used through operator[].
        int first = 1, last = 100;
        std::map<int, TPBEntry> entries;
        std::set<int> failingReads, failingWrites;
        bool refuseSelect = false;
    };
    struct Write {
        int type, index;
        std::string name, number;
    };

    // Each call returns its code and also stores it in res when res is given.
    int EnablePhonebook(bool, int *res) override { return Answer(res, kDMResultOk); }
    int SelectPB(int type, int *res) override
    {
        // The selection is kept even when refused, so later calls act on that storage.
        m_selected = type;
        return Answer(res, storages[type].refuseSelect ? kDMResultFailed : kDMResultOk);
    }
    int GetPBCapacity(TPBCapacity *capacity, int *res) override
    {
        const Storage &s = storages[m_selected];
        *capacity = {s.last, s.first, 32, 16};
        return Answer(res, kDMResultOk);
    }
    int ReadPBItem(int index, TPBEntry *entry, int *res) override
    {
        Storage &s = storages[m_selected];
        // Every read counts, failing ones included; an index without an entry reads as empty name
        // and number.
        ++reads;
        if (s.failingReads.count(index)) return Answer(res, kDMResultNoAnswer);
        auto it = s.entries.find(index);
        entry->name = it == s.entries.end() ? "" : it->second.name;
        entry->number = it == s.entries.end() ? "" : it->second.number;
        return Answer(res, kDMResultOk);
    }
    int WritePBItem(int index, const TPBEntry *entry, int *res) override
    {
        Storage &s = storages[m_selected];
        // An index set to fail, or a name over 16 or a number over 32 bytes, fails without being
        // logged.
        if (s.failingWrites.count(index) || entry->name.size() > 16 || entry->number.size() > 32)
            return Answer(res, kDMResultFailed);
        writes.push_back({m_selected, index, entry->name, entry->number});
        // A write with empty name and number deletes the entry.
        if (entry->name.empty() && entry->number.empty())
            s.entries.erase(index);
        else
            s.entries[index] = {entry->name, entry->number, index};
        return Answer(res, kDMResultOk);
    }
    TPBEntry *NewPBItem() override
    {
        auto *entry = new TPBEntry;
        // Marked so that FreePBItem deletes only entries this fake allocated.
        entry->cardIndex = kNewPBItemIndex;
        return entry;
    }
    void FreePBItem(TPBEntry *entry) override
    {
        if (entry && entry->cardIndex == kNewPBItemIndex) delete entry;
    }

    std::map<int, Storage> storages;
    std::vector<Write> writes;
    int reads = 0;

private:
    static int Answer(int *res, int code)
    {
        if (res) *res = code;
        return code;
    }
    int m_selected = 0;
};

} // namespace contacts_testing
