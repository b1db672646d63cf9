// CCardMessages: the card's message storages as the device session reads
// them into the card boxes of CSMSStore: selecting and querying a storage,
// reading one index, the two loaders (one for cards whose received and
// stored messages share one storage, one for cards with three storages),
// loading and reloading, new messages arriving, and marking a message read.
// Also the event handlers the session registers with the message service,
// which announce arrivals to the main window.
#pragma once

#include "DevService.h"
#include "card/ProgressThread.h"
#include "card/SMSSession.h"
#include "card/SMSStore.h"
#include "card/UserPrompts.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace carddash {

// Reports one loader step: position, range, text.
using LoadProgress = std::function<void(int position, int range, const std::string &text)>;

// The storage code ISMSAPI::SelectStorage takes for "MT", "MO" or "VM".
int StorageCode(const std::string &storage);
// A service record read from the card as the dashboard keeps it (local
// time, ID = the index it was read from).
TSMSRecord RecordFromItem(const TSMSItem &item, int index);

class CCardMessages {
public:
    CCardMessages(ISMSSession &session, CSMSStore &store, IMessagePrompt &prompt, IProgressRunner &progress);

    // Selects a storage and queries its capacity and used count (kept
    // here); false when the service refuses or the query fails.
    bool SelectCardStorage(const std::string &storage);
    // The message at a storage index, or none (empty or unreadable index).
    std::optional<TSMSRecord> ReadCardMessage(int index, const std::string &storage);

    // Loads the card boxes unless they are loaded: on this thread, or with
    // progress as a worker behind a progress dialog without parent.
    void LoadCardMessages(bool withProgress);
    // Reads the card again (new messages only), marks it loaded and posts
    // 1038 with the number of unread card messages when there are any.
    void ReloadCardMessages();
    // True for the cards whose received and stored messages share one
    // storage ("kv210" but none of the later models).
    bool UsesTwoStorageLoader();
    // One loader at a time. A load (not a reload) that waited for another
    // loader to finish reads nothing when that one loaded the boxes.
    enum class LoadKind { Load, Reload };
    void RunLoader(const LoadProgress &progress, LoadKind kind = LoadKind::Load);
    void RunTwoStorageLoader(const LoadProgress &progress);
    void RunThreeStorageLoader(const LoadProgress &progress);

    // A message arrived at this index of this storage (on the card work
    // thread): reads it afresh, files it unread (in place of whatever the
    // box held at that index: the card gives an index again only after its
    // message was deleted) and announces it (1038) while it is unread.
    void OnMessageArrived(CardStorage storage, int index);
    // The selection of one unread message (by its key in the box): marks it
    // read on the card (for card boxes) and in the box.
    void MarkRead(SMSBoxId box, uint64_t key);

    // What the last storage query found, and what the loaders keep.
    int Capacity() const { return m_capacity.load(); }
    int Used() const { return m_used.load(); }
    int MessageCapacity() const { return m_messageCapacity.load(); }
    int VoiceMailCapacity() const { return m_voiceMailCapacity.load(); }
    bool Loaded() const { return m_loaded.load(); }
    bool UnreadMessages() const { return m_unreadMessages.load(); }
    bool UnreadVoiceMail() const { return m_unreadVoiceMail.load(); }

    ISMSSession &Session() { return m_session; }
    CSMSStore &Store() { return m_store; }
    IMessagePrompt &Prompt() { return m_prompt; }
    IProgressRunner &Progress() { return m_progress; }
    // The session's card lock: held around every storage selection and the
    // card command that depends on it, so that workers, the card thread and
    // the window thread do not mix their selections.
    std::recursive_mutex &CardLock() { return m_session.CardLock(); }

private:
    // Selects a storage and asks its capacity and used count (the boxes
    // take the capacity), without touching what the loaders keep.
    bool QueryStorage(const std::string &storage, int &total, int &used);
    // Tells the store whether the card's storages share one index space.
    void UseIndexSpaceOfModel();
    bool ReadStorageInto(const std::string &storage, int first, int last, bool voiceMail, bool waitBetween,
                         bool reportFailures, std::atomic<bool> *unreadFlag, const LoadProgress &progress);

    ISMSSession &m_session;
    CSMSStore &m_store;
    IMessagePrompt &m_prompt;
    IProgressRunner &m_progress;
    std::atomic<int> m_capacity{0}, m_used{0}, m_messageCapacity{0}, m_voiceMailCapacity{0};
    std::atomic<bool> m_loaded{false}, m_unreadMessages{false}, m_unreadVoiceMail{false};
    std::mutex m_loaderLock; // one loader at a time (a reload and the read panel's load)
    int m_remaining = 0;     // the loader's count of messages still to find; guarded by m_loaderLock
};

// The loader of the card's model behind the progress dialog.
class CThreadLoadSMS : public CPrgressThread {
public:
    explicit CThreadLoadSMS(CCardMessages &messages) : m_messages(messages) {}
    // "Reading..." until the first message is read.
    std::string WaitingText() const override;

protected:
    void DoWork() override;

private:
    CCardMessages &m_messages;
};

// The text of a priority (185 normal, 186 for 1 and 2, 187 for 3 and above).
std::string PriorityText(int priority);

// What the main window shows for new messages (1038): the notice's title
// (text 225, or 558 for voice mail) and its line of text 340, two spaces and
// the priority.
struct Announcement {
    std::string title;
    std::string line;
};
Announcement NewMessageAnnouncement(const events::NewMessages &news);

// The event handler of one of the service's card boxes (inbox or voice
// mail): the box tells it of each message that arrived in its storage, on
// the card engine's notification thread, with the box lock held. It takes
// the message's card index and leaves the reading to the card work thread;
// a full storage is posted as 1039.
class CCardArrivalHandler final : public ISMSEventHandler {
public:
    CCardArrivalHandler(CCardMessages &messages, CardStorage storage) : m_messages(messages), m_storage(storage) {}
    // The box it serves (null: none); set before it is registered with the
    // box and cleared after it was taken back.
    void SetBox(IMessageBox *box) { m_box = box; }
    IMessageBox *Box() const { return m_box; }
    void OnSMSNew(int position) override;
    void OnSMSFull() override;

private:
    CCardMessages &m_messages;
    CardStorage m_storage;
    std::atomic<IMessageBox *> m_box{nullptr};
};

} // namespace carddash
