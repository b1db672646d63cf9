// An exclusive advisory lock (flock) on a folder, held for the lifetime of
// the object. Writers of shared files (registry hives, profile files) take
// it on the file's folder around read-modify-write, so that the programs of
// the suite, and threads of one program, never lose each other's changes.
// Readers need no lock: files are always replaced whole by a rename.
#pragma once

#include <string>

namespace platform {

class ScopedFolderLock {
public:
    // Blocks until the lock is held; Locked() is false when the folder
    // cannot be opened.
    explicit ScopedFolderLock(const std::string &folder);
    ~ScopedFolderLock();
    ScopedFolderLock(const ScopedFolderLock &) = delete;
    ScopedFolderLock &operator=(const ScopedFolderLock &) = delete;

    bool Locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// The folder part of a file path ("." when there is none).
std::string FolderOf(const std::string &path);

} // namespace platform
