/*
 * Converts a hive between its text form and an ordered map of key nodes indexed by lowercase path.
 * Parse checks the magic first line, then reads bracketed key headers and the value lines below
 * them, skipping any line it cannot read instead of failing; Serialize writes one half of the map,
 * persistent or volatile, in the same form through Quote, HexBytes and ValueLine. Find, Add,
 * Remove and the subkey listing all fold the path with LowerAscii, so lookups ignore ASCII case
 * while each node keeps the spelling it was added with.
 */
#include "platform/RegistryHive.h"

#include "platform/AsciiCase.h"

#include <cstdio>

namespace platform {
namespace {

// Required first line: Parse returns an empty hive for any text whose first line differs, which is
// how empty or foreign files read as having no keys.
constexpr std::string_view kMagic = "VELMARIT-REGISTRY 1";

// Backslash and quote get a leading backslash; control bytes and DEL become a backslash, x and two
// lowercase hex digits, so byte 0x01 turns into \x01; bytes 0x80 and above pass unchanged. This
// keeps every quoted text on one line, which Parse needs since it splits on newlines.
std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at pos; pos ends after the closing quote.
bool Unquote(std::string_view line, size_t &pos, std::string &out)
{
    if (pos >= line.size() || line[pos] != '"') return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++pos >= line.size()) return false;
        char e = line[pos];
        // The only escapes accepted are backslash, quote and x with two hex digits; anything else
        // fails, as does a text that ends without its closing quote. The x form needs pos + 2 <
        // size, a character after the digits, which a well-formed text always has in its closing
        // quote.
        if (e == '\\' || e == '"') {
            out += e;
        } else if (e == 'x' && pos + 2 < line.size() && HexDigit(line[pos + 1]) >= 0 &&
                   HexDigit(line[pos + 2]) >= 0) {
            out += static_cast<char>(HexDigit(line[pos + 1]) * 16 + HexDigit(line[pos + 2]));
            pos += 2;
        } else {
            return false;
        }
    }
    return false;
}

// Exactly two hex digits per byte, joined by single commas, with no trailing comma; empty text
// gives empty data. "00,ff" gives two bytes, while "1,2" fails because the second digit read is
// the comma.
bool ParseHexBytes(std::string_view text, std::string &out)
{
    out.clear();
    size_t pos = 0;
    while (pos < text.size()) {
        if (pos + 2 > text.size()) return false;
        int high = HexDigit(text[pos]);
        int low = HexDigit(text[pos + 1]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        if (pos == text.size()) break;
        if (text[pos] != ',') return false;
        if (++pos == text.size()) return false;
    }
    return true;
}

// The form ParseHexBytes reads: two lowercase digits per byte and a comma before every byte but
// the first, which with the terminator fits in byte[4].
std::string HexBytes(std::string_view data)
{
    std::string out;
    char byte[4];
    for (size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
        out += byte;
    }
    return out;
}

// One value line: name part, '=', data part. False when malformed.
bool ParseValueLine(std::string_view line, RegValue &value)
{
    size_t pos = 0;
    if (!line.empty() && line[0] == '@') {
        value.name.clear();
        pos = 1;
    } else if (!Unquote(line, pos, value.name)) {
        return false;
    }
    if (pos >= line.size() || line[pos] != '=') return false;
    std::string_view data = line.substr(pos + 1);
    if (!data.empty() && data[0] == '"') {
        // Points at the opening quote within the whole line, since Unquote works in positions of
        // line.
        size_t dataPos = pos + 1;
        value.type = kRegSz;
        return Unquote(line, dataPos, value.data) && dataPos == line.size();
    }
    if (data.starts_with("dword:")) {
        std::string_view digits = data.substr(6);
        if (digits.size() != 8) return false;
        uint32_t number = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return false;
            number = number * 16 + static_cast<uint32_t>(d);
        }
        value.type = kRegDword;
        value.data.assign(4, '\0');
        // dword:a0000001 is stored as bytes 01 00 00 a0, the same order SetDword produces.
        for (int i = 0; i < 4; ++i) value.data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return true;
    }
    if (data.starts_with("hex:")) {
        value.type = kRegBinary;
        return ParseHexBytes(data.substr(4), value.data);
    }
    if (data.starts_with("hex(")) {
        size_t close = data.find("):");
        // close - 4 is the digit count: 4 means no digits, and above 12 means more than the eight
        // a 32-bit type can hold.
        if (close == std::string_view::npos || close == 4 || close > 12) return false;
        uint32_t type = 0;
        for (char c : data.substr(4, close - 4)) {
            int d = HexDigit(c);
            if (d < 0) return false;
            type = type * 16 + static_cast<uint32_t>(d);
        }
        value.type = type;
        return ParseHexBytes(data.substr(close + 2), value.data);
    }
    return false;
}

// A DWORD whose data is not four bytes falls through to the generic hex(type) form, so a one-byte
// DWORD is written as its type number in hex followed by its single byte, and the round trip keeps
// both type and bytes.
std::string ValueLine(const RegValue &value)
{
    std::string line = value.name.empty() ? std::string("@") : Quote(value.name);
    line += '=';
    if (value.type == kRegSz) {
        line += Quote(value.data);
    } else if (value.type == kRegDword && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i) number = (number << 8) | static_cast<unsigned char>(value.data[i]);
        char text[16];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        line += text;
    } else if (value.type == kRegBinary) {
        line += "hex:" + HexBytes(value.data);
    } else {
        char text[24];
        // Room for "hex(", up to eight hex digits, "):" and the terminator.
        std::snprintf(text, sizeof text, "hex(%x):", value.type);
        line += text + HexBytes(value.data);
    }
    return line;
}

} // namespace

