// The card messages the user has not opened yet, kept across starts.
//
// The card marks a message read as soon as it is read, and the dashboard
// reads each message that arrives at once (and every message when it loads
// the card's boxes): after a restart the card calls them all read. The marks
// remember which received messages ("MT") and voice-mail notices ("VM") the
// user has not opened, by storage, index, number and time, until they are
// opened or deleted. They live in "SMSUnread.txt" of the user data folder,
// saved after every change through the one atomic write, owner-only; a file
// that cannot be read is kept aside.
//
//   <storage> <index> <time: seconds since 1970> <number>
//   ... one line per mark
#pragma once

#include "card/SMSRecord.h"

#include "platform/Sync.h"
#include "platform/UserFiles.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace carddash {

struct UnreadMark {
    std::string storage; // "MT" or "VM"
    int32_t index = 0;
    int64_t time = 0;
    std::string number;
    bool operator==(const UnreadMark &) const = default;
};

// The mark of a card message of a storage.
UnreadMark MarkOf(const std::string &storage, const TSMSRecord &record);
// Whether a mark can be written as a line (a number without line breaks or
// other control characters).
bool Writable(const UnreadMark &mark);

std::string FormatUnreadMarks(const std::vector<UnreadMark> &marks);
// The marks of a file's content, in file order; *complete: every line was
// a mark (else the file is damaged).
std::vector<UnreadMark> ParseUnreadMarks(std::string_view content, bool *complete = nullptr);

class CUnreadMarks {
public:
    CUnreadMarks();
    CUnreadMarks(const CUnreadMarks &) = delete;
    CUnreadMarks &operator=(const CUnreadMarks &) = delete;

    // Reads the file (missing: no marks) and saves every change to it from
    // then on; marks made before are kept.
    void Load(const std::string &path);
    bool Has(const UnreadMark &mark) const;
    // Adds or removes a mark; a change is saved at once.
    void Add(const UnreadMark &mark);
    void Remove(const UnreadMark &mark);
    // Keeps only the marks of a storage that one of these marks matches
    // (the storage's messages as the card holds them now).
    void KeepOnly(const std::string &storage, const std::vector<UnreadMark> &held);
    std::vector<UnreadMark> Marks() const;
    // The last save failed.
    bool Unsaved() const;

private:
    void SaveLocked();

    mutable platform::CriticalSection m_lock;
    std::vector<UnreadMark> m_marks; // guarded by m_lock
    std::string m_path;              // guarded by m_lock; empty until loaded
    bool m_unsaved = false;          // guarded by m_lock
    platform::CSaveAtExit m_saveAtExit; // last: goes first
};

} // namespace carddash
