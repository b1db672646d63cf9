/*
 * Parses INI-style text into a list of lines that keep their raw text, so Serialize gives back the
 * file byte for byte (byte order mark, CRLF or LF per line, missing final newline) apart from the
 * lines a change rewrites. Lookups trim and compare names without case, and the first matching
 * section or key wins. The file-level readers parse the whole file on each call and treat a file
 * that cannot be read as empty. The writers take the folder's lock, refuse a file that is there
 * but unreadable, apply the change to the parsed data and replace the file with
 * WriteFileAtomically.
 */
#include "platform/ProfileFile.h"

#include "platform/AsciiCase.h"
#include "platform/FileLock.h"
#include "platform/FileUtil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace platform {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Only a matching pair of quotes is removed: "'a'" gives "a", but "'a\"" and a lone "\"" stay as
// they are.
std::string StripQuotes(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// A header keeps the text between '[' and the last ']', so "[a]b]" names section "a]b", and
// anything after that ']' is dropped from the name. A line without '=' (a comment or a bare word)
// keeps its whole content as its name, with hasValue false.
ProfileData::Line ProfileData::ParseLine(std::string_view text, bool crlf)
{
    Line line;
    line.text = std::string(text);
    line.crlf = crlf;
    // Names and values end at a zero byte, as C strings would.
    std::string_view content = text.substr(0, text.find('\0'));
    content = Trim(content);
    if (!content.empty() && content.front() == '[') {
        size_t close = content.rfind(']');
        if (close != std::string_view::npos) {
            line.header = true;
            line.name = std::string(content.substr(1, close - 1));
            return line;
        }
    }
    size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        line.name = std::string(content);
    } else {
        line.name = std::string(Trim(content.substr(0, equals)));
        line.value = std::string(Trim(content.substr(equals + 1)));
        line.hasValue = true;
    }
    return line;
}

// Lines are split at '\n'. When the text ends with '\n' the loop stops there and adds no empty
// line. m_finalNewline is cleared only when the last line has no '\n'. For example, "a=1\r\nb=2"
// gives two lines: the first is CRLF, and "b=2" takes CRLF from the first line.
ProfileData ProfileData::Parse(std::string_view text)
{
    ProfileData data;
    const std::string_view content = WithoutByteOrderMark(text);
    data.m_byteOrderMark = content.size() != text.size();
    text = content;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        bool finalLine = end == std::string_view::npos;
        if (finalLine) end = text.size();
        std::string_view raw = text.substr(pos, end - pos);
        bool crlf = !raw.empty() && raw.back() == '\r';
        if (crlf) raw.remove_suffix(1);
        // A last line without a line end takes the file's style, in case
        // lines are added after it.
        if (finalLine) {
            crlf = data.UsesCrlf();
            data.m_finalNewline = false;
        }
        data.m_lines.push_back(ParseLine(raw, crlf));
        pos = end + 1;
    }
    return data;
}

std::string ProfileData::Serialize() const
{
    std::string out = m_byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].text;
        // A break follows every line but the last, and the last only when the file ended with one.
        if (i + 1 < m_lines.size() || m_finalNewline) out += m_lines[i].crlf ? "\r\n" : "\n";
    }
    return out;
}

// The first line decides the style. An empty file uses CRLF.
bool ProfileData::UsesCrlf() const
{
    return m_lines.empty() || m_lines.front().crlf;
}

size_t ProfileData::FindSection(std::string_view section) const
{
    section = Trim(section);
    if (section.empty()) return std::string::npos;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].header && EqualsNoCase(m_lines[i].name, section)) return i;
    return std::string::npos;
}

// Ends at the next header or at the end of the lines, so trailing blanks and comments belong to
// the section above.
size_t ProfileData::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && !m_lines[i].header) ++i;
    return i;
}

// Matches bare lines too, so RemoveKey can delete a line without '='. Find still reports no value
// for such a line.
size_t ProfileData::FindKey(size_t header, std::string_view key) const
{
    key = Trim(key);
    if (key.empty()) return std::string::npos;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (EqualsNoCase(m_lines[i].name, key)) return i;
    return std::string::npos;
}

