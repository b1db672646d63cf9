/*
 * Holds an exclusive flock on a folder for the lifetime of a ScopedFolderLock. If opening or
 * locking fails, the object holds nothing and m_fd stays -1.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

ScopedFolderLock::ScopedFolderLock(const std::string &folder)
{
    m_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) return;
    while (flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        close(m_fd);
        m_fd = -1;
        return;
    }
}

ScopedFolderLock::~ScopedFolderLock()
{
    if (m_fd >= 0) close(m_fd); // closing the descriptor releases the lock
}

std::string FolderOf(const std::string &path)
{
    size_t slash = path.rfind('/');
    // Examples: "a/b" gives "a", "b" gives "." and "/b" gives "/".
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

} // namespace platform
