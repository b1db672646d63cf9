// The user's own files (messages, phonebook, call and connection records,
// settings, the lock code): nothing the user had is lost.
//
// - Reading tells a missing file from one that is there but cannot be read.
//   A file that cannot be read is moved aside at once, to
//   "<file>.unreadable-<yyyymmdd-hhmmss>"; a file that a reader could take
//   only in part (damaged) is copied there. Either way the program then
//   writes a new file, never over what it could not read. When the move
//   fails (a read-only folder), the file waits and is moved aside before
//   anything replaces it, or that write fails.
// - Saving goes through the one atomic write (WriteFileAtomically) with
//   the owner-only mode.
// - What happened is queued as a notice for the program's window, which
//   tells the user: each file kept aside once, and a failing save once
//   until a save of that file succeeds again.
// - Stores with changes that are not on disk yet register a flush
//   (CSaveAtExit); the programs run every flush when they end, also on
//   SIGTERM and SIGHUP.
#pragma once

#include "platform/FileUtil.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mode of the user's private files.
constexpr unsigned kPrivateFileMode = 0600;

// Reads a file that the program writes back. A file that is there but
// cannot be read is moved aside (and the user told); content then holds
// whatever could be read.
FileRead LoadUserFile(const std::string &path, std::string &content);

// After a reader could take a file only in part: keeps a copy of its bytes
// aside and tells the user, unless an identical copy is already there
// (the same damaged file read again).
void KeepDamagedFile(const std::string &path, std::string_view bytes);

// Writes a file of the user's atomically with the mode. A failure is told
// to the user once, until a save of the file succeeds again.
bool SaveUserFile(const std::string &path, std::string_view content, unsigned mode = kPrivateFileMode);

// What a save of a user's file by other means (a profile file's keys) gave:
// a failure is told once, as SaveUserFile does.
void ReportUserFileSave(const std::string &path, bool saved, int error);

// Part of WriteFileAtomically: moves a file that could not be read aside
// before it is replaced; false (with the errno) when it is still there.
bool KeepAsideBeforeReplacing(const std::string &path, int *error);

struct UserFileNotice {
    enum class Kind {
        KeptAside,  // path could not be read (whole); its bytes are in aside
        SaveFailed, // path could not be written (error: the errno)
    };
    Kind kind = Kind::KeptAside;
    std::string path;
    std::string aside;
    int error = 0;

    bool operator==(const UserFileNotice &) const = default;
};

// The notices not yet taken, oldest first (and forgets them).
std::vector<UserFileNotice> TakeUserFileNotices();
// Called on the reporting thread whenever a notice is queued (at once when
// some are waiting); empty: none. The listener only hands the work on to
// the window thread.
void SetUserFileNoticeListener(std::function<void()> listener);

// Runs every flush registered with CSaveAtExit, oldest registration first.
void SaveAllUserFiles();

// A store's flush for the end of the program, registered for the lifetime
// of this object. Flushes run on the program's window thread, where the
// stores are also made and destroyed.
class CSaveAtExit {
public:
    explicit CSaveAtExit(std::function<void()> flush);
    ~CSaveAtExit();
    CSaveAtExit(const CSaveAtExit &) = delete;
    CSaveAtExit &operator=(const CSaveAtExit &) = delete;

private:
    friend void SaveAllUserFiles();
    std::function<void()> m_flush;
};

} // namespace platform
