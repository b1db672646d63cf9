// The five boxes and the rules for card messages entering them.
#include "card/SMSStore.h"

#include "card/SMSNames.h"

#include <utility>

namespace carddash {

bool CSMSStore::Contains(int32_t id, const std::string &storage)
{
    if (storage == kStorageVoiceMail) return VoiceMail().ContainsId(id);
    if (!m_sharedIndexes) return (storage == kStorageOutbox ? CardOutbox() : CardInbox()).ContainsId(id);
    return CardOutbox().ContainsId(id) || CardInbox().ContainsId(id);
}

CSMSBox *CSMSStore::CardBoxOf(const TSMSRecord &record)
{
    if (record.state == kSMSRead || record.state == kSMSUnread) return &CardInbox();
    if (record.state == kSMSSent || record.state == kSMSUnsent) return &CardOutbox();
    return nullptr;
}

void CSMSStore::AddCardMessage(const TSMSRecord &record)
{
    std::lock_guard<std::mutex> guard(m_filing);
    CSMSBox *box = CardBoxOf(record);
    if (!box) return;
    const bool held = m_sharedIndexes ? CardInbox().ContainsId(record.id) || CardOutbox().ContainsId(record.id)
                                      : box->ContainsId(record.id);
    if (held) return;
    AddCardMessageLocked(record);
}

bool CSMSStore::AddCardMessageLocked(const TSMSRecord &record)
{
    CSMSBox *box = CardBoxOf(record);
    if (!box) return false;
    box->InsertFront(record);
    return true;
}

void CSMSStore::AddVoiceMail(const TSMSRecord &record)
{
    std::lock_guard<std::mutex> guard(m_filing);
    if (VoiceMail().ContainsId(record.id))
        VoiceMail().ReplaceFront(record);
    else if (record.state == kSMSRead || record.state == kSMSUnread)
        VoiceMail().InsertFront(record);
}

bool CSMSStore::FileArrivedMessage(const TSMSRecord &record, bool voiceMail)
{
    std::lock_guard<std::mutex> guard(m_filing);
    // Voice mail has its own storage; the inbox and outbox share one on
    // some cards.
    CSMSBox *const boxes[] = {voiceMail ? &VoiceMail() : &CardInbox(),
                              voiceMail || !m_sharedIndexes ? nullptr : &CardOutbox()};
    for (CSMSBox *box : boxes) {
        if (!box) continue;
        const int at = box->IndexOfId(record.id);
        if (at < 0) continue;
        const TSMSRecord held = box->CopyAt(at);
        if (SameMessage(held, record)) return held.state == kSMSUnread;
        box->RemoveId(record.id);
    }
    if (voiceMail) {
        if (record.state != kSMSRead && record.state != kSMSUnread) return false;
        VoiceMail().InsertFront(record);
        return true;
    }
    return AddCardMessageLocked(record);
}

void CSMSStore::ForgetCardBox(SMSBoxId box)
{
    if (!IsCardBox(box)) return;
    std::lock_guard<std::mutex> guard(m_filing);
    Box(box).RemoveAll();
}

void CSMSStore::SetCardCapacity(int capacity)
{
    CardInbox().SetCapacity(capacity);
    CardOutbox().SetCapacity(capacity);
}

void CSMSStore::LoadPCBoxes(const std::string &folder)
{
    std::string base = folder;
    if (!base.empty() && base.back() != '/') base += '/';
    PCOutbox().LoadFromFile(base + kPCOutboxFileName);
    PCInbox().LoadFromFile(base + kPCInboxFileName);
    PCOutbox().SetBackingFile(base + kPCOutboxFileName);
    PCInbox().SetBackingFile(base + kPCInboxFileName);
    m_unread.Load(base + kUnreadMarksFileName);
    // Card messages filed before the marks were known get theirs now.
    for (auto [box, storage] : {std::pair{SMSBoxId::CardInbox, kStorageInbox},
                                std::pair{SMSBoxId::VoiceMail, kStorageVoiceMail}}) {
        CSMSBox &messages = Box(box);
        platform::CSLock guard(messages.Lock());
        for (int i = 0; i < messages.Count(); ++i) {
            const TSMSRecord &record = *messages.At(i);
            if (record.state == kSMSUnread)
                m_unread.Add(MarkOf(storage, record));
            else if (record.state == kSMSRead && m_unread.Has(MarkOf(storage, record)))
                messages.SetState(i, kSMSUnread);
        }
    }
}

namespace {

// The storages whose messages can be unread for the user.
bool KeepsUnreadMarks(const std::string &storage)
{
    return storage == kStorageInbox || storage == kStorageVoiceMail;
}

} // namespace

void CSMSStore::RestoreUnread(const std::string &storage, TSMSRecord &record)
{
    if (!KeepsUnreadMarks(storage)) return;
    if (record.state == kSMSUnread)
        m_unread.Add(MarkOf(storage, record));
    else if (record.state == kSMSRead && m_unread.Has(MarkOf(storage, record)))
        record.state = kSMSUnread;
}

void CSMSStore::RememberUnread(const std::string &storage, const TSMSRecord &record)
{
    if (KeepsUnreadMarks(storage)) m_unread.Add(MarkOf(storage, record));
}

void CSMSStore::ForgetUnread(const std::string &storage, const TSMSRecord &record)
{
    if (KeepsUnreadMarks(storage)) m_unread.Remove(MarkOf(storage, record));
}

void CSMSStore::KeepUnreadOfBox(const std::string &storage)
{
    if (!KeepsUnreadMarks(storage)) return;
    std::vector<UnreadMark> held;
    for (const TSMSRecord &record : Box(storage == kStorageVoiceMail ? SMSBoxId::VoiceMail : SMSBoxId::CardInbox)
                                        .Snapshot())
        held.push_back(MarkOf(storage, record));
    m_unread.KeepOnly(storage, held);
}

bool CSMSStore::SavePCBoxes()
{
    bool ok = true;
    for (SMSBoxId id : {SMSBoxId::PCOutbox, SMSBoxId::PCInbox})
        ok = Box(id).SaveBackingFile() && ok;
    return ok;
}

} // namespace carddash
