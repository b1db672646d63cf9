// The in-memory form of one registry hive and its text file format. The
// hive files are human-readable, in the manner of exported registry files:
//
//   VELMARIT-REGISTRY 1
//   [Software\CDMA_1X\CardDash\CDMA1XCONF]
//   "ZFNM"="China Telecom"
//   "EnableLog"=dword:00000001
//   "Blob"=hex:01,02,ff
//   "Other"=hex(7):61,00
//   @="the key's default value"
//
// Strings and names are bytes in the ANSI code page; '\\', '"' and control
// bytes are escaped ("\\", "\"", "\xHH"). Key paths are compared without
// regard to ASCII case and keep the spelling they were created with.
// A file without the first line is read as empty; a malformed line is
// skipped, so a damaged file never stops the programs.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

struct RegValue {
    std::string name;
    uint32_t type = kRegSz;
    std::string data; // the value's bytes; a string without terminator, a dword as 4 bytes LE

    bool operator==(const RegValue &) const = default;
};

struct RegKeyNode {
    std::string path; // as spelled at creation, components joined with '\\'
    bool isVolatile = false;
    std::vector<RegValue> values; // in the order they were first set

    RegValue *FindValue(std::string_view name);
    const RegValue *FindValue(std::string_view name) const;
};

// Splits a key path on '\\', drops empty components and joins them again.
std::string NormalizeKeyPath(std::string_view path);

class RegistryHiveData {
public:
    // Parses a hive file; every key read gets the given volatility. Keys
    // whose parents are not listed get those parents too.
    static RegistryHiveData Parse(std::string_view text, bool isVolatile);
    // Writes the keys of the given volatility (all of them, values or not).
    std::string Serialize(bool isVolatile) const;

    // Adds the keys of another hive that this one does not have.
    void MergeMissing(const RegistryHiveData &other);

    RegKeyNode *Find(std::string_view normalizedPath);
    const RegKeyNode *Find(std::string_view normalizedPath) const;
    // Adds a key (its parents must exist or be added by the caller).
    RegKeyNode &Add(const std::string &normalizedPath, bool isVolatile);
    void Remove(std::string_view normalizedPath);
    // Names (as spelled) of the direct subkeys.
    std::vector<std::string> SubKeyNames(std::string_view normalizedPath) const;
    bool HasSubKeys(std::string_view normalizedPath) const;
    size_t KeyCount() const { return m_keys.size(); }

private:
    std::map<std::string, RegKeyNode> m_keys; // by LowerAscii(path), the lookup form of paths
};

} // namespace platform