std::optional<std::string> ProfileData::Find(std::string_view section, std::string_view key) const
{
    size_t header = FindSection(section);
    if (header == std::string::npos) return std::nullopt;
    size_t index = FindKey(header, key);
    if (index == std::string::npos || !m_lines[index].hasValue) return std::nullopt;
    return m_lines[index].value;
}

// With no such section, Set appends one, after a blank separator when the last line is not blank.
// An existing key is rebuilt from its stored name, which keeps that name's case and the line's
// break style but drops the blanks around '='.
void ProfileData::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    const bool crlf = UsesCrlf();
    size_t header = FindSection(section);
    if (header == std::string::npos) {
        if (!m_lines.empty() && !Trim(m_lines.back().text).empty()) m_lines.push_back(ParseLine("", crlf));
        m_lines.push_back(ParseLine("[" + std::string(section) + "]", crlf));
        m_lines.push_back(ParseLine(std::string(key) + "=" + std::string(value), crlf));
        m_finalNewline = true;
        return;
    }
    size_t index = FindKey(header, key);
    if (index != std::string::npos) {
        Line &line = m_lines[index];
        line = ParseLine(line.name + "=" + std::string(value), line.crlf);
        return;
    }
    // After the section's last non-blank line, so blank separators stay below it.
    size_t insert = SectionEnd(header);
    while (insert > header + 1 && Trim(m_lines[insert - 1].text).empty()) --insert;
    // An appended last line must end with a break, and the former last line then gets its break as
    // well.
    if (insert == m_lines.size()) m_finalNewline = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insert),
                   ParseLine(std::string(key) + "=" + std::string(value), crlf));
}

bool ProfileData::RemoveKey(std::string_view section, std::string_view key)
{
    size_t header = FindSection(section);
    if (header == std::string::npos) return false;
    size_t index = FindKey(header, key);
    if (index == std::string::npos) return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

// Erases the header through the line before the next header, including that section's comments and
// trailing blank lines. Only the first section with that name goes.
bool ProfileData::RemoveSection(std::string_view section)
{
    size_t header = FindSection(section);
    if (header == std::string::npos) return false;
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return true;
}

std::vector<std::string> ProfileData::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line &line : m_lines)
        if (line.header) names.push_back(line.name);
    return names;
}

// Skips bare lines and lines like "=x", which have an empty name.
std::vector<std::string> ProfileData::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    size_t header = FindSection(section);
    if (header == std::string::npos) return names;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].hasValue && !m_lines[i].name.empty()) names.push_back(m_lines[i].name);
    return names;
}

namespace {

// Reads, changes and writes a profile file under its folder's lock. The
// change returns false when nothing needs writing.
bool ChangeProfile(const std::string &file, unsigned newFileMode, bool createFile,
                   const std::function<bool(ProfileData &)> &change)
{
    // Without the folder lock nothing is read or written, and the call fails.
    ScopedFolderLock lock(FolderOf(file));
    if (!lock.Locked()) return false;
    std::string text;
    const FileRead read = ReadFileChecked(file, text);
    if (read == FileRead::Unreadable) return false;
    const bool exists = read == FileRead::Read;
    // Deleting from a missing file counts as done.
    if (!exists && !createFile) return true;
    ProfileData data = ProfileData::Parse(text);
    // A missing file with createFile set is still written, even when the change reports nothing to
    // write.
    if (!change(data) && exists) return true;
    unsigned mode = newFileMode;
    struct stat info {};
    // An existing file keeps its permission bits. newFileMode applies only to a new file, or when
    // stat fails.
    if (exists && stat(file.c_str(), &info) == 0) mode = info.st_mode & 07777;
    return WriteFileAtomically(file, data.Serialize(), mode);
}

} // namespace

// bufferSize acts like a C buffer with room for a terminating zero: with 4, "hello" comes back as
// "hel". Quotes are stripped from a stored value only. The default is cut at a zero byte and loses
// trailing spaces.
std::string ProfileData::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                   size_t bufferSize) const
{
    std::string result;
    const std::optional<std::string> value = Find(section, key);
    if (value) {
        result = StripQuotes(*value);
    } else {
        result = std::string(defaultValue.substr(0, defaultValue.find('\0')));
        while (!result.empty() && result.back() == ' ') result.pop_back();
    }
    if (bufferSize == 0) return std::string();
    if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
    return result;
}

