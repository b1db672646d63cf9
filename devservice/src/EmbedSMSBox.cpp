// The card message box: load with the used-count stop, insertion by time
// stamp, new-message handling, delete and state change on card and cache.
#include "EmbedSMSBox.h"

#include "ServiceResult.h"

#include <algorithm>
#include <tuple>

namespace devservice {
namespace {

constexpr int kStateUnread = 1;

auto TimeStamp(const TSMSItem &item)
{
    return std::tie(item.year, item.month, item.day, item.hour, item.minute, item.second);
}

} // namespace

bool IsOlder(const TSMSItem &a, const TSMSItem &b)
{
    return TimeStamp(a) < TimeStamp(b);
}

void CEmbedSMSBox::AddObserver(IMessageBoxObserver *observer)
{
    platform::CSLock guard(m_lock);
    if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
    Shielded(false, [&] {
        m_observers.push_back(observer);
        return true;
    });
}

void CEmbedSMSBox::RemoveObserver(IMessageBoxObserver *observer)
{
    platform::CSLock guard(m_lock);
    auto it = std::find(m_observers.begin(), m_observers.end(), observer);
    if (it != m_observers.end()) m_observers.erase(it);
}

std::vector<IMessageBoxObserver *> CEmbedSMSBox::Observers()
{
    platform::CSLock guard(m_lock);
    return Shielded(std::vector<IMessageBoxObserver *>(), [&] { return m_observers; });
}

int CEmbedSMSBox::GetCount()
{
    platform::CSLock guard(m_lock);
    return static_cast<int>(m_items.size());
}

TSMSItem *CEmbedSMSBox::GetItem(int position)
{
    if (position < 0 || position >= GetCount()) return nullptr;
    return m_items[position].get();
}

int CEmbedSMSBox::GetUnreadCount()
{
    return static_cast<int>(
        std::count_if(m_items.begin(), m_items.end(), [](const auto &item) { return item->state == kStateUnread; }));
}

int CEmbedSMSBox::PositionOfIndex(int cardIndex) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->cardIndex == cardIndex) return static_cast<int>(i);
    return -1;
}

int CEmbedSMSBox::PositionOf(const TSMSItem *item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return static_cast<int>(i);
    return -1;
}

int CEmbedSMSBox::Insert(const TSMSItem &item)
{
    platform::CSLock guard(m_lock);
    int existing = PositionOfIndex(item.cardIndex);
    if (existing >= 0) return existing;
    // Before the first older record: equal time stamps keep arrival order.
    auto at = std::find_if(m_items.begin(), m_items.end(), [&](const auto &cached) { return IsOlder(*cached, item); });
    const int position = static_cast<int>(at - m_items.begin());
    bool inserted = Shielded(false, [&] {
        m_items.insert(at, std::make_unique<TSMSItem>(item));
        return true;
    });
    if (!inserted) return -1;
    for (IMessageBoxObserver *observer : Observers())
        observer->OnItemAdded(this, position);
    return position;
}

int CEmbedSMSBox::Load(ISMSLoadProgress *progress, int *res)
{
    CGatePass pass(m_api.Gate()); // the box stays while it loads
    if (!pass) return Report(res, kDMResultFailed);
    if (m_loaded) return Report(res, kDMResultOk);
    int total = 0, used = 0, info = kDMResultFailed;
    m_api.GetStorageInfoIn(m_type, &total, &used, &info);
    if (info != kDMResultOk) return Report(res, kDMResultFailed);

    Report(res, kDMResultOk);
    m_loaded = true;
    m_capacity = total;
    // The used count says how many messages there are: stop at the last one
    // instead of reading every empty index up to the capacity.
    for (int i = 0; i < m_capacity && GetCount() < used && !m_api.Released(); ++i) {
        TSMSItem item;
        int read = kDMResultFailed;
        m_api.ReadSMSIn(m_type, i, &item, &read);
        if (read == kDMResultOk) {
            item.cardIndex = i;
            Insert(item);
        }
        if (progress) progress->OnLoadProgress(&item, m_capacity, i);
    }
    // A release during the load cut it short.
    if (m_api.Released()) return Report(res, kDMResultFailed);
    return kDMResultOk;
}

