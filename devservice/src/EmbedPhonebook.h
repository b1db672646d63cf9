// CEmbedPhonebook: one of the card's phonebooks as a cache. It loads every
// entry of its storage once, keeps a map of the card indexes in use, and
// performs add, modify and delete on the card and in the cache together.
// It takes no lock: the program runs loads and edits on one thread at a time.
#pragma once

#include "DevService.h"
#include "PhonebookAPI.h"

#include <memory>
#include <vector>

namespace devservice {

// The name order of ToggleSort: byte order, the shorter first on a common prefix.
bool NameBefore(const TPBEntry &a, const TPBEntry &b);

class CEmbedPhonebook final : public IPhonebook {
public:
    CEmbedPhonebook(int type, CATPhonebookAPI &api) : m_type(type), m_api(api) {}

    void AddObserver(IPhonebookObserver *observer) override;
    void RemoveObserver(IPhonebookObserver *observer) override;
    int GetCapacity() override { return static_cast<int>(m_used.size()); }
    int GetCount() override { return static_cast<int>(m_entries.size()); }
    TPBEntry *GetItem(int position) override;
    bool Delete(int position) override;
    bool Modify(int position, const TPBEntry *entry) override;
    bool Add(const TPBEntry *entry, bool *exists) override;
    int Load(IPBLoadProgress *progress, int *res) override;
    bool IsLoaded() override { return m_loaded; }
    int Find(const TPBEntry *entry) override;
    void ToggleSort() override;
    void Reserved12(int, int) override {}

private:
    bool SelectStorage();
    bool Write(int cardIndex, const TPBEntry &entry);
    // A copy, so that an observer may unregister itself while being called.
    std::vector<IPhonebookObserver *> Observers() const;

    const int m_type;
    int m_first = 0;                                  // card index of m_used[0]
    std::vector<bool> m_used;                         // one flag per card index from first to last
    std::vector<std::unique_ptr<TPBEntry>> m_entries; // load order or the last sort order
    std::vector<IPhonebookObserver *> m_observers;
    CATPhonebookAPI &m_api;
    bool m_loaded = false;
    bool m_ascending = false; // the direction of the next sort is descending while clear
};

} // namespace devservice
