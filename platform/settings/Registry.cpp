/*
 * Stores registry-style keys and values for two hives, each kept as a persistent text file plus a
 * volatile file in the runtime folder. Every read (Open, the queries, EnumValue, SubKeyNames)
 * reloads and merges both files through LoadHive, so a RegistryKey holds only a hive, a normalized
 * path and an open flag, never cached data. Every change goes through ChangeHive, which takes a
 * folder lock, reloads, runs a callback on the merged RegistryHiveData and writes back each file
 * whose text changed. Keys are found without regard to ASCII case, while the spelling given when a
 * key was first added is what gets stored.
 */
#include "platform/Registry.h"

#include "platform/AsciiCase.h"
#include "platform/FileLock.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Longest allowed single path component in bytes; ValidKeyPath measures each segment between
// backslashes against it, so a 255-byte name passes and a 256-byte one fails.
constexpr size_t kMaxKeyNameLength = 255;

// The runtime folder may be a predictable name under /tmp: volatile keys
// are only trusted in a real folder that belongs to this user.
bool IsOwnFolder(const std::string &folder)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so a link placed at the folder path fails the S_ISDIR
    // test; the folder must also be owned by the effective user id.
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

// Both files of a hive, merged: persistent keys first. *readable: false
// when a file is there but could not be read (it must not be replaced).
RegistryHiveData LoadHive(RegHive hive, std::string *persistentText, std::string *volatileText,
                          bool *readable = nullptr)
{
    std::string persistent;
    std::string transient;
    // Only the Unreadable result clears whole; any other result of ReadFileChecked keeps it, and
    // whatever text was read is parsed.
    bool whole = ReadFileChecked(RegistryKey::HiveFile(hive), persistent) != FileRead::Unreadable;
    const std::string volatileFile = RegistryKey::VolatileHiveFile(hive);
    // When the runtime folder fails the ownership check the volatile file is not read at all, so
    // transient stays empty and every volatile key appears absent.
    if (IsOwnFolder(FolderOf(volatileFile)))
        whole = ReadFileChecked(volatileFile, transient) != FileRead::Unreadable && whole;
    RegistryHiveData data = RegistryHiveData::Parse(persistent, false);
    // Persistent keys are parsed first and MergeMissing only inserts keys not yet present, so when
    // both files list the same lowercase path the persistent node wins.
    data.MergeMissing(RegistryHiveData::Parse(transient, true));
    if (persistentText) *persistentText = std::move(persistent);
    if (volatileText) *volatileText = std::move(transient);
    if (readable) *readable = whole;
    return data;
}

// Runs a change under the hive lock and writes back the files it changed.
// The change returns false to abandon (nothing is written).
bool ChangeHive(RegHive hive, const std::function<bool(RegistryHiveData &)> &change)
{
    const std::string file = RegistryKey::HiveFile(hive);
    const std::string volatileFile = RegistryKey::VolatileHiveFile(hive);
    // The hive folder is created first because the lock is taken on that folder.
    if (!Paths::EnsureFolder(FolderOf(file))) return false;
    ScopedFolderLock lock(FolderOf(file));
    // Without the lock another process could load and rewrite the same hive between this load and
    // the writes below, and one of the two changes would be lost; the multi-process tests rely on
    // this.
    if (!lock.Locked()) return false;
    std::string oldPersistent;
    std::string oldVolatile;
    bool readable = true;
    // The hive is reloaded under the lock rather than taken from an earlier read, so the change
    // applies to the latest files; the old texts are kept to compare against below.
    RegistryHiveData data = LoadHive(hive, &oldPersistent, &oldVolatile, &readable);
    // Writing what was read of a hive that could not be read would lose the rest.
    if (!readable || !change(data)) return false;
    // The mode is used for the persistent file only: the user hive is readable by its owner alone,
    // the machine hive by everyone, while the volatile file is always written with 0600.
    const unsigned mode = hive == RegHive::CurrentUser ? 0600 : 0644;
    std::string persistent = data.Serialize(false);
    // Comparing with the old text skips a write when nothing in that half changed; for example
    // SetValue on a volatile key rewrites only the volatile file once the persistent file already
    // holds what Serialize produces.
    if (persistent != oldPersistent && !WriteFileAtomically(file, persistent, mode)) return false;
    std::string transient = data.Serialize(true);
    // A missing volatile file reads as empty text while Serialize always emits the magic line, so
    // the first completed change of a hive writes this file even when it has no volatile keys.
    if (transient != oldVolatile) {
        if (!Paths::EnsurePrivateFolder(FolderOf(volatileFile))) return false;
        if (!WriteFileAtomically(volatileFile, transient, 0600)) return false;
    }
    return true;
}