int ProfileData::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    // At most 1023 characters are read. A missing or empty value gives the default.
    std::string value = GetString(section, key, "", 1024);
    if (value.empty()) return defaultValue;
    errno = 0;
    char *end = nullptr;
    // Only the leading digits count: "12abc" gives 12, and text with no number gives 0. Values
    // outside int are clamped to INT_MAX or INT_MIN.
    long long number = std::strtoll(value.c_str(), &end, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

std::string GetProfileString(const std::string &file, std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize)
{
    std::string text;
    // A missing or unreadable file reads as empty, so the default comes back.
    if (!ReadWholeFile(file, text)) text.clear();
    return ProfileData::Parse(text).GetString(section, key, defaultValue, bufferSize);
}

int GetProfileInt(const std::string &file, std::string_view section, std::string_view key, int defaultValue)
{
    std::string text;
    if (!ReadWholeFile(file, text)) text.clear();
    return ProfileData::Parse(text).GetInt(section, key, defaultValue);
}

namespace {

// A line break or a ']' in a name, or a line break in a value, would add
// lines of its own to the file.
bool WritableAsOneLine(std::string_view section, std::string_view key, std::string_view value)
{
    // Also rejects a blank section or key, and '=' in a key, which would split the key at the
    // wrong place when read back.
    return !(Trim(section).empty() || Trim(key).empty() || HasLineBreak(section) || HasLineBreak(key) ||
             HasLineBreak(value) || section.find(']') != std::string_view::npos ||
             key.find('=') != std::string_view::npos);
}

} // namespace

// Every pair is checked before anything is written, so one bad pair leaves the file as it was. The
// file is written even when nothing changed, and with fileMode whether it is new or not. A
// repeated key ends with the later value.
bool WriteProfileStrings(const std::string &file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>> &values, unsigned fileMode)
{
    for (const auto &[key, value] : values)
        if (!WritableAsOneLine(section, key, value)) return false;
    ScopedFolderLock lock(FolderOf(file));
    if (!lock.Locked()) return false;
    std::string text;
    if (ReadFileChecked(file, text) == FileRead::Unreadable) return false;
    ProfileData data = ProfileData::Parse(text);
    for (const auto &[key, value] : values)
        data.Set(section, key, value);
    return WriteFileAtomically(file, data.Serialize(), fileMode);
}

bool WriteProfileString(const std::string &file, std::string_view section, std::string_view key,
                        std::string_view value, unsigned newFileMode)
{
    if (!WritableAsOneLine(section, key, value)) return false;
    return ChangeProfile(file, newFileMode, true, [&](ProfileData &data) {
        std::optional<std::string> old = data.Find(section, key);
        // Find returns the trimmed stored value, so the write is skipped only when value has no
        // surrounding blanks. A padded value is written again so its text lands as given.
        if (old && *old == Trim(value) && Trim(value) == value) return false;
        data.Set(section, key, value);
        return true;
    });
}

bool DeleteProfileKey(const std::string &file, std::string_view section, std::string_view key)
{
    // The mode is unused here, since these deletes never create a file.
    return ChangeProfile(file, 0644, false, [&](ProfileData &data) { return data.RemoveKey(section, key); });
}

bool DeleteProfileSection(const std::string &file, std::string_view section)
{
    return ChangeProfile(file, 0644, false, [&](ProfileData &data) { return data.RemoveSection(section); });
}

std::vector<std::string> GetProfileSectionNames(const std::string &file)
{
    std::string text;
    // Duplicate section names are returned as often as they occur.
    if (!ReadWholeFile(file, text)) return {};
    return ProfileData::Parse(text).SectionNames();
}

std::vector<std::string> GetProfileKeyNames(const std::string &file, std::string_view section)
{
    std::string text;
    if (!ReadWholeFile(file, text)) return {};
    return ProfileData::Parse(text).KeyNames(section);
}

} // namespace platform
