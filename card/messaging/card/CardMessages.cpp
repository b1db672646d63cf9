// Reading the card's message storages into the card boxes.
#include "card/CardMessages.h"

#include "card/AnsiText.h"
#include "card/DeviceDetection.h"
#include "card/SMSNames.h"
#include "card/TextTable.h"
#include "platform/Clock.h"
#include "platform/LocalTime.h"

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

void CThreadLoadSMS::DoWork()
{
    m_messages.RunLoader(
        [this](int position, int range, const std::string &text) { SetProgress(position, range, text); });
}

int StorageCode(const std::string &storage)
{
    if (storage == kStorageOutbox) return kStorageCodeOutbox;
    if (storage == kStorageVoiceMail) return kStorageCodeVoiceMail;
    return kStorageCodeInbox;
}

TSMSRecord RecordFromItem(const TSMSItem &item, int index)
{
    TSMSRecord record;
    record.time = platform::MakeLocalTime(item.year, item.month, item.day, item.hour, item.minute, item.second);
    record.priority = item.priority;
    record.state = item.state;
    record.text = item.text;
    record.number = item.number;
    record.id = index;
    return record;
}

CCardMessages::CCardMessages(ISMSSession &session, CSMSStore &store, IMessagePrompt &prompt, IProgressRunner &progress)
    : m_session(session), m_store(store), m_prompt(prompt), m_progress(progress)
{
}

bool CCardMessages::QueryStorage(const std::string &storage, int &total, int &used)
{
    std::lock_guard<std::recursive_mutex> guard(CardLock());
    ISMSAPI *api = m_session.SMSAPI();
    if (!api) return false;
    int res = kDMResultFailed;
    api->SelectStorage(StorageCode(storage), &res);
    if (res != kDMResultOk) return false;
    if (!m_session.PauseCardWork(kAfterSelectStorageMs)) return false;
    res = kDMResultFailed;
    api->GetStorageInfo(&total, &used, &res);
    for (int retry = 0; res == kStorageQueryBusy && retry < kStorageQueryBusyRetries; ++retry) {
        res = kDMResultFailed;
        api->GetStorageInfo(&total, &used, &res);
    }
    if (res != kDMResultOk) return false;
    // The capacity the boxes count against.
    if (storage == kStorageInbox) {
        m_messageCapacity = total;
        m_store.SetCardCapacity(total);
    } else if (storage == kStorageVoiceMail) {
        m_voiceMailCapacity = total;
        m_store.VoiceMail().SetCapacity(total);
    }
    return true;
}

bool CCardMessages::SelectCardStorage(const std::string &storage)
{
    std::lock_guard<std::recursive_mutex> guard(CardLock());
    if (!m_session.SMSAPI()) return false;
    if (storage == kStorageOutbox) {
        m_capacity = kOutboxDefaultCapacity;
        m_used = 0;
    }
    int total = 0, used = 0;
    if (!QueryStorage(storage, total, used)) return false;
    m_capacity = total;
    m_used = used;
    return true;
}

std::optional<TSMSRecord> CCardMessages::ReadCardMessage(int index, const std::string &storage)
{
    std::lock_guard<std::recursive_mutex> guard(CardLock());
    ISMSAPI *api = m_session.SMSAPI();
    if (!api) return std::nullopt;
    int res = kDMResultFailed;
    api->SelectStorage(StorageCode(storage), &res);
    TSMSItem *item = api->NewSMSItem();
    if (!item) return std::nullopt;
    for (int attempt = 1;; ++attempt) {
        res = kDMResultFailed;
        api->ReadSMS(index, item, 0, &res);
        if (res != kCardBusy || attempt >= kBusyAttempts) break;
        platform::Sleep(kBusyRetryMs);
    }
    TSMSItem copy = *item;
    api->FreeSMSItem(item);
    if (res != kDMResultOk) return std::nullopt;
    return RecordFromItem(copy, index);
}

bool CCardMessages::UsesTwoStorageLoader()
{
    return !IsPowerOffModel(m_session.FirmwareVersion());
}

void CCardMessages::UseIndexSpaceOfModel()
{
    // The cards of the two-storage loader keep received and stored messages
    // in one storage; the others number each storage from 0.
    m_store.SetSharedCardIndexes(UsesTwoStorageLoader());
}

