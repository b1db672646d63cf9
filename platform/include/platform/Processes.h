// Processes of the user by their executable name, and the one-instance
// lock that the dashboard and the quick-connect program share.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The ids of the user's own processes whose executable name (the file name
// of /proc/<pid>/exe, else /proc/<pid>/comm) equals name without regard to
// case, lowest id first.
std::vector<int> FindProcessesByName(const std::string &name);
// Ends the first such process (SIGTERM); false when none runs or it could
// not be signalled.
bool TerminateFirstProcessNamed(const std::string &name);

// A named semaphore of count 1 held by one process of the user at a time:
// an flock on <runtime folder>/<name>.lock, opened close-on-exec so that no
// child inherits it, and released by the kernel when the process ends.
class CSingleInstanceLock {
public:
    // Takes the lock without waiting. Created() is false when the lock file
    // cannot be made; Held() is false when another process holds it.
    // The holder (for example the program's name) is written into the lock
    // file while the lock is held, so that a second start can name it.
    explicit CSingleInstanceLock(const std::string &name, const std::string &holder = {});
    ~CSingleInstanceLock();
    CSingleInstanceLock(const CSingleInstanceLock &) = delete;
    CSingleInstanceLock &operator=(const CSingleInstanceLock &) = delete;

    bool Created() const { return m_created; }
    bool Held() const { return m_fd >= 0; }
    // When another process holds the lock: what it wrote as its holder
    // ("<holder> <pid>"), or empty.
    const std::string &OtherHolder() const { return m_otherHolder; }
    // The private folder of the lock file (empty unless Created()), where
    // the holder may offer more to a second start.
    const std::string &Folder() const { return m_folder; }
    // Releases the lock early (it is released at destruction otherwise).
    void Release();

private:
    int m_fd = -1;
    bool m_created = false;
    std::string m_otherHolder;
    std::string m_folder;
};

} // namespace platform
