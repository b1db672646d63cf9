// Reading the card's message storages into the card boxes.
#include "carddash/CardMessages.h"

#include "carddash/AnsiText.h"
#include "carddash/DeviceDetection.h"
#include "carddash/SMSNames.h"
#include "carddash/TextTable.h"
#include "platform/Clock.h"

#include <ctime>

namespace carddash {
namespace {

// "[number]text" with the first 4 characters of the text.
std::string LoadStepText(const TSMSRecord &record)
{
    return "[" + record.number + "]" + LeftChars(record.text, 4);
}

} // namespace

std::string CThreadLoadSMS::WaitingText() const
{
    return GetText(kTextReading);
}

// Runs inside m_progress.RunModal, started from LoadCardMessages; each loader step is forwarded to
// SetProgress as position, range and text.
void CThreadLoadSMS::DoWork()
{
    m_messages.RunLoader(
        [this](int position, int range, const std::string &text) { SetProgress(position, range, text); });
}

// Any name other than the outbox and voice mail storages, unknown names included, selects the
// inbox.
int StorageCode(const std::string &storage)
{
    if (storage == kStorageOutbox) return kStorageCodeOutbox;
    if (storage == kStorageVoiceMail) return kStorageCodeVoiceMail;
    return kStorageCodeInbox;
}

// The card's fields are local calendar time; mktime turns them into seconds and normalizes
// out-of-range fields. The storage index is kept as the record id, which MarkRead later uses to
// reach the same message on the card.
TSMSRecord RecordFromItem(const TSMSItem &item, int index)
{
    std::tm local{};
    local.tm_year = item.year - 1900;
    local.tm_mon = item.month - 1;
    local.tm_mday = item.day;
    local.tm_hour = item.hour;
    local.tm_min = item.minute;
    local.tm_sec = item.second;
    local.tm_isdst = -1; // the system decides daylight saving
    TSMSRecord record;
    record.time = static_cast<int64_t>(mktime(&local));
    record.priority = item.priority;
    record.state = item.state;
    record.text = item.text;
    record.number = item.number;
    record.id = index;
    return record;
}

// Only references are kept, so the session, store, prompt and runner must outlive this object.
CCardMessages::CCardMessages(ISMSSession &session, CSMSStore &store, IMessagePrompt &prompt, IProgressRunner &progress)
    : m_session(session), m_store(store), m_prompt(prompt), m_progress(progress)
{
}

bool CCardMessages::SelectCardStorage(const std::string &storage)
{
    // The mutex is recursive, so a thread that already holds the card lock can select and read
    // again without blocking itself.
    std::lock_guard<std::recursive_mutex> guard(m_cardLock);
    ISMSAPI *api = m_session.SMSAPI();
    if (!api) return false;
    if (storage == kStorageOutbox) {
        // For the outbox, the default capacity and zero used are set first, so they stand if the
        // select or the query fails.
        m_capacity = kOutboxDefaultCapacity;
        m_used = 0;
    }
    int res = kDMResultFailed;
    api->SelectStorage(StorageCode(storage), &res);
    if (res != kDMResultOk) return false;
    platform::Sleep(kAfterSelectStorageMs);
    int total = 0, used = 0;
    res = kDMResultFailed;
    api->GetStorageInfo(&total, &used, &res);
    // A busy answer is queried again at once, up to kStorageQueryBusyRetries more times; any other
    // failure ends the select with false.
    for (int retry = 0; res == kStorageQueryBusy && retry < kStorageQueryBusyRetries; ++retry) {
        res = kDMResultFailed;
        api->GetStorageInfo(&total, &used, &res);
    }
    if (res != kDMResultOk) return false;
    m_capacity = total;
    m_used = used;
    // Inbox capacity also goes to the store, and voice mail capacity to its box; the outbox
    // capacity stays in m_capacity only.
    if (storage == kStorageInbox) {
        m_messageCapacity = total;
        m_store.SetCardCapacity(total);
    } else if (storage == kStorageVoiceMail) {
        m_store.VoiceMail().SetCapacity(total);
    }
    return true;
}

std::optional<TSMSRecord> CCardMessages::ReadCardMessage(int index, const std::string &storage)
{
    std::lock_guard<std::recursive_mutex> guard(m_cardLock);
    ISMSAPI *api = m_session.SMSAPI();
    if (!api) return std::nullopt;
    int res = kDMResultFailed;
    // The select result is overwritten by the read, so a failed select only shows up as a failed
    // read.
    api->SelectStorage(StorageCode(storage), &res);
    TSMSItem *item = api->NewSMSItem();
    if (!item) return std::nullopt;
    for (int attempt = 1;; ++attempt) {
        res = kDMResultFailed;
        api->ReadSMS(index, item, 0, &res);
        // Only a busy answer is retried, for kBusyAttempts reads in all with a pause between them;
        // any other result ends the loop.
        if (res != kCardBusy || attempt >= kBusyAttempts) break;
        platform::Sleep(kBusyRetryMs);
    }
    // The record is built from this copy, because the card API's item is freed before the result
    // is checked.
    TSMSItem copy = *item;
    api->FreeSMSItem(item);
    if (res != kDMResultOk) return std::nullopt;
    return RecordFromItem(copy, index);
}

bool CCardMessages::UsesTwoStorageLoader()
{
    // Firmware of power-off models takes the three-storage loader; every other model takes the
    // two-storage one.
    return !IsPowerOffModel(m_session.FirmwareVersion());
}

void CCardMessages::RunLoader(const LoadProgress &progress)
{
    if (UsesTwoStorageLoader())
        RunTwoStorageLoader(progress);
    else
        RunThreeStorageLoader(progress);
}

// Reads the indexes first..last of a storage that are not held yet, while
// messages remain to be found (m_remaining), adding each to its box.
bool CCardMessages::ReadStorageInto(const std::string &storage, int first, int last, bool voiceMail, bool waitBetween,
                                    bool reportFailures, std::atomic<bool> *unreadFlag, const LoadProgress &progress)
{
    // The range is the capacity at entry. Progress reports index + 1 against it, so index 0 shows
    // as 1 of the capacity.
    const int range = Capacity();
    for (int index = first; index <= last && m_remaining > 0; ++index) {
        // Held indexes are skipped without lowering m_remaining, because the starting count
        // already left them out.
        if (m_store.Contains(index, storage)) continue;
        std::optional<TSMSRecord> record = ReadCardMessage(index, storage);
        if (record) {
            if (unreadFlag && record->state == kSMSUnread) *unreadFlag = true;
            if (voiceMail)
                m_store.AddVoiceMail(*record);
            else
                m_store.AddCardMessage(*record);
            if (progress) progress(index + 1, range, LoadStepText(*record));
            // Only a successful read lowers m_remaining, so failed reads keep the loop running on
            // toward last.
            --m_remaining;
        } else if (reportFailures && progress) {
            progress(index + 1, range, GetText(kTextReadingMessage) + "...");
        }
        if (waitBetween) platform::Sleep(kBetweenInboxReadsMs);
    }
    return m_remaining <= 0;
}

void CCardMessages::RunTwoStorageLoader(const LoadProgress &progress)
{
    // Zeroed so that the values of an earlier storage do not carry over into this one.
    m_capacity = 0;
    m_used = 0;
    if (!SelectCardStorage(kStorageInbox)) return;
    // Received and stored messages share this storage and its indexes.
    m_remaining = Used() - m_store.CardInbox().Count() - m_store.CardOutbox().Count();
    // The inbox pass waits between reads and reports failed reads; it passes no unread flag.
    ReadStorageInto(kStorageInbox, 0, Capacity() - 1, false, true, true, nullptr, progress);

    m_capacity = 0;
    m_used = 0;
    if (SelectCardStorage(kStorageOutbox)) {
        m_remaining = Used() - m_store.CardOutbox().Count();
        ReadStorageInto(kStorageOutbox, 0, Capacity(), false, false, true, nullptr, progress);
    }
    // Sorted even when the outbox could not be selected, so the inbox rows end up ordered either
    // way.
    m_store.CardInbox().Sort(false);
    m_store.CardOutbox().Sort(false);
}

void CCardMessages::RunThreeStorageLoader(const LoadProgress &progress)
{
    m_capacity = 0;
    m_used = 0;
    // The unread flags are cleared here and set again only by unread messages read in this pass.
    m_unreadMessages = false;
    m_unreadVoiceMail = false;
    platform::Sleep(kBeforeThreeStorageLoadMs);

    // Each storage is read only if the one before it was selected; the first failure skips the
    // rest.
    bool ok = SelectCardStorage(kStorageInbox);
    if (ok) {
        m_remaining = Used() - m_store.CardInbox().Count();
        ReadStorageInto(kStorageInbox, 0, Capacity() - 1, false, false, false, &m_unreadMessages, progress);
        ok = SelectCardStorage(kStorageVoiceMail);
    }
    if (ok) {
        // Saved before the outbox select replaces m_capacity.
        m_voiceMailCapacity = Capacity();
        m_remaining = Used() - m_store.VoiceMail().Count();
        ReadStorageInto(kStorageVoiceMail, 0, Capacity() - 1, true, false, false, &m_unreadVoiceMail, progress);
        ok = SelectCardStorage(kStorageOutbox);
    }
    // After any failed select the load counts as not done, and nothing is sorted.
    if (!ok) {
        m_loaded = false;
        m_prompt.ShowMessage(kTextLoadFailed, platform::MB_ICONWARNING);
        return;
    }
    m_remaining = Used() - m_store.CardOutbox().Count();
    bool complete = ReadStorageInto(kStorageOutbox, 0, Capacity(), false, false, false, nullptr, progress);
    // m_loaded is set only when every expected outbox message was found; a short read leaves it
    // unchanged, so a later LoadCardMessages reads again.
    if (complete) m_loaded = true;
    m_store.CardInbox().Sort(false);
    m_store.CardOutbox().Sort(false);
}

void CCardMessages::LoadCardMessages(bool withProgress)
{
    // Once a load has finished nothing is read here; ReloadCardMessages runs a pass regardless.
    if (m_loaded) return;
    // Nothing of the card is read while the modem port carries a connection.
    if (m_session.IsOnlineLocked()) return;
    if (!withProgress) {
        RunLoader(nullptr);
        return;
    }
    CThreadLoadSMS worker(*this);
    m_progress.RunModal(worker, false, false);
}

void CCardMessages::ReloadCardMessages()
{
    // m_loaded is set after the pass whatever the loader reported, so it ends true even after a
    // three-storage failure.
    m_loaded = false;
    RunLoader(nullptr);
    m_loaded = true;
    // Counts the unread rows of the card inbox and sends the count as lParam; with none, no
    // announcement is posted.
    int unread = 0;
    for (const TSMSRecord &r : m_store.CardInbox().Snapshot())
        unread += r.state == kSMSUnread;
    if (unread > 0) m_session.PostToMainWindow(kMsgAnnounceMessages, 0, unread);
}

void CCardMessages::OnMessageArrived(int index, intptr_t lParam)
{
    // lParam equals kArrivalVoiceMail when posted by CVMEventHandler; every other value is treated
    // as the inbox.
    const bool voiceMail = lParam == kArrivalVoiceMail;
    const std::string storage = voiceMail ? kStorageVoiceMail : kStorageInbox;
    // While a connection holds the port, the arrival is dropped rather than queued.
    if (m_session.IsOnlineLocked()) return;
    // Both handlers hear of every new message (the card's indication does
    // not name the storage to the program): an index already held is old.
    if (m_store.Contains(index, storage)) return;
    std::optional<TSMSRecord> record = ReadCardMessage(index, storage);
    if (!record) return;
    // A stored outgoing message at that index is filed as it is, unannounced.
    const bool received = record->state == kSMSRead || record->state == kSMSUnread;
    // Any received message is filed as unread, even if the card already marks it read.
    if (received) record->state = kSMSUnread;
    if (voiceMail)
        m_store.AddVoiceMail(*record);
    else
        m_store.AddCardMessage(*record);
    if (!received) return;
    if (voiceMail)
        m_unreadVoiceMail = true;
    else
        m_unreadMessages = true;
    // The priority travels as wParam and the kind as lParam, the pair that NewMessageAnnouncement
    // reads.
    m_session.PostToMainWindow(kMsgAnnounceMessages, static_cast<uintptr_t>(record->priority),
                               voiceMail ? kAnnounceVoiceMail : kAnnounceCardMessage);
}

void CCardMessages::MarkRead(SMSBoxId box, int index)
{
    CSMSBox &messages = m_store.Box(box);
    // An index outside the box, or a message that is not unread, changes nothing.
    if (index < 0 || index >= messages.Count()) return;
    TSMSRecord record = messages.CopyAt(index);
    if (record.state != kSMSUnread) return;
    // For PC boxes only the row changes; for card boxes the message is also read on the card
    // first.
    if (IsCardBox(box)) {
        if (m_session.IsOnlineLocked()) {
            m_prompt.ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(m_cardLock);
        if (ISMSAPI *api = m_session.SMSAPI()) {
            // Any card box other than voice mail and the card inbox is taken as the outbox.
            int code = box == SMSBoxId::VoiceMail   ? kStorageCodeVoiceMail
                       : box == SMSBoxId::CardInbox ? kStorageCodeInbox
                                                    : kStorageCodeOutbox;
            int res = kDMResultFailed;
            api->SelectStorage(code, &res);
            if (TSMSItem *item = api->NewSMSItem()) {
                for (int attempt = 1;; ++attempt) {
                    res = kDMResultFailed;
                    // The record id is the card index set by RecordFromItem; the third argument is
                    // 1 here, where ReadCardMessage passes 0.
                    api->ReadSMS(record.id, item, 1, &res);
                    if (res != kCardBusy || attempt >= kBusyAttempts) break;
                    platform::Sleep(kBusyRetryMs);
                }
                api->FreeSMSItem(item);
            }
        }
    }
    // Whatever the card answered, the row shows the message read.
    messages.SetState(index, kSMSRead);
}

std::string PriorityText(int priority)
{
    // Priority 0 or below is normal, 1 and 2 are urgent, and 3 and above are emergency.
    if (priority <= 0) return GetText(kTextPriorityNormal);
    if (priority <= 2) return GetText(kTextPriorityUrgent);
    return GetText(kTextPriorityEmergency);
}

Announcement NewMessageAnnouncement(uintptr_t wParam, intptr_t lParam)
{
    Announcement a;
    a.title = GetText(lParam == kAnnounceVoiceMail ? kTextNewVoiceMail : kTextNewMessage);
    a.line = GetText(kTextPriority) + "  " + PriorityText(static_cast<int>(wParam));
    return a;
}

void CSMSEventHandler::OnSMSNew(int index)
{
    // The card is not read in this callback; the index and arrival kind are posted as wParam and
    // lParam, to be handled from the main window.
    m_session.PostToMainWindow(kMsgMessageArrived, static_cast<uintptr_t>(index), kArrivalInbox);
}

void CSMSEventHandler::OnSMSFull()
{
    m_session.PostToMainWindow(kMsgStorageFull, 0, 0);
}

void CVMEventHandler::OnSMSNew(int index)
{
    // This posts the same message as the inbox handler; only lParam differs, and OnMessageArrived
    // uses it to choose the storage.
    m_session.PostToMainWindow(kMsgMessageArrived, static_cast<uintptr_t>(index), kArrivalVoiceMail);
}

} // namespace carddash