void CCardMessages::RunLoader(const LoadProgress &progress, LoadKind kind)
{
    std::lock_guard<std::mutex> guard(m_loaderLock);
    // The reload after a hang-up may have run while this load waited.
    if (kind == LoadKind::Load && m_loaded) return;
    UseIndexSpaceOfModel();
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
    const int range = Capacity();
    for (int index = first; index <= last && m_remaining > 0; ++index) {
        if (m_store.Contains(index, storage)) continue;
        std::optional<TSMSRecord> record = ReadCardMessage(index, storage);
        if (record) {
            // Unread for the user until opened, whatever the read did on the card.
            m_store.RestoreUnread(storage, *record);
            if (unreadFlag && record->state == kSMSUnread) *unreadFlag = true;
            if (voiceMail)
                m_store.AddVoiceMail(*record);
            else
                m_store.AddCardMessage(*record);
            if (progress) progress(index + 1, range, LoadStepText(*record));
            --m_remaining;
        } else if (reportFailures && progress) {
            progress(index + 1, range, GetText(kTextReadingMessage) + "...");
        }
        if (waitBetween && !m_session.PauseCardWork(kBetweenInboxReadsMs)) break;
    }
    if (m_remaining > 0) return false;
    // The box holds the whole storage: marks of messages gone from it go.
    m_store.KeepUnreadOfBox(storage);
    return true;
}

void CCardMessages::RunTwoStorageLoader(const LoadProgress &progress)
{
    m_capacity = 0;
    m_used = 0;
    if (!SelectCardStorage(kStorageInbox)) return;
    // Received and stored messages share this storage and its indexes. The
    // card holding fewer than the boxes means messages went meanwhile
    // (deleted by another program): the storage is read afresh.
    m_remaining = Used() - m_store.CardInbox().Count() - m_store.CardOutbox().Count();
    if (m_remaining < 0) {
        m_store.ForgetCardBox(SMSBoxId::CardInbox);
        m_store.ForgetCardBox(SMSBoxId::CardOutbox);
        m_remaining = Used();
    }
    ReadStorageInto(kStorageInbox, 0, Capacity() - 1, false, true, true, nullptr, progress);

    m_capacity = 0;
    m_used = 0;
    if (SelectCardStorage(kStorageOutbox)) {
        m_remaining = Used() - m_store.CardOutbox().Count();
        if (m_remaining < 0) {
            m_store.ForgetCardBox(SMSBoxId::CardOutbox);
            m_remaining = Used();
        }
        ReadStorageInto(kStorageOutbox, 0, Capacity(), false, false, true, nullptr, progress);
    }
    m_store.CardInbox().Sort(false);
    m_store.CardOutbox().Sort(false);
}

void CCardMessages::RunThreeStorageLoader(const LoadProgress &progress)
{
    m_capacity = 0;
    m_used = 0;
    m_unreadMessages = false;
    m_unreadVoiceMail = false;
    if (!m_session.PauseCardWork(kBeforeThreeStorageLoadMs)) return;

    // A storage holding fewer messages than its box: messages went meanwhile
    // (deleted by another program), and the box is read afresh.
    auto remainingOf = [this](SMSBoxId box) {
        int remaining = Used() - m_store.Box(box).Count();
        if (remaining >= 0) return remaining;
        m_store.ForgetCardBox(box);
        return Used();
    };
    bool ok = SelectCardStorage(kStorageInbox);
    if (ok) {
        m_remaining = remainingOf(SMSBoxId::CardInbox);
        ReadStorageInto(kStorageInbox, 0, Capacity() - 1, false, false, false, &m_unreadMessages, progress);
        ok = SelectCardStorage(kStorageVoiceMail);
    }
    if (ok) {
        m_voiceMailCapacity = Capacity();
        m_remaining = remainingOf(SMSBoxId::VoiceMail);
        ReadStorageInto(kStorageVoiceMail, 0, Capacity() - 1, true, false, false, &m_unreadVoiceMail, progress);
        ok = SelectCardStorage(kStorageOutbox);
    }
    if (!ok) {
        m_loaded = false;
        // A connection that took the card meanwhile (its service let go, or
        // the modem port online) is no failure of the card: the load runs
        // again when the card is back.
        if (m_session.SMSAPI() && !m_session.IsOnlineLocked())
            m_prompt.ShowMessage(kTextLoadFailed, platform::MB_ICONWARNING);
        return;
    }
    m_remaining = remainingOf(SMSBoxId::CardOutbox);
    bool complete = ReadStorageInto(kStorageOutbox, 0, Capacity(), false, false, false, nullptr, progress);
    if (complete) m_loaded = true;
    m_store.CardInbox().Sort(false);
    m_store.CardOutbox().Sort(false);
}

void CCardMessages::LoadCardMessages(bool withProgress)
{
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
    m_loaded = false;
    // A connection took the card again before the reload came: the next
    // hang-up reloads, or the read panel loads when it is shown.
    if (!m_session.SMSAPI() || m_session.IsOnlineLocked()) return;
    RunLoader(nullptr, LoadKind::Reload);
    if (!m_session.SMSAPI()) return;
    m_loaded = true;
    int unread = 0;
    for (const TSMSRecord &r : m_store.CardInbox().Snapshot())
        unread += r.state == kSMSUnread;
    if (unread > 0) m_session.Post(events::NewMessages{events::NewMessages::Kind::Reloaded, 0, unread});
}