bool CEmbedSMSBox::Delete(int position)
{
    CGatePass pass(m_api.Gate());
    if (!pass) return false;
    TSMSItem *item = GetItem(position);
    if (!item) return false;
    int result = kDMResultFailed;
    m_api.DeleteSMSIn(m_type, item->cardIndex, &result);
    if (result != kDMResultOk) return false;

    int at;
    {
        // A new message may have moved the record meanwhile.
        platform::CSLock guard(m_lock);
        at = PositionOf(item);
        if (at < 0) return true;
        m_items.erase(m_items.begin() + at);
    }
    for (IMessageBoxObserver *observer : Observers())
        observer->OnItemDeleted(this, at);
    return true;
}

bool CEmbedSMSBox::Add(TSMSItem *item, bool *exists)
{
    if (exists) *exists = false;
    CGatePass pass(m_api.Gate());
    if (!pass || !item) return false;
    {
        platform::CSLock guard(m_lock);
        for (const auto &cached : m_items) {
            if (TimeStamp(*cached) == TimeStamp(*item) && cached->number == item->number &&
                cached->text == item->text) {
                if (exists) *exists = true;
                return true;
            }
        }
    }
    if (GetCount() >= m_capacity) return false;
    std::unique_ptr<TSMSItem> copy =
        Shielded(std::unique_ptr<TSMSItem>(), [&] { return std::make_unique<TSMSItem>(*item); });
    if (!copy) return false;
    int written = kDMResultFailed;
    m_api.WriteSMS(copy.get(), &written);
    if (written != kDMResultOk) return false;
    return Insert(*copy) >= 0;
}

bool CEmbedSMSBox::SetState(int position, int state)
{
    CGatePass pass(m_api.Gate());
    if (!pass) return false;
    TSMSItem *item = GetItem(position);
    if (!item) return false;
    if (item->state == state) return true;
    // Reading the message again is what changes an unread one to read on the card.
    TSMSItem fresh;
    int read = kDMResultFailed;
    m_api.ReadSMSIn(m_type, item->cardIndex, &fresh, &read);
    if (read != kDMResultOk) return false;

    int at;
    {
        platform::CSLock guard(m_lock);
        at = PositionOf(item);
        if (at < 0) return false;
        fresh.cardIndex = item->cardIndex;
        fresh.state = state;
        *item = std::move(fresh); // in place: the program's pointers stay valid
    }
    for (IMessageBoxObserver *observer : Observers())
        observer->OnItemChanged(this, at);
    return true;
}

void CEmbedSMSBox::SetEventHandler(ISMSEventHandler *handler)
{
    platform::CSLock guard(m_lock);
    m_handler = handler;
}

void CEmbedSMSBox::OnSMSNew(int index)
{
    CGatePass pass(m_api.Gate()); // left last: after the box lock
    if (!pass) return;
    platform::CSLock guard(m_lock);
    int position = -1;
    if (m_loaded) {
        TSMSItem item;
        item.cardIndex = index;
        int read = kDMResultFailed;
        m_api.ReadSMSIn(m_type, index, &item, &read);
        // A message that could not be read is cached all the same, as a
        // record of defaults with its card index: the program sees that
        // something arrived and can delete it, and the next state change
        // reads it again.
        item.cardIndex = index;
        position = Insert(item);
    } else {
        int loaded = kDMResultFailed;
        Load(nullptr, &loaded);
        position = PositionOfIndex(index);
    }
    if (m_handler && position >= 0 && position < GetCount()) m_handler->OnSMSNew(position);
}

void CEmbedSMSBox::OnSMSFull()
{
    platform::CSLock guard(m_lock);
    if (m_handler) m_handler->OnSMSFull();
}

} // namespace devservice
