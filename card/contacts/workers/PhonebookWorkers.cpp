// The phonebook's progress workers.
#include "card/contacts/PhonebookWorkers.h"

#include "DevService.h"
#include "card/TextTable.h"
#include "card/UserPrompts.h"
#include "card/contacts/ContactNames.h"
#include "card/contacts/PhonebookEmbed.h"

#include <algorithm>
#include <set>

namespace carddash::contacts {

// ---- Loading one card storage.

std::string CThreadLoadPB::WaitingText() const
{
    // The same waiting text serves every storage, while DoWork below picks the emergency text for
    // its per-entry progress when the storage is the emergency one.
    return GetText(kTextLoadingPhonebook);
}

// Runs the whole load under the card lock, so the service and the selected storage stay the same
// from SelectPB to the last ReadPBItem. Inside the loop m_error is only ever set on failure, so
// one failed index anywhere leaves the store unloaded, even though every other index is still read
// and appended.
void CThreadLoadPB::DoWork()
{
    // The storage stays selected for the whole load, and the service stays.
    std::lock_guard<std::recursive_mutex> card(m_store.Session().CardLock());
    // Another thread's load (the session's start) may have finished meanwhile.
    if (m_store.IsLoaded()) {
        // A store that is already loaded counts as success, so the card is not read twice.
        m_error = kDMResultOk;
        return;
    }
    m_api = m_store.Session().PhonebookAPI();
    // Without a service interface nothing is selected and BeginLoad is never called.
    if (!m_api) {
        m_error = kDMResultFailed;
        return;
    }
    // res is preset to failed so that a call which leaves it untouched reads as a failure; the
    // same preset comes before each service call below.
    int res = kDMResultFailed;
    m_api->SelectPB(StorageCode(m_store.Storage()), &res);
    if (res != kDMResultOk) {
        m_error = res;
        return;
    }
    TPBCapacity capacity{};
    res = kDMResultFailed;
    m_api->GetPBCapacity(&capacity, &res);
    if (res != kDMResultOk) {
        m_error = res;
        return;
    }
    const int first = capacity.firstIndex, last = capacity.lastIndex;
    // In 64 bits: the card's range may span more than an int holds.
    const int64_t span = static_cast<int64_t>(last) - first + 1;
    // A negative first index or a range wider than kCardRangeMax is refused before BeginLoad, so
    // the store is not begun for it. For example, first 1 and last 10 give a span of 10.
    if (first < 0 || span > kCardRangeMax) {
        m_error = kDMResultFailed;
        return;
    }
    m_store.BeginLoad(first, last);
    // When last is below first, the span is 0 or less and is clamped to 0, and the loop below runs
    // no turn.
    const int range = static_cast<int>(std::max<int64_t>(span, 0));
    const std::string emptyText =
        GetText(m_store.Storage() == kStorageEmergency ? kTextLoadingEmergency : kTextLoadingPhonebook);
    // Every index in the range is read, empty ones included, because entries may sit at any index;
    // the card's own index travels with each appended entry.
    for (int index = first; index <= last; ++index) {
        TPBEntry *entry = m_api->NewPBItem();
        // A failed allocation records the failure and skips this index without a progress step or
        // a free.
        if (!entry) {
            m_error = kDMResultFailed;
            continue;
        }
        res = kDMResultFailed;
        m_api->ReadPBItem(index, entry, &res);
        // Empty slots and failed reads still move the bar, showing the loading text instead of a
        // name.
        std::string text = emptyText;
        if (res != kDMResultOk) {
            m_error = res; // the last error wins; the index is skipped
        } else if (!entry->name.empty() || !entry->number.empty()) {
            m_store.AppendLoaded(entry->name, entry->number, index);
            text = entry->name + " [" + entry->number + "]";
        }
        // The position counts from 1. For example, first 5 and index 7 give step 3 of the range.
        SetProgress(index - first + 1, range, text);
        // Freed on every path after a successful allocation, failed reads included.
        m_api->FreePBItem(entry);
    }
    if (m_error == kDMResultOk) m_store.SetLoaded();
}

// ---- New, edit and add from other panels.

void CThreadNewPB::DoWork()
{
    // Step 1 comes before the write. On failure there is a message only: no second step, no list
    // update and no NamesChanged post.
    SetProgress(1, 2, GetText(kTextAdding));
    if (!m_store.Add(m_contact)) {
        m_prompt.ShowMessage(kTextWriteCardFailed, kFailureBoxType);
        return;
    }
    m_succeeded = true;
    SetProgress(2, 2, "");
    // The new contact is taken to be the last row. For example, 4 entries after the add update row
    // 3.
    if (m_list) m_list->UpdateItem(m_store.GetCount() - 1);
    m_session.Post(events::NamesChanged{});
}

// Unlike the new-contact worker, this updates the list row before the second progress step.
void CThreadEditPB::DoWork()
{
    SetProgress(1, 2, GetText(kTextEditing));
    if (!m_store.Edit(m_contact, m_index)) {
        m_prompt.ShowMessage(kTextEditFailed, kFailureBoxType);
        return;
    }
    m_succeeded = true;
    if (m_list) m_list->UpdateItem(m_index);
    SetProgress(2, 2, "");
    m_session.Post(events::NamesChanged{});
}

// Only one progress step, and neither a list update nor a NamesChanged post here; SaveNumber, its
// caller in the workflows, posts after it.
void CPBAddThread::DoWork()
{
    SetProgress(1, 2, GetText(kTextAdding));
    m_succeeded = m_store.Add(m_contact);
    if (!m_succeeded) m_prompt.ShowMessage(kTextWriteCardFailed, kFailureBoxType);
}

// ---- Deleting contacts.

void CThreadDelPB::DoWork()
{
    // The indexes are copied, sorted and stripped of duplicates, then taken from the highest down,
    // so deleting one never moves an index still to be deleted. For example, {4, 1, 8} is deleted
    // as 8, 4, 1.
    std::vector<int> indexes = m_indexes;
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    const int count = static_cast<int>(indexes.size());
    const std::string text = GetText(kTextDeleting);
    {
        // The batch spans every deletion of the run and is destroyed at the end of the block,
        // before NamesChanged is posted.
        CPhonebookBatch batch(m_store);
        // Cancellation is checked before each step, so a cancel ends the run once the step in
        // progress is done; handled counts the steps already done.
        for (int handled = 0; handled < count && !IsCancelled(); ++handled) {
            SetProgress(handled, count, text);
            const int index = indexes[count - 1 - handled];
            // The first failed deletion ends the run; the earlier ones stay done and are counted
            // in m_deleted.
            if (!m_store.Delete(index)) {
                m_failed = true;
                m_prompt.ShowMessage(kTextDeleteFailed, kFailureBoxType);
                break;
            }
            ++m_deleted;
            // The list gets the store index itself, which is still its row because rows go from
            // the highest.
            if (m_list) m_list->DeleteRow(index);
        }
    }
    m_session.Post(events::NamesChanged{});
}

// ---- Copying contacts.

namespace {

// A PC contact of the same name that holds the number as any of its
// numbers: a contact copied to the card became one entry per number, and
// copying those entries back must not make new contacts of them.
bool HoldsNumberUnderName(CPhonebook &pc, const TPhoneBookItem &entry)
{
    // An entry without a number is never treated as held here.
    if (entry.mobile.empty()) return false;
    for (int i = 0, count = pc.GetCount(); i < count; ++i) {
        const TPhoneBookItem *held = pc.GetAt(i);
        // Only contacts with exactly the same name are compared, and then any of their numbers may
        // match.
        if (!held || held->name != entry.name) continue;
        if (held->mobile == entry.mobile) return true;
        // When AsContact gives a contact, its home and office numbers count as well as the mobile.
        const TPhoneBookItemEx *contact = AsContact(held);
        if (contact && (contact->home == entry.mobile || contact->office == entry.mobile)) return true;
    }
    return false;
}

} // namespace

// Returns false only when the destination is full, which makes the caller stop. A duplicate or a
// failed add returns true, so the other numbers and rows still go on.
bool CThreadCopy::CopyNumber(const std::string &name, const std::string &number)
{
    if (m_destination.GetCount() >= m_destination.GetCapacity()) {
        m_prompt.ShowMessage(kTextFull, kFailureBoxType);
        return false;
    }
    // The pair as the card will hold it.
    const TPhoneBookItem entry(FitToCard(name, kCardNameMax), FitToCard(number, kCardNumberMax));
    // The search uses the shortened pair, so an entry cut on an earlier copy matches the same cut
    // the next time instead of being added again.
    if (m_destination.Find(entry, nullptr, true)) {
        m_duplicate = true;
        return true;
    }
    if (m_destination.Add(entry))
        ++m_added;
    else
        m_prompt.ShowMessageText(name + GetText(kTextCopyFailed), kFailureBoxType);
    return true;
}

// Copies the chosen source rows into m_destination. The PC takes each record whole, while a card
// takes one entry per non-empty number. Duplicates and numbers too long for the R-UIM are skipped
// and reported once after the run.
void CThreadCopy::DoWork()
{
    const int count = static_cast<int>(m_indexes.size());
    const bool toPC = m_destinationKind == kPhonebookKindPC;
    const bool toRuim = m_destinationKind == kPhonebookKindRUIM;
    SetProgress(0, count, GetText(kTextCopying));
    {
        // One batch on the destination covers all rows and ends with the block, before the
        // messages and the post.
        CPhonebookBatch batch(m_destination);
        for (int i = 0; i < count && !IsCancelled(); ++i) {
            SetProgress(i + 1, count, "");
            const TPhoneBookItem *record = m_source.GetAt(m_indexes[i]);
            if (!record) continue;
            // Checked before each row; a full destination ends the whole run with one message.
            if (m_destination.GetCount() >= m_destination.GetCapacity()) {
                m_prompt.ShowMessage(kTextFull, kFailureBoxType);
                break;
            }
            // To the PC the record is added whole, every number on one contact.
            if (toPC) {
                // Skipped when the PC already holds the record, or holds its number under its
                // name. For example, a card entry made from a PC contact's home number is not
                // turned into a new contact.
                if (m_destination.Find(*record, nullptr, true) || HoldsNumberUnderName(m_destination, *record)) {
                    m_duplicate = true;
                    continue;
                }
                if (m_destination.Add(*record))
                    ++m_added;
                else
                    m_prompt.ShowMessageText(record->name + GetText(kTextCopyFailed), kFailureBoxType);
                continue;
            }
            // To a card, the name and each number are shortened as the card keeps them.
            const TPhoneBookItem asHeld(FitToCard(record->name, kCardNameMax),
                                        FitToCard(record->mobile, kCardNumberMax));
            // A record whose shortened mobile pair is already on the card is skipped whole, its
            // home and office numbers too.
            if (!record->mobile.empty() && m_destination.Find(asHeld, nullptr, true)) {
                m_duplicate = true;
                continue;
            }
            const TPhoneBookItemEx *contact = AsContact(record);
            // Numbers go in mobile, home, office order, so a contact with all three becomes three
            // consecutive entries.
            const std::string *numbers[] = {&record->mobile, contact ? &contact->home : nullptr,
                                            contact ? &contact->office : nullptr};
            bool stop = false;
            for (const std::string *number : numbers) {
                if (!number || number->empty()) continue;
                // The R-UIM keeps no longer number; it is left out and
                // the user told at the end.
                if (toRuim && number->size() > kRuimNumberMax) {
                    m_tooLong = true;
                    continue;
                }
                // CopyNumber fails only on a full destination, which can happen between one number
                // and the next of the same record; that ends the row and the run.
                if (!CopyNumber(record->name, *number)) {
                    stop = true;
                    break;
                }
            }
            if (stop) break;
        }
    }
    // Each message is shown at most once, however many rows were duplicates or too long.
    if (m_duplicate) m_prompt.ShowMessage(kTextDuplicatesOnce, platform::MB_OK | platform::MB_ICONINFORMATION);
    if (m_tooLong) m_prompt.ShowMessage(kTextNumberOver20, platform::MB_OK | platform::MB_ICONINFORMATION);
    m_session.Post(events::NamesChanged{});
}

// ---- Deleting found numbers.

void CThread_DelFindPB::DoWork()
{
    // The rows are sorted highest first and stripped of duplicates, so each row number is used
    // before any row below it is deleted.
    std::vector<int> rows = m_rows;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const int count = static_cast<int>(rows.size());
    SetProgress(0, count, GetText(kTextDeleting));
    // One file write per store for the whole run.
    std::set<CPhonebook *> stores;
    // A batch is opened for each distinct store among all the hits, not only the chosen rows; the
    // set keeps one per store.
    for (const TFindResult &hit : m_results.Hits())
        if (hit.store) stores.insert(hit.store);
    std::vector<std::unique_ptr<CPhonebookBatch>> batches;
    for (CPhonebook *store : stores)
        batches.push_back(std::make_unique<CPhonebookBatch>(*store));
    for (int k = 0; k < count && !IsCancelled(); ++k) {
        SetProgress(k + 1, count, "");
        if (!m_results.DeleteRow(rows[k], m_view)) {
            m_failed = true;
            m_prompt.ShowMessage(kTextDeleteFailed, platform::MB_OK);
            break;
        }
        ++m_deleted;
    }
    // Destroys the batches before the post, also when the loop ended on a failure or a cancel.
    batches.clear();
    m_session.Post(events::NamesChanged{});
}

} // namespace carddash::contacts