// Only called on NormalizeKeyPath output, which has no empty segments. Control bytes anywhere are
// refused, which keeps line breaks out of the bracketed header lines the hive text is split on.
bool ValidKeyPath(const std::string &normalized)
{
    size_t start = 0;
    while (start < normalized.size()) {
        size_t end = normalized.find('\\', start);
        if (end == std::string::npos) end = normalized.size();
        if (end - start > kMaxKeyNameLength) return false;
        start = end + 1;
    }
    for (unsigned char c : normalized)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

} // namespace

// The tests pin these exact file names below the system root and the per-user application data
// folder.
std::string RegistryKey::HiveFile(RegHive hive)
{
    return hive == RegHive::LocalMachine ? Paths::SystemRoot() + "/registry/machine.reg"
                                         : Paths::AppDataFolder() + "/velmarit/user.reg";
}

// Both hives share one runtime folder and differ only by file name, so clearing that folder drops
// the volatile keys of both.
std::string RegistryKey::VolatileHiveFile(RegHive hive)
{
    return Paths::RuntimeFolder() +
           (hive == RegHive::LocalMachine ? "/machine.volatile.reg" : "/user.volatile.reg");
}

// Checks existence in a freshly loaded hive and stores the normalized path; later calls look the
// key up again by that path. A failed Open clears m_open but leaves the previous hive and path in
// place.
bool RegistryKey::Open(RegHive hive, std::string_view path)
{
    std::string normalized = NormalizeKeyPath(path);
    const RegistryHiveData data = LoadHive(hive, nullptr, nullptr);
    const RegKeyNode *node = data.Find(normalized);
    m_open = node != nullptr;
    if (m_open) {
        m_hive = hive;
        m_path = normalized;
    }
    return m_open;
}

// Adds every missing component from the root down inside one ChangeHive call. *created tells
// whether any component was added; for a key that already exists the result is true, *created is
// false and the stored spelling stays as it was.
bool RegistryKey::Create(RegHive hive, std::string_view path, bool isVolatile, bool *created)
{
    std::string normalized = NormalizeKeyPath(path);
    if (!ValidKeyPath(normalized)) return false;
    bool isNew = false;
    // An existing key leaves data untouched, and since Add is never called for it the first
    // spelling is kept.
    bool ok = ChangeHive(hive, [&](RegistryHiveData &data) {
        if (data.Find(normalized)) return true;
        // Walk down from the root: the deepest existing ancestor decides
        // whether a non-volatile key may be created below it.
        std::string prefix;
        bool parentVolatile = false;
        size_t start = 0;
        // Using <= lets the last component, which has no trailing backslash, be visited; start
        // then becomes size + 1 and the loop ends. For "A\B" the prefixes are "A" (start 0) and
        // then "A\B" (start 2).
        while (start <= normalized.size()) {
            size_t end = normalized.find('\\', start);
            if (end == std::string::npos) end = normalized.size();
            prefix = normalized.substr(0, end);
            if (const RegKeyNode *node = data.Find(prefix)) {
                parentVolatile = node->isVolatile;
            } else {
                // Returning false abandons the whole change, ancestors already added in this pass
                // included, because ChangeHive writes nothing when the callback fails.
                if (parentVolatile && !isVolatile) return false;
                // Top-level keys stand for the predefined keys of a Windows
                // hive ("SOFTWARE", "SYSTEM"), which always exist: never volatile.
                const bool keyVolatile = isVolatile && start != 0;
                data.Add(prefix, keyVolatile);
                parentVolatile = keyVolatile;
                isNew = true;
            }
            start = end + 1;
        }
        return true;
    });
    // On failure the handle keeps whatever hive, path and open state it had before.
    if (!ok) return false;
    m_hive = hive;
    m_path = normalized;
    m_open = true;
    if (created) *created = isNew;
    return true;
}

