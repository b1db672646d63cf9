/*
 * Writes files atomically and reads them with failure classes. A write first calls
 * KeepAsideBeforeReplacing, then deletes temporaries that killed writers left behind. It then
 * writes a locked, fsynced temporary beside the target and renames it over the target. If another
 * writer's clean-up removed the temporary too early, the write is retried once. The flock on each
 * temporary is what tells a write in progress from a leftover. Reads refuse anything but regular
 * files and report missing files apart from unreadable ones.
 */
#include "platform/FileUtil.h"

#include "platform/UserFiles.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kTempMark = ".tmp";
constexpr size_t kTempRandomLength = 6; // the XXXXXX of mkostemp

std::string FolderPart(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NamePart(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes "<name>.tmpXXXXXX" files beside the target that a killed write
// left behind: regular files of this user that nobody holds locked (a
// write in progress holds its temporary file locked).
void RemoveLeftoverTemporaries(const std::string &path)
{
    const std::string folder = FolderPart(path);
    const std::string prefix = NamePart(path) + std::string(kTempMark);
    const int folderFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0) return;
    DIR *dir = fdopendir(folderFd);
    if (!dir) {
        close(folderFd);
        return;
    }
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        // Example: for cfg.json only names of exactly 18 characters starting with cfg.json.tmp
        // match.
        if (name.size() != prefix.size() + kTempRandomLength || name.compare(0, prefix.size(), prefix) != 0) continue;
        // O_NOFOLLOW skips symbolic links and O_NONBLOCK keeps a FIFO from blocking the open.
        const int fd = openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            flock(fd, LOCK_EX | LOCK_NB) == 0)
            unlinkat(folderFd, entry->d_name, 0);
        close(fd); // releases the lock
    }
    closedir(dir); // closes folderFd
}

bool WriteAll(int fd, std::string_view content)
{
    const char *data = content.data();
    size_t left = content.size();
    while (left > 0) {
        // Short writes advance the pointer and write the rest; EINTR repeats the same call.
        const ssize_t n = write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// One attempt; false with errno set. *vanished: the temporary file was
// removed under us before the rename (by another writer's clean-up that
// ran between its creation and its lock), so that trying again helps.
bool WriteOnce(const std::string &path, std::string_view content, unsigned mode, bool &vanished)
{
    vanished = false;
    std::string temp = path + std::string(kTempMark) + "XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // The lock is taken right away so a concurrent clean-up sees the file as in use, and the first
    // failing step's errno is saved before close can change it.
    bool ok = flock(fd, LOCK_EX) == 0 && fchmod(fd, mode) == 0 && WriteAll(fd, content) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        saved = errno;
        // ENOENT while the temporary still exists is an ordinary failure and is not retried.
        vanished = saved == ENOENT && access(temp.c_str(), F_OK) != 0;
    }
    if (!ok) {
        // The temporary is removed on any failure and errno is restored for the caller.
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = open(FolderPart(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened or synced is ignored, since the file is already in place.
    if (folderFd >= 0) {
        fsync(folderFd);
        close(folderFd);
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const std::string &path, std::string_view content, unsigned mode, int *error)
{
    int failure = 0;
    if (!KeepAsideBeforeReplacing(path, &failure)) {
        if (error) *error = failure;
        return false;
    }
    RemoveLeftoverTemporaries(path);
    bool vanished = false;
    bool ok = WriteOnce(path, content, mode, vanished);
    // There is only one retry: a second vanishing fails the write.
    if (!ok && vanished) ok = WriteOnce(path, content, mode, vanished);
    if (!ok && error) *error = errno;
    return ok;
}

FileRead ReadFileChecked(const std::string &path, std::string &content, int *error)
{
    content.clear();
    auto failed = [&](int code) {
        if (error) *error = code;
        // ENOENT and ENOTDIR mean Missing; every other error means Unreadable.
        return code == ENOENT || code == ENOTDIR ? FileRead::Missing : FileRead::Unreadable;
    };
    // Non-blocking, so that a pipe in the file's place cannot hang the reader.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // When fstat fails, info stays zeroed and st_mode 0 selects errno; otherwise a folder
        // gives EISDIR and any other non-regular file gives EINVAL.
        const int code =
            !S_ISREG(info.st_mode) && info.st_mode != 0 ? (S_ISDIR(info.st_mode) ? EISDIR : EINVAL) : errno;
        close(fd);
        if (error) *error = code;
        return FileRead::Unreadable;
    }
    // The size only reserves memory: reading goes on until read returns 0, so a file that grows
    // meanwhile is still read whole.
    if (info.st_size > 0) content.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int code = errno;
            close(fd);
            if (error) *error = code;
            return FileRead::Unreadable;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    if (error) *error = 0;
    return FileRead::Read;
}

bool ReadWholeFile(const std::string &path, std::string &content)
{
    return ReadFileChecked(path, content) == FileRead::Read;
}

std::string_view WithoutByteOrderMark(std::string_view content)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    // Only one leading UTF-8 byte order mark is removed.
    if (content.substr(0, bom.size()) == bom) content.remove_prefix(bom.size());
    return content;
}

} // namespace platform
