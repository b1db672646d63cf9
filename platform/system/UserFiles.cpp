#include "platform/UserFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::string_view kAsideMark = ".unreadable-";

struct NoticeState {
    std::mutex lock;
    std::vector<UserFileNotice> queued;         // guarded by lock
    // Holds the paths whose last save failed, so one notice covers a whole run of failures.
    std::set<std::string> failingSaves;         // guarded by lock
    std::map<std::string, std::string> waiting; // file: its aside name; guarded by lock
    std::function<void()> listener;             // guarded by lock
};

NoticeState &Notices()
{
    static NoticeState state;
    return state;
}

void Queue(UserFileNotice notice)
{
    std::function<void()> listener;
    {
        NoticeState &state = Notices();
        std::lock_guard<std::mutex> guard(state.lock);
        state.queued.push_back(std::move(notice));
        listener = state.listener;
    }
    // Called outside the lock, so a listener may call TakeUserFileNotices on this non-recursive
    // mutex without deadlocking.
    if (listener) listener();
}

bool Exists(const std::string &path)
{
    struct stat info {};
    // Uses lstat, so a dangling symlink also counts as taken.
    return lstat(path.c_str(), &info) == 0;
}

// "<file>.unreadable-<yyyymmdd-hhmmss>", with "-2", "-3", ... when taken.
std::string FreeAsideName(const std::string &path)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + std::string(kAsideMark) + stamp;
    std::string name = base;
    // The search stops at "-9999"; any clash left at that point is reported by the no-replace move
    // or exclusive create that uses the name.
    for (int n = 2; Exists(name) && n < 10000; ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

// Renames without replacing anything already at the aside name.
bool MoveWithoutReplacing(const std::string &from, const std::string &to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean the flag is unsupported; EEXIST and all others go back to the
    // caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without RENAME_NOREPLACE.
    if (Exists(to)) {
        // Set so that MoveAside draws a fresh name, just as after a real clash.
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Moves the file to a free aside name (updated when the one given was
// taken meanwhile).
bool MoveAside(const std::string &path, std::string &aside)
{
    // Tries at most five names, drawing a new one on each EEXIST. aside is changed in place so the
    // notice names the file actually made.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (MoveWithoutReplacing(path, aside)) return true;
        if (errno != EEXIST) return false;
        aside = FreeAsideName(path);
    }
    return false;
}

bool SameBytes(const std::string &path, std::string_view bytes)
{
    std::string content;
    return ReadFileChecked(path, content) == FileRead::Read && content == bytes;
}

// An aside copy of the file that holds exactly these bytes.
bool HasIdenticalCopy(const std::string &path, std::string_view bytes)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + std::string(kAsideMark);
    DIR *dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent *entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string copy = folder + "/" + std::string(name);
        struct stat info {};
        if (lstat(copy.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            static_cast<size_t>(info.st_size) != bytes.size())
            continue;
        if (SameBytes(copy, bytes)) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Writes the bytes to a new file that nothing else has taken.
bool WriteNewCopy(std::string &aside, std::string_view bytes)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        // O_EXCL never overwrites an existing copy. On EEXIST, the file path is recovered by
        // cutting at the mark, and a fresh name is drawn.
        const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kPrivateFileMode);
        if (fd < 0) {
            if (errno != EEXIST) return false;
            aside = FreeAsideName(aside.substr(0, aside.rfind(kAsideMark)));
            continue;
        }
        bool ok = true;
        for (size_t done = 0; ok && done < bytes.size();) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes counts as failure, so the loop cannot spin.
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        // The copy is synced before it is reported, and a partial copy is removed on any failure.
        ok = ok && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (!ok) unlink(aside.c_str());
        return ok;
    }
    return false;
}

struct FlushRegistry {
    std::mutex lock;
    std::vector<CSaveAtExit *> entries; // guarded by lock
};

FlushRegistry &Flushes()
{
    static FlushRegistry registry;
    return registry;
}

} // namespace

