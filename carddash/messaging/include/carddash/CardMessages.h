// CCardMessages: the card's message storages as the device session reads
// them into the card boxes of CSMSStore: selecting and querying a storage,
// reading one index, the two loaders (one for cards whose received and
// stored messages share one storage, one for cards with three storages),
// loading and reloading, new messages arriving, and marking a message read.
// Also the event handlers the session registers with the message service,
// which announce arrivals to the main window.
#pragma once

#include "DevService.h"
#include "carddash/ProgressThread.h"
#include "carddash/SMSSession.h"
#include "carddash/SMSStore.h"
#include "carddash/UserPrompts.h"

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
    void RunLoader(const LoadProgress &progress);
    void RunTwoStorageLoader(const LoadProgress &progress);
    void RunThreeStorageLoader(const LoadProgress &progress);

    // The main window's handler of 1040: reads the new message at the index
    // ("VM" when lParam is -1, else "MT"), files it unread and posts 1038.
    void OnMessageArrived(int index, intptr_t lParam);
    // The selection of one unread row: marks it read on the card (for card
    // boxes) and in the box.
    void MarkRead(SMSBoxId box, int index);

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
    // Held around every storage selection and the card command that
    // depends on it, so that workers and the window thread do not mix their
    // selections on the service's one message interface.
    std::recursive_mutex &CardLock() { return m_cardLock; }

private:
    bool ReadStorageInto(const std::string &storage, int first, int last, bool voiceMail, bool waitBetween,
                         bool reportFailures, std::atomic<bool> *unreadFlag, const LoadProgress &progress);

    ISMSSession &m_session;
    CSMSStore &m_store;
    IMessagePrompt &m_prompt;
    IProgressRunner &m_progress;
    std::recursive_mutex m_cardLock;
    std::atomic<int> m_capacity{0}, m_used{0}, m_messageCapacity{0}, m_voiceMailCapacity{0};
    std::atomic<bool> m_loaded{false}, m_unreadMessages{false}, m_unreadVoiceMail{false};
    int m_remaining = 0; // the loader's count of messages still to find; loader thread only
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

// What the main window shows for 1038: the notice's title (text 225, or
// 558 for voice mail) and its line of text 340, two spaces and the priority.
struct Announcement {
    std::string title;
    std::string line;
};
Announcement NewMessageAnnouncement(uintptr_t wParam, intptr_t lParam);

// Registered with the message service for the received messages: a new
// message posts 1040 (index, inbox), a full storage posts 1039. Called on
// the card engine's notification thread; they only post.
class CSMSEventHandler final : public ISMSEventHandler {
public:
    explicit CSMSEventHandler(ISMSSession &session) : m_session(session) {}
    void OnSMSNew(int index) override;
    void OnSMSFull() override;

private:
    ISMSSession &m_session;
};

// Registered for voice mail: a new message posts 1040 (index, -1). The
// storage-full indication is announced once, by the message handler.
class CVMEventHandler final : public ISMSEventHandler {
public:
    explicit CVMEventHandler(ISMSSession &session) : m_session(session) {}
    void OnSMSNew(int index) override;
    void OnSMSFull() override {}

private:
    ISMSSession &m_session;
};

} // namespace carddash
