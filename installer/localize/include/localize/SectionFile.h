// CSectionFile: the installer's text and settings file read into sections of
// keys and values. The file is UTF-16 little-endian when it begins with the
// byte-order mark FF FE, otherwise single-byte text in the ANSI code page.
//
// Line kinds (a line ends at a line feed; a carriage return before it goes):
//   empty, or "#" in the very first position      ignored
//   "[name]" (first "]" two or more after "[")    starts section "name"
//   "key = value" ("=" not first)                 a key of the current section
//   anything else                                 ends the reading
// Section names and keys are kept in lower case; values keep their case.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace localize {

using Keys = std::map<std::u16string, std::u16string>;
using Sections = std::map<std::u16string, Keys>;

// The pure steps of the reader, exposed for tests.
std::u16string DecodeFileText(std::string_view bytes, int ansiCodePage);
Sections ParseSections(std::u16string_view text);
std::u16string TrimSpace(std::u16string_view text);
std::u16string ToLower(std::u16string_view text);

class CSectionFile {
public:
    CSectionFile() = default;
    // Reads the file; one that cannot be opened gives no sections.
    explicit CSectionFile(const std::string &path);
    static CSectionFile FromBytes(std::string_view bytes, int ansiCodePage);

    const Sections &AllSections() const { return m_sections; }
    // Section names are compared without regard to case.
    size_t KeyCount(std::u16string_view section) const;
    // The key and value at an index of a section (in key order); false when out of range.
    bool KeyAt(std::u16string_view section, size_t index, std::u16string &key, std::u16string &value) const;
    // The value of a key, empty when the section or the key is missing.
    std::u16string Value(std::u16string_view section, std::u16string_view key) const;

private:
    const Keys *Find(std::u16string_view section) const;
    Sections m_sections;
};

} // namespace localize
