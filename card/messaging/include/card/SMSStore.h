// CSMSStore: the five message boxes of the dashboard, in this order: the PC
// inbox ("SMSRecv.txt"), the PC outbox ("SMSSend.txt"), and the mirrors of
// the card's received messages ("MT"), voice-mail notices ("VM") and stored
// outgoing messages ("MO"), with the rules by which card messages enter them.
#pragma once

#include "card/SMSBox.h"
#include "card/UnreadMarks.h"

#include <atomic>
#include <mutex>
#include <string>

namespace carddash {

enum class SMSBoxId { PCInbox = 0, PCOutbox = 1, CardInbox = 2, VoiceMail = 3, CardOutbox = 4 };
constexpr int kSMSBoxCount = 5;

inline bool IsCardBox(SMSBoxId id)
{
    return id == SMSBoxId::CardInbox || id == SMSBoxId::VoiceMail || id == SMSBoxId::CardOutbox;
}

class CSMSStore {
public:
    CSMSBox &Box(SMSBoxId id) { return m_boxes[static_cast<int>(id)]; }
    CSMSBox &PCInbox() { return Box(SMSBoxId::PCInbox); }
    CSMSBox &PCOutbox() { return Box(SMSBoxId::PCOutbox); }
    CSMSBox &CardInbox() { return Box(SMSBoxId::CardInbox); }
    CSMSBox &VoiceMail() { return Box(SMSBoxId::VoiceMail); }
    CSMSBox &CardOutbox() { return Box(SMSBoxId::CardOutbox); }

    // Whether the card keeps received and stored messages in one index
    // space (the cards of the two-storage loader; the default), or numbers
    // each storage from 0 (the cards with three storages).
    void SetSharedCardIndexes(bool shared) { m_sharedIndexes = shared; }
    bool SharedCardIndexes() const { return m_sharedIndexes; }
    // For "VM" the voice-mail box. With a shared index space the card
    // outbox and then the card inbox; otherwise the box of the storage
    // ("MO" the card outbox, "MT" the card inbox).
    bool Contains(int32_t id, const std::string &storage);
    // A card message: states 0 and 1 go to the front of the card inbox, 2
    // and 3 to the front of the card outbox, other states are dropped;
    // nothing when its ID is held already (with a shared index space by the
    // card inbox or outbox, otherwise by the box it goes to).
    void AddCardMessage(const TSMSRecord &record);
    // A voice-mail notice: replaces the one with its ID at the front, or,
    // when new and read or unread, is inserted at the front.
    void AddVoiceMail(const TSMSRecord &record);
    // A message that arrived on the card (in "VM" or "MT"): filed as above,
    // except that a different message held at its ID (in the boxes of its
    // index space) gives way to it (the card reuses an index only after its
    // message was deleted); the same message is not filed twice. True when the box now holds it unread (a load may have
    // filed it first): the user is still to be told.
    bool FileArrivedMessage(const TSMSRecord &record, bool voiceMail);
    // Empties a card box whose messages are no longer what the card holds.
    void ForgetCardBox(SMSBoxId box);
    // The card's message capacity, for the card inbox and outbox.
    void SetCardCapacity(int capacity);

    // Loads the PC boxes from their files in the folder (the outbox, then
    // the inbox; a missing file leaves its box empty) and from then on saves
    // every change of them to those files. The marks of the card messages
    // the user has not opened are read from the same folder.
    void LoadPCBoxes(const std::string &folder);

    // The user's unread marks of card messages ("MT" and "VM"; see
    // UnreadMarks.h). A message just read from a storage: unread on the
    // card, it is remembered as unread for the user (the read marked it
    // read on the card); read on the card but remembered, it is unread again.
    void RestoreUnread(const std::string &storage, TSMSRecord &record);
    // The user has not opened it (an arrival filed unread).
    void RememberUnread(const std::string &storage, const TSMSRecord &record);
    // Opened or deleted: no longer remembered.
    void ForgetUnread(const std::string &storage, const TSMSRecord &record);
    // After the whole storage was read into its box: marks of messages the
    // card no longer holds go.
    void KeepUnreadOfBox(const std::string &storage);
    CUnreadMarks &UnreadMarks() { return m_unread; }
    // Writes both PC boxes (the outbox, then the inbox); false when one
    // could not be written.
    bool SavePCBoxes();

private:
    bool AddCardMessageLocked(const TSMSRecord &record);

    CSMSBox m_boxes[kSMSBoxCount];
    CUnreadMarks m_unread;
    // The card box a card message goes to by its state (null: none).
    CSMSBox *CardBoxOf(const TSMSRecord &record);

    // Taken around each filing of a card message, so that a load and an
    // arrival looking at the same index do not both add it.
    std::mutex m_filing;
    std::atomic<bool> m_sharedIndexes{true};
};

} // namespace carddash
