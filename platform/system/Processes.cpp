// Processes by executable name, and the one-instance lock.
#include "platform/Processes.h"

#include "platform/AsciiCase.h"
#include "platform/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <string_view>

namespace platform {
namespace {

// The executable's file name: the target of exe, or comm (cut at 15
// characters by the kernel) when exe cannot be read.
std::string ExecutableName(const std::string &procFolder)
{
    char target[4096];
    ssize_t n = readlink((procFolder + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        std::string path(target, static_cast<size_t>(n));
        // A replaced executable reads "<path> (deleted)".
        constexpr std::string_view deleted = " (deleted)";
        if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
            path.resize(path.size() - deleted.size());
        return path.substr(path.find_last_of('/') + 1);
    }
    std::ifstream comm(procFolder + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

std::vector<int> FindProcessesByName(const std::string &name)
{
    std::vector<int> found;
    DIR *proc = opendir("/proc");
    if (!proc) return found;
    const uid_t me = getuid();
    while (dirent *entry = readdir(proc)) {
        char *end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') continue;
        const std::string folder = std::string("/proc/") + entry->d_name;
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || info.st_uid != me) continue;
        if (EqualsNoCase(ExecutableName(folder), name)) found.push_back(static_cast<int>(pid));
    }
    closedir(proc);
    std::sort(found.begin(), found.end());
    return found;
}

bool TerminateFirstProcessNamed(const std::string &name)
{
    const std::vector<int> found = FindProcessesByName(name);
    return !found.empty() && kill(found.front(), SIGTERM) == 0;
}

CSingleInstanceLock::CSingleInstanceLock(const std::string &name, const std::string &holder)
{
    // Only in a folder that no other user can enter or fill: a stranger's
    // folder or lock file must not keep the programs from starting.
    // (Asked twice: the shared name may be taken between the look and the
    // making, and the second answer then is the user's own folder.)
    std::string folder = Paths::RuntimeFolder();
    if (!Paths::EnsurePrivateFolder(folder) && !Paths::EnsurePrivateFolder(folder = Paths::RuntimeFolder())) return;
    int fd = open((folder + "/" + name + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    m_created = true;
    m_folder = folder;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        char text[256];
        const ssize_t got = pread(fd, text, sizeof text - 1, 0);
        if (got > 0) {
            m_otherHolder.assign(text, static_cast<size_t>(got));
            // One line of printable text at most: the file is ours, but a
            // holder that died mid-write may have left anything.
            m_otherHolder = m_otherHolder.substr(0, m_otherHolder.find('\n'));
            for (char &c : m_otherHolder)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        }
        close(fd);
        return;
    }
    m_fd = fd;
    if (!holder.empty()) {
        const std::string line = holder + " " + std::to_string(getpid()) + "\n";
        if (ftruncate(fd, 0) == 0 && pwrite(fd, line.data(), line.size(), 0) < 0) {
            // Only a courtesy to a second start: the lock holds without it.
        }
    }
}

CSingleInstanceLock::~CSingleInstanceLock()
{
    Release();
}

void CSingleInstanceLock::Release()
{
    if (m_fd < 0) return;
    flock(m_fd, LOCK_UN);
    close(m_fd);
    m_fd = -1;
}

} // namespace platform
