// The registry store: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER as text hive
// files (format in RegistryHive.h), with string, 4-byte and binary values,
// volatile keys (kept in the runtime folder, so they vanish at restart),
// key creation and deletion and value enumeration.
//
//   machine hive   <system root>/registry/machine.reg
//   user hive      $XDG_CONFIG_HOME/velmarit/user.reg
//   volatile keys  <runtime folder>/machine.volatile.reg, user.volatile.reg
//
// The programs of the suite share the files: every change locks the hive's
// folder, reads the hive, changes it and replaces the file atomically. Reads
// take no lock. Each operation of an open key reads the hive afresh, so a
// key sees what other processes wrote; an operation on a key that another
// process deleted fails.
#pragma once

#include "platform/RegistryHive.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegHive { LocalMachine, CurrentUser };

class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key; false when it does not exist.
    bool Open(RegHive hive, std::string_view path);
    // Opens the key, creating it and its missing parents. New keys are
    // volatile when asked, except top-level keys, which stand for the
    // predefined keys of a hive ("SOFTWARE", "SYSTEM") and always persist;
    // a non-volatile key cannot be created below a volatile one. created
    // (optional) tells whether the key was new.
    bool Create(RegHive hive, std::string_view path, bool isVolatile = false, bool *created = nullptr);
    void Close() { m_open = false; }
    bool IsOpen() const { return m_open; }
    const std::string &Path() const { return m_path; }

    bool QueryValue(std::string_view name, RegValue &value) const;
    // Typed queries: false when the value is missing or of another type.
    bool QueryString(std::string_view name, std::string &text) const;
    bool QueryDword(std::string_view name, uint32_t &number) const;
    bool QueryBinary(std::string_view name, std::string &data) const;

    bool SetValue(const RegValue &value);
    bool SetString(std::string_view name, std::string_view text);
    bool SetDword(std::string_view name, uint32_t number);
    bool SetBinary(std::string_view name, std::string_view data);
    // False when the value does not exist.
    bool DeleteValue(std::string_view name);

    // The value at an index of the key's value list; false past the end.
    bool EnumValue(size_t index, RegValue &value) const;
    std::vector<std::string> SubKeyNames() const;

    // Deletes a key with its values; fails for a missing key, the hive's
    // root and a key that still has subkeys.
    static bool DeleteKey(RegHive hive, std::string_view path);

    static std::string HiveFile(RegHive hive);
    static std::string VolatileHiveFile(RegHive hive);

private:
    RegHive m_hive = RegHive::LocalMachine;
    std::string m_path;
    bool m_open = false;
};

} // namespace platform
