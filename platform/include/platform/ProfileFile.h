// Profile (.ini) files with the Windows semantics of GetPrivateProfileString
// and its family: "[section]" headers and "key=value" lines; section and key
// names compared without regard to ASCII case (the first match wins),
// blanks around names and values ignored, a value enclosed in matching
// quotes returned without them, every other line (comments, blank lines,
// unknown text, a UTF-8 byte-order mark) kept as it was when the file is
// written. Writing creates the file on first use (not its folder) and
// replaces it atomically under a lock on its folder, keeping the file's
// permissions; a file that is there but cannot be read is never replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The parsed lines of one profile file.
class ProfileData {
public:
    static ProfileData Parse(std::string_view text);
    std::string Serialize() const;

    // The raw value (blanks trimmed, quotes kept), or nothing when the
    // section or key is missing or the key line has no '='.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // GetProfileString and GetProfileInt (below) on these lines.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          size_t bufferSize = 1024) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // Sets a key, appending it to its section or the section to the file.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    bool RemoveKey(std::string_view section, std::string_view key);
    bool RemoveSection(std::string_view section);
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    struct Line {
        std::string text;    // without its line end
        bool crlf = true;    // how the line ended
        bool header = false; // a "[section]" line
        std::string name;    // section name (header) or trimmed key name
        bool hasValue = false;
        std::string value; // trimmed value of a key line
    };
    // Index of the first header of the section, or npos.
    size_t FindSection(std::string_view section) const;
    // One past the last line of the section that starts at index.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(size_t header, std::string_view key) const;
    static Line ParseLine(std::string_view text, bool crlf);
    bool UsesCrlf() const;

    std::vector<Line> m_lines;
    bool m_finalNewline = true;
    bool m_byteOrderMark = false;
};

// GetPrivateProfileString: the value (quotes stripped) or the default, cut
// to bufferSize - 1 bytes as a buffer of that size would hold it.
std::string GetProfileString(const std::string &file, std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t bufferSize = 1024);
// GetPrivateProfileInt: the leading decimal number of the value, 0 for a
// value that does not start with one, the default when the key is missing
// or its value empty.
int GetProfileInt(const std::string &file, std::string_view section, std::string_view key, int defaultValue);
// WritePrivateProfileString with a value. newFileMode applies when the file
// is created. False when the file cannot be written.
bool WriteProfileString(const std::string &file, std::string_view section, std::string_view key,
                        std::string_view value, unsigned newFileMode = 0644);
// Several keys of one section written in one atomic replacement of the
// file (created when missing), which then has exactly the given mode, an
// existing wider one included. False, with nothing written, when a name or
// value could not be written as one line, or the file cannot be written.
bool WriteProfileStrings(const std::string &file, std::string_view section,
                         const std::vector<std::pair<std::string, std::string>> &values, unsigned fileMode);
// WritePrivateProfileString with a null value (key) or a null key (section).
bool DeleteProfileKey(const std::string &file, std::string_view section, std::string_view key);
bool DeleteProfileSection(const std::string &file, std::string_view section);
std::vector<std::string> GetProfileSectionNames(const std::string &file);
std::vector<std::string> GetProfileKeyNames(const std::string &file, std::string_view section);

} // namespace platform
