// The five boxes and the rules for card messages entering them.
#include "carddash/SMSStore.h"

#include "carddash/SMSNames.h"

namespace carddash {

// Only the voice-mail storage name is looked up in voice mail. Any other name searches both card
// boxes, so the tests' "MT" finds ID 6 in the outbox and "MO" finds ID 3 in the inbox.
bool CSMSStore::Contains(int32_t id, const std::string &storage)
{
    if (storage == kStorageVoiceMail) return VoiceMail().ContainsId(id);
    return CardOutbox().ContainsId(id) || CardInbox().ContainsId(id);
}

void CSMSStore::AddCardMessage(const TSMSRecord &record)
{
    // An ID already held by either card box blocks the record whatever its state, so the first
    // record for an ID stays. A record whose state is none of read, unread, sent or unsent is
    // dropped.
    if (CardInbox().ContainsId(record.id) || CardOutbox().ContainsId(record.id)) return;
    if (record.state == kSMSRead || record.state == kSMSUnread)
        CardInbox().InsertFront(record);
    else if (record.state == kSMSSent || record.state == kSMSUnsent)
        CardOutbox().InsertFront(record);
}

void CSMSStore::AddVoiceMail(const TSMSRecord &record)
{
    // A known ID replaces the existing record whatever the new state. A new ID enters only when it
    // is read or unread.
    if (VoiceMail().ContainsId(record.id))
        VoiceMail().ReplaceFront(record);
    else if (record.state == kSMSRead || record.state == kSMSUnread)
        VoiceMail().InsertFront(record);
}

void CSMSStore::SetCardCapacity(int capacity)
{
    // Voice mail and the PC boxes keep their own capacities.
    CardInbox().SetCapacity(capacity);
    CardOutbox().SetCapacity(capacity);
}

void CSMSStore::LoadPCBoxes(const std::string &folder)
{
    std::string base = folder;
    // A slash is added only when missing, so "data" and "data/" give the same paths. An empty
    // folder leaves the bare file names.
    if (!base.empty() && base.back() != '/') base += '/';
    PCOutbox().LoadFromFile(base + kPCOutboxFileName);
    PCInbox().LoadFromFile(base + kPCInboxFileName);
    // Both boxes are loaded before either gets its backing file, and the tests check that loading
    // writes no file.
    PCOutbox().SetBackingFile(base + kPCOutboxFileName);
    PCInbox().SetBackingFile(base + kPCInboxFileName);
}

bool CSMSStore::SavePCBoxes()
{
    bool ok = true;
    for (SMSBoxId id : {SMSBoxId::PCOutbox, SMSBoxId::PCInbox})
        ok = Box(id).SaveBackingFile() && ok;
    return ok;
}

} // namespace carddash