void CCardMessages::OnMessageArrived(CardStorage storage, int index)
{
    const bool voiceMail = storage == CardStorage::VoiceMail;
    if (m_session.IsOnlineLocked()) return;
    UseIndexSpaceOfModel();
    // Before the first load the boxes do not know the card's capacity yet
    // (the counters would count against the PC's 9999).
    if ((voiceMail ? VoiceMailCapacity() : MessageCapacity()) <= 0) {
        int total = 0, used = 0;
        QueryStorage(CardStorageName(storage), total, used);
    }
    std::optional<TSMSRecord> record = ReadCardMessage(index, CardStorageName(storage));
    if (!record) return;
    // A stored outgoing message at that index is filed as it is, unannounced;
    // a received one is announced while it is unread in its box.
    const bool received = record->state == kSMSRead || record->state == kSMSUnread;
    if (received) record->state = kSMSUnread;
    if (!m_store.FileArrivedMessage(*record, voiceMail) || !received) return;
    m_store.RememberUnread(CardStorageName(storage), *record);
    if (voiceMail)
        m_unreadVoiceMail = true;
    else
        m_unreadMessages = true;
    m_session.Post(events::NewMessages{voiceMail ? events::NewMessages::Kind::VoiceMail
                                                 : events::NewMessages::Kind::Message,
                                       record->priority, 0});
}

void CCardMessages::MarkRead(SMSBoxId box, uint64_t key)
{
    CSMSBox &messages = m_store.Box(box);
    const int at = messages.IndexOfKey(key);
    if (at < 0) return;
    TSMSRecord record = messages.CopyAt(at);
    if (record.state != kSMSUnread) return;
    if (IsCardBox(box)) {
        if (m_session.IsOnlineLocked()) {
            m_prompt.ShowMessage(kTextOnline, platform::MB_ICONINFORMATION);
            return;
        }
        std::lock_guard<std::recursive_mutex> guard(CardLock());
        if (ISMSAPI *api = m_session.SMSAPI()) {
            int code = box == SMSBoxId::VoiceMail   ? kStorageCodeVoiceMail
                       : box == SMSBoxId::CardInbox ? kStorageCodeInbox
                                                    : kStorageCodeOutbox;
            int res = kDMResultFailed;
            api->SelectStorage(code, &res);
            if (TSMSItem *item = api->NewSMSItem()) {
                for (int attempt = 1;; ++attempt) {
                    res = kDMResultFailed;
                    api->ReadSMS(record.id, item, 1, &res);
                    if (res != kCardBusy || attempt >= kBusyAttempts) break;
                    platform::Sleep(kBusyRetryMs);
                }
                api->FreeSMSItem(item);
            }
        }
    }
    // Whatever the card answered, the row shows the message read: the one
    // selected, wherever arrivals have moved it meanwhile.
    const int now = messages.IndexOfKey(key);
    if (now >= 0) messages.SetState(now, kSMSRead);
    if (box == SMSBoxId::CardInbox) m_store.ForgetUnread(kStorageInbox, record);
    if (box == SMSBoxId::VoiceMail) m_store.ForgetUnread(kStorageVoiceMail, record);
}

std::string PriorityText(int priority)
{
    if (priority <= 0) return GetText(kTextPriorityNormal);
    if (priority <= 2) return GetText(kTextPriorityUrgent);
    return GetText(kTextPriorityEmergency);
}

Announcement NewMessageAnnouncement(const events::NewMessages &news)
{
    Announcement a;
    const bool voiceMail = news.kind == events::NewMessages::Kind::VoiceMail;
    a.title = GetText(voiceMail ? kTextNewVoiceMail : kTextNewMessage);
    a.line = GetText(kTextPriority) + "  " + PriorityText(news.priority);
    return a;
}

void CCardArrivalHandler::OnSMSNew(int position)
{
    // Called with the box lock held: the position is the box's own until
    // this returns.
    IMessageBox *box = m_box.load();
    const TSMSItem *item = box ? box->GetItem(position) : nullptr;
    if (!item) return;
    const int index = item->cardIndex;
    const CardStorage storage = m_storage;
    CCardMessages &messages = m_messages;
    messages.Session().RunCardWork([&messages, storage, index] { messages.OnMessageArrived(storage, index); });
}

void CCardArrivalHandler::OnSMSFull()
{
    m_messages.Session().Post(events::StorageFull{});
}

} // namespace carddash
