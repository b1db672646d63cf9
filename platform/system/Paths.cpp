/*
 * Works out the program's own path and the per-user folders from XDG variables, HOME and the
 * password database, then joins and creates folders under them. A variable counts only when it is
 * absolute, and trailing slashes are cut. A mutex guards the program path override.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

namespace fs = std::filesystem;

std::mutex g_overrideLock;
std::string g_programOverride; // guarded by g_overrideLock

// An absolute path from the variable, or empty (XDG: relative values are ignored).
std::string AbsoluteFromEnv(const char *name)
{
    const char *value = std::getenv(name);
    if (!value || value[0] != '/') return std::string();
    return value;
}

// A lone "/" is kept as it is; "/home/u//" becomes "/home/u".
std::string StripTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Home()
{
    std::string home = AbsoluteFromEnv("HOME");
    if (!home.empty()) return StripTrailingSlash(home);
    // An empty or relative HOME falls back to the password entry of the real user id, and then to
    // "/tmp".
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/tmp";
}

std::string FromEnvOr(const char *name, const std::string &fallback)
{
    std::string value = AbsoluteFromEnv(name);
    return value.empty() ? fallback : StripTrailingSlash(value);
}

} // namespace

std::string Paths::ProgramPath()
{
    {
        std::lock_guard<std::mutex> guard(g_overrideLock);
        if (!g_programOverride.empty()) return g_programOverride;
    }
    std::error_code error;
    fs::path exe = fs::read_symlink("/proc/self/exe", error);
    // Empty when /proc/self/exe cannot be read.
    return error ? std::string() : exe.string();
}

std::string Paths::ProgramFolder()
{
    std::string path = ProgramPath();
    size_t slash = path.rfind('/');
    // Keeps the trailing slash so names can be appended directly; an empty or slash-free path
    // gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string Paths::OverrideProgramPath(const std::string &path)
{
    std::lock_guard<std::mutex> guard(g_overrideLock);
    // Returns the previous override; setting an empty path turns the /proc lookup back on.
    return std::exchange(g_programOverride, path);
}

std::string Paths::AppDataFolder()
{
    return FromEnvOr("XDG_CONFIG_HOME", Home() + "/.config");
}

std::string Paths::DocumentsFolder()
{
    return FromEnvOr("XDG_DOCUMENTS_DIR", Home() + "/Documents");
}

std::string Paths::ProfileFolder()
{
    return Home();
}

std::string Paths::SystemRoot()
{
    std::string root = AbsoluteFromEnv("CARDDASH_SYSTEM_ROOT");
    if (!root.empty()) return StripTrailingSlash(root);
    // An absolute CARDDASH_SYSTEM_ROOT wins over the state-home default. WindowsFolder,
    // SystemFolder and DriveRoot all derive from this root.
    return FromEnvOr("XDG_STATE_HOME", Home() + "/.local/state") + "/velmarit-system";
}

std::string Paths::WindowsFolder()
{
    return SystemRoot() + "/Windows";
}

std::string Paths::SystemFolder()
{
    return WindowsFolder() + "/system32";
}

std::string Paths::DriveRoot()
{
    return SystemRoot();
}

std::string Paths::RuntimeFolder()
{
    std::string runtime = AbsoluteFromEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty()) return StripTrailingSlash(runtime) + "/velmarit";
    const std::string shared = "/tmp/velmarit-" + std::to_string(getuid());
    struct stat info {};
    // The shared folder under /tmp is used when it does not exist yet, or when it is a real
    // directory owned by the effective user. Because lstat does not follow links, a symlink fails
    // this test and the cache-home folder is used instead.
    if (lstat(shared.c_str(), &info) != 0 || (S_ISDIR(info.st_mode) && info.st_uid == geteuid())) return shared;
    return FromEnvOr("XDG_CACHE_HOME", Home() + "/.cache") + "/velmarit-runtime";
}

std::string Paths::Resolve(std::string_view folder, std::string_view relative)
{
    std::string rel(relative);
    for (char &c : rel)
        if (c == '\\') c = '/';
    while (!rel.empty() && rel.front() == '/') rel.erase(rel.begin());
    // Leading slashes were stripped so the relative part is appended to folder rather than
    // replacing it; "\\c\\d" under "/a/b" gives "/a/b/c/d".
    fs::path joined = fs::path(std::string(folder)) / rel;
    std::string result = joined.lexically_normal().string();
    // Keep a trailing separator when the relative path asked for a folder.
    if (!rel.empty() && rel.back() == '/' && (result.empty() || result.back() != '/')) result += '/';
    return result;
}

bool Paths::EnsureFolder(const std::string &folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    // Success means a directory exists afterwards, so an existing folder counts and a creation
    // error is ignored.
    return fs::is_directory(folder, error);
}

bool Paths::EnsurePrivateFolder(const std::string &folder)
{
    std::string path = StripTrailingSlash(folder);
    const size_t slash = path.rfind('/');
    // mkdir's result is ignored because an existing folder is checked below just like a new one.
    if (slash != std::string::npos && slash > 0) EnsureFolder(path.substr(0, slash));
    mkdir(path.c_str(), 0700);
    // Checked on the opened folder itself, so that it cannot be swapped
    // between the check and the change.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool own = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
    // Group and other permission bits are cleared only on a folder owned by the effective user.
    if (own && (info.st_mode & 077) != 0) own = fchmod(fd, 0700) == 0;
    close(fd);
    return own;
}

} // namespace platform
