// Reading the installer's text and settings file: decoding, line kinds and
// the sections they build.
#include "localize/SectionFile.h"

#include "platform/CodePage.h"

#include <fstream>
#include <iterator>

namespace localize {
namespace {

bool IsSpace(char16_t c)
{
    // Trimming treats CR, LF, VT and FF as white space too, so a stray CR at a line's end never
    // reaches a key or value.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

std::u16string_view TrimLeft(std::u16string_view text)
{
    size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    return text.substr(start);
}

// Handles one line; false when the line ends the reading.
bool ReadLine(std::u16string_view line, Sections &sections, Keys *&current)
{
    // "#" counts only in the very first position and is checked before trimming, so " #x=1"
    // becomes a key. An empty line here also covers a CR LF line whose CR the caller removed.
    if (line.empty() || line.front() == u'#') return true;

    std::u16string_view body = TrimLeft(line);
    // Both brackets are searched anywhere in the line. "A=[Other]" therefore opens section
    // "other", and text after "]" is ignored.
    size_t open = body.find(u'[');
    size_t close = body.find(u']');
    // At least one character must stand between the brackets. "[]" and "]x[" fail this test and,
    // having no "=", end the reading below.
    if (open != std::u16string_view::npos && close != std::u16string_view::npos && close >= open + 2) {
        std::u16string name = ToLower(TrimSpace(body.substr(open + 1, close - open - 1)));
        // A name that trims to nothing, as in "[  ]", keeps the current section, and the reading
        // goes on.
        if (!name.empty()) {
            // A later section of the same name replaces the earlier one.
            current = &sections[name];
            // Clearing makes a later header of the same name, in any case, replace the earlier
            // section's keys.
            current->clear();
        }
        return true;
    }

    size_t equals = body.find(u'=');
    // A line of only blanks is not empty, so it gets past the first check. It trims to an empty
    // body with no "=" and ends the reading here.
    if (equals == std::u16string_view::npos || equals == 0) return false;
    std::u16string key = ToLower(TrimSpace(body.substr(0, equals)));
    std::u16string value = TrimSpace(body.substr(equals + 1));
    // Keys before the first header, empty keys and empty values are dropped without ending the
    // reading. A repeated key overwrites the earlier value, whatever its case.
    if (current != nullptr && !key.empty() && !value.empty()) (*current)[key] = std::move(value);
    return true;
}

} // namespace

std::u16string TrimSpace(std::u16string_view text)
{
    text = TrimLeft(text);
    size_t end = text.size();
    while (end > 0 && IsSpace(text[end - 1]))
        --end;
    return std::u16string(text.substr(0, end));
}

// Only the Latin letters are folded: the file's names are ASCII words.
std::u16string ToLower(std::u16string_view text)
{
    // Only A to Z are changed; every other code unit is copied as it is.
    std::u16string lower(text);
    for (char16_t &c : lower)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return lower;
}

std::u16string DecodeFileText(std::string_view bytes, int ansiCodePage)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        // UTF-16 little-endian; an odd last byte is not a character.
        std::u16string text((bytes.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                            (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
        return text;
    }
    // Any other file, a lone FF byte included, goes through the ANSI conversion of the given code
    // page.
    return platform::AnsiToWide(bytes, ansiCodePage);
}

Sections ParseSections(std::u16string_view text)
{
    Sections sections;
    Keys *current = nullptr;
    size_t start = 0;
    // The last line is read even without a line feed. A CR is removed only from lines that a line
    // feed ended, and an unterminated last line's CR is removed later by trimming.
    while (start < text.size()) {
        size_t end = text.find(u'\n', start);
        size_t next = end == std::u16string_view::npos ? text.size() : end + 1;
        std::u16string_view line = text.substr(start, (end == std::u16string_view::npos ? text.size() : end) - start);
        if (end != std::u16string_view::npos && !line.empty() && line.back() == u'\r') line.remove_suffix(1);
        // The first line ReadLine rejects stops the whole file; sections already read are kept.
        if (!ReadLine(line, sections, current)) break;
        start = next;
    }
    return sections;
}

CSectionFile::CSectionFile(const std::string &path)
{
    // Binary mode hands the bytes over unchanged, so the byte-order mark and the UTF-16 pairs
    // arrive intact.
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Files on disk are decoded with the system's ANSI code page; FromBytes lets the caller choose
    // one.
    m_sections = ParseSections(DecodeFileText(bytes, platform::AnsiCodePage()));
}

CSectionFile CSectionFile::FromBytes(std::string_view bytes, int ansiCodePage)
{
    CSectionFile file;
    file.m_sections = ParseSections(DecodeFileText(bytes, ansiCodePage));
    return file;
}

const Keys *CSectionFile::Find(std::u16string_view section) const
{
    // Section names are stored lower case, so the name asked for is lower-cased before the search.
    auto it = m_sections.find(ToLower(section));
    return it == m_sections.end() ? nullptr : &it->second;
}

size_t CSectionFile::KeyCount(std::u16string_view section) const
{
    const Keys *keys = Find(section);
    return keys == nullptr ? 0 : keys->size();
}

bool CSectionFile::KeyAt(std::u16string_view section, size_t index, std::u16string &key, std::u16string &value) const
{
    const Keys *keys = Find(section);
    if (keys == nullptr || index >= keys->size()) return false;
    // Walks the map from its start, so the index follows key order, not file order. In
    // "[S]\nb=2\na=1\n", index 1 is b.
    auto it = std::next(keys->begin(), static_cast<std::ptrdiff_t>(index));
    key = it->first;
    value = it->second;
    return true;
}

std::u16string CSectionFile::Value(std::u16string_view section, std::u16string_view key) const
{
    const Keys *keys = Find(section);
    if (keys == nullptr) return {};
    auto it = keys->find(ToLower(key));
    return it == keys->end() ? std::u16string() : it->second;
}

} // namespace localize