FileRead LoadUserFile(const std::string &path, std::string &content)
{
    const FileRead read = ReadFileChecked(path, content);
    // Every result except Unreadable passes through untouched.
    if (read != FileRead::Unreadable) return read;
    std::string aside = FreeAsideName(path);
    if (!MoveAside(path, aside)) {
        // Moved before the next write of the file instead.
        NoticeState &state = Notices();
        std::lock_guard<std::mutex> guard(state.lock);
        state.waiting[path] = aside;
    }
    // Queued whether the move worked or is still waiting, with the aside name the file has or will
    // get.
    Queue({UserFileNotice::Kind::KeptAside, path, aside, 0});
    return read;
}

void KeepDamagedFile(const std::string &path, std::string_view bytes)
{
    // Skipping empty bytes, and bytes that already have an identical copy aside, keeps repeated
    // loads of one damaged file from piling up copies.
    if (bytes.empty() || HasIdenticalCopy(path, bytes)) return;
    std::string aside = FreeAsideName(path);
    if (!WriteNewCopy(aside, bytes)) {
        // No room for a copy: the file itself goes aside before it is replaced.
        NoticeState &state = Notices();
        std::lock_guard<std::mutex> guard(state.lock);
        state.waiting[path] = aside;
    }
    Queue({UserFileNotice::Kind::KeptAside, path, aside, 0});
}

bool KeepAsideBeforeReplacing(const std::string &path, int *error)
{
    NoticeState &state = Notices();
    std::lock_guard<std::mutex> guard(state.lock);
    auto waiting = state.waiting.find(path);
    if (waiting == state.waiting.end()) return true;
    // A file that is gone meanwhile needs no move. A failed move keeps the entry so the next write
    // tries again, and errno is reported through error when one is given.
    if (!Exists(path) || MoveAside(path, waiting->second)) {
        state.waiting.erase(waiting);
        return true;
    }
    if (error) *error = errno;
    return false;
}

bool SaveUserFile(const std::string &path, std::string_view content, unsigned mode)
{
    int error = 0;
    const bool saved = WriteFileAtomically(path, content, mode, &error);
    ReportUserFileSave(path, saved, error);
    return saved;
}

void ReportUserFileSave(const std::string &path, bool saved, int error)
{
    bool tell = false;
    {
        NoticeState &state = Notices();
        std::lock_guard<std::mutex> guard(state.lock);
        // insert reports true only for a new entry, so the sequence failing, failing, saving,
        // failing gives two notices.
        if (saved)
            state.failingSaves.erase(path);
        else
            tell = state.failingSaves.insert(path).second;
    }
    if (tell) Queue({UserFileNotice::Kind::SaveFailed, path, std::string(), error});
}

std::vector<UserFileNotice> TakeUserFileNotices()
{
    NoticeState &state = Notices();
    std::lock_guard<std::mutex> guard(state.lock);
    std::vector<UserFileNotice> taken;
    // Swapping leaves the queue empty for the next notices.
    taken.swap(state.queued);
    return taken;
}

void SetUserFileNoticeListener(std::function<void()> listener)
{
    bool waiting = false;
    {
        NoticeState &state = Notices();
        std::lock_guard<std::mutex> guard(state.lock);
        state.listener = listener;
        waiting = !state.queued.empty();
    }
    // Notices queued before the listener was set are announced at once, outside the lock.
    if (waiting && listener) listener();
}

CSaveAtExit::CSaveAtExit(std::function<void()> flush) : m_flush(std::move(flush))
{
    FlushRegistry &registry = Flushes();
    std::lock_guard<std::mutex> guard(registry.lock);
    // The registry holds a raw pointer until the destructor removes it.
    registry.entries.push_back(this);
}

CSaveAtExit::~CSaveAtExit()
{
    FlushRegistry &registry = Flushes();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.entries.erase(std::remove(registry.entries.begin(), registry.entries.end(), this), registry.entries.end());
}

void SaveAllUserFiles()
{
    FlushRegistry &registry = Flushes();
    std::vector<CSaveAtExit *> snapshot;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        // A copy of the list, so flushes run without the lock and may create or destroy
        // registrations.
        snapshot = registry.entries;
    }
    for (CSaveAtExit *entry : snapshot) {
        std::function<void()> flush;
        {
            // A flush may end a store whose registration comes later.
            std::lock_guard<std::mutex> guard(registry.lock);
            if (std::find(registry.entries.begin(), registry.entries.end(), entry) == registry.entries.end()) continue;
            // The function is copied so it can run after the lock is released.
            flush = entry->m_flush;
        }
        if (flush) flush();
    }
}

} // namespace platform