// Each query reloads both files, so values written by other processes are seen, and a key deleted
// since Open just yields false.
bool RegistryKey::QueryValue(std::string_view name, RegValue &value) const
{
    if (!m_open) return false;
    const RegistryHiveData data = LoadHive(m_hive, nullptr, nullptr);
    const RegKeyNode *node = data.Find(m_path);
    const RegValue *found = node ? node->FindValue(name) : nullptr;
    if (!found) return false;
    value = *found;
    return true;
}

bool RegistryKey::QueryString(std::string_view name, std::string &text) const
{
    RegValue value;
    if (!QueryValue(name, value) || value.type != kRegSz) return false;
    text = value.data;
    return true;
}

bool RegistryKey::QueryDword(std::string_view name, uint32_t &number) const
{
    RegValue value;
    // A DWORD is held as exactly four bytes; any other length is refused rather than read.
    if (!QueryValue(name, value) || value.type != kRegDword || value.data.size() != 4) return false;
    number = 0;
    // Builds the number from the highest byte down: stored bytes 01 00 00 a0 give 0xa0000001.
    for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
    return true;
}

bool RegistryKey::QueryBinary(std::string_view name, std::string &data) const
{
    RegValue value;
    if (!QueryValue(name, value) || value.type != kRegBinary) return false;
    data = value.data;
    return true;
}

// Names match without case: an existing value keeps its position and first spelling while its type
// and data are replaced; otherwise the value is appended, so EnumValue order is the order of first
// setting.
bool RegistryKey::SetValue(const RegValue &value)
{
    if (!m_open) return false;
    return ChangeHive(m_hive, [&](RegistryHiveData &data) {
        RegKeyNode *node = data.Find(m_path);
        if (!node) return false;
        if (RegValue *existing = node->FindValue(value.name)) {
            existing->type = value.type;
            existing->data = value.data;
        } else {
            node->values.push_back(value);
        }
        return true;
    });
}

bool RegistryKey::SetString(std::string_view name, std::string_view text)
{
    return SetValue(RegValue{std::string(name), kRegSz, std::string(text)});
}

bool RegistryKey::SetDword(std::string_view name, uint32_t number)
{
    std::string bytes(4, '\0');
    // Lowest byte first, the layout QueryDword and the dword text form both read back.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return SetValue(RegValue{std::string(name), kRegDword, bytes});
}

bool RegistryKey::SetBinary(std::string_view name, std::string_view data)
{
    return SetValue(RegValue{std::string(name), kRegBinary, std::string(data)});
}

// The callback returns false when the name is absent, which both skips any write and makes
// DeleteValue report false.
bool RegistryKey::DeleteValue(std::string_view name)
{
    if (!m_open) return false;
    return ChangeHive(m_hive, [&](RegistryHiveData &data) {
        RegKeyNode *node = data.Find(m_path);
        if (!node) return false;
        for (auto it = node->values.begin(); it != node->values.end(); ++it) {
            if (EqualsNoCase(it->name, name)) {
                node->values.erase(it);
                return true;
            }
        }
        return false;
    });
}

// Indices refer to the value list of a fresh load, so they shift if DeleteValue or another process
// changes the key between calls.
bool RegistryKey::EnumValue(size_t index, RegValue &value) const
{
    if (!m_open) return false;
    const RegistryHiveData data = LoadHive(m_hive, nullptr, nullptr);
    const RegKeyNode *node = data.Find(m_path);
    if (!node || index >= node->values.size()) return false;
    value = node->values[index];
    return true;
}

// An unopened handle gives an empty list, the same answer as an open key without subkeys.
std::vector<std::string> RegistryKey::SubKeyNames() const
{
    if (!m_open) return {};
    return LoadHive(m_hive, nullptr, nullptr).SubKeyNames(m_path);
}

// Only a leaf can be removed: an empty path (the root) is refused up front, and a missing key or
// one with subkeys makes the callback fail, so no file changes.
bool RegistryKey::DeleteKey(RegHive hive, std::string_view path)
{
    std::string normalized = NormalizeKeyPath(path);
    if (normalized.empty()) return false;
    return ChangeHive(hive, [&](RegistryHiveData &data) {
        if (!data.Find(normalized) || data.HasSubKeys(normalized)) return false;
        data.Remove(normalized);
        return true;
    });
}

} // namespace platform