// Linear search with ASCII case folded, returning the first match; Parse and SetValue replace a
// value of the same name instead of adding a second one.
RegValue *RegKeyNode::FindValue(std::string_view name)
{
    for (RegValue &value : values)
        if (EqualsNoCase(value.name, name)) return &value;
    return nullptr;
}

const RegValue *RegKeyNode::FindValue(std::string_view name) const
{
    // The const overload reuses the non-const search, which changes nothing.
    return const_cast<RegKeyNode *>(this)->FindValue(name);
}

// Drops empty segments, so leading, trailing and doubled backslashes vanish: "\A\\B\" becomes
// "A\B", and a path of only backslashes becomes the empty root path. Case is left as given.
std::string NormalizeKeyPath(std::string_view path)
{
    std::string out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) {
            if (!out.empty()) out += '\\';
            out.append(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return out;
}

RegistryHiveData RegistryHiveData::Parse(std::string_view text, bool isVolatile)
{
    RegistryHiveData hive;
    size_t pos = 0;
    bool first = true;
    RegKeyNode *current = nullptr;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Removing a trailing CR makes CRLF files parse like LF files.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            // A wrong first line discards the whole text, not just that line.
            if (line != kMagic) return RegistryHiveData();
            first = false;
            continue;
        }
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // current is cleared before the check, so values under an unclosed header are dropped
            // instead of landing in the previous key.
            current = nullptr;
            if (line.back() != ']') continue;
            // The line starts with '[' and ends with ']', so "[]" has size 2 and yields the empty
            // root path.
            std::string path = NormalizeKeyPath(line.substr(1, line.size() - 2));
            // Make sure every parent exists, then the key itself.
            size_t cut = 0;
            // Parents get the volatility of the file being parsed; when both files list one,
            // MergeMissing keeps the persistent copy.
            while ((cut = path.find('\\', cut)) != std::string::npos) {
                std::string parent = path.substr(0, cut);
                if (!hive.Find(parent)) hive.Add(parent, isVolatile);
                ++cut;
            }
            current = hive.Find(path);
            if (!current) current = &hive.Add(path, isVolatile);
            continue;
        }
        RegValue value;
        // A value line before any header, or one that does not parse, is skipped alone and later
        // lines still count.
        if (!current || !ParseValueLine(line, value)) continue;
        // A name repeated within one key replaces the earlier value in place.
        if (RegValue *existing = current->FindValue(value.name))
            *existing = value;
        else
            current->values.push_back(std::move(value));
    }
    return hive;
}

// Writes only keys of the asked volatility, in map order of lowercase path, where a parent always
// sorts before its children; the root gets no header unless it holds values.
std::string RegistryHiveData::Serialize(bool isVolatile) const
{
    std::string out(kMagic);
    out += '\n';
    for (const auto &[lower, node] : m_keys) {
        if (node.isVolatile != isVolatile) continue;
        if (node.path.empty() && node.values.empty()) continue;
        out += '[' + node.path + "]\n";
        for (const RegValue &value : node.values) out += ValueLine(value) + '\n';
    }
    return out;
}

void RegistryHiveData::MergeMissing(const RegistryHiveData &other)
{
    for (const auto &[lower, node] : other.m_keys) m_keys.emplace(lower, node);
}

// Non-const Find adds an empty persistent root the first time the empty path is asked for, so
// callers always get a node for it; Serialize skips that root while it has no values.
RegKeyNode *RegistryHiveData::Find(std::string_view normalizedPath)
{
    auto it = m_keys.find(LowerAscii(normalizedPath));
    if (it != m_keys.end()) return &it->second;
    if (normalizedPath.empty()) return &Add(std::string(), false); // the root always exists
    return nullptr;
}

const RegKeyNode *RegistryHiveData::Find(std::string_view normalizedPath) const
{
    auto it = m_keys.find(LowerAscii(normalizedPath));
    if (it != m_keys.end()) return &it->second;
    // A const lookup cannot add, so one shared empty node stands for the root when the map has
    // none.
    static const RegKeyNode root;
    return normalizedPath.empty() ? &root : nullptr;
}

// operator[] also makes Add overwrite: an existing node keeps its values but takes the new
// spelling and volatility.
RegKeyNode &RegistryHiveData::Add(const std::string &normalizedPath, bool isVolatile)
{
    RegKeyNode &node = m_keys[LowerAscii(normalizedPath)];
    node.path = normalizedPath;
    node.isVolatile = isVolatile;
    return node;
}

void RegistryHiveData::Remove(std::string_view normalizedPath)
{
    m_keys.erase(LowerAscii(normalizedPath));
}

// All keys under a prefix are contiguous in the ordered map, so the walk starts at lower_bound and
// stops at the first key without the prefix; deeper keys are skipped. For "a" with keys a, a\b,
// a\b\c and a\d the names are b and d in their stored spelling.
std::vector<std::string> RegistryHiveData::SubKeyNames(std::string_view normalizedPath) const
{
    std::vector<std::string> names;
    std::string prefix = LowerAscii(normalizedPath);
    if (!prefix.empty()) prefix += '\\';
    for (auto it = m_keys.lower_bound(prefix); it != m_keys.end(); ++it) {
        const std::string &lower = it->first;
        if (lower.compare(0, prefix.size(), prefix) != 0) break;
        if (lower.size() == prefix.size()) continue;
        if (lower.find('\\', prefix.size()) != std::string::npos) continue;
        names.push_back(it->second.path.substr(prefix.size()));
    }
    return names;
}

// Builds the whole list only to test whether it is empty.
bool RegistryHiveData::HasSubKeys(std::string_view normalizedPath) const
{
    return !SubKeyNames(normalizedPath).empty();
}

} // namespace platform
