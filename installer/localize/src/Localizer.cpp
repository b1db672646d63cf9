// The installer's text object: text tables, fonts, time formats and language
// built from the text and settings file.
#include "localize/Localizer.h"

#include "platform/CodePage.h"

#include <algorithm>

namespace localize {
namespace {

// A section becomes a text table when its name contains "text" anywhere, so both "text-setup" and
// "text" qualify. GetText also uses this as the table name when the section is empty.
constexpr char16_t kTextMarker[] = u"text";
constexpr char16_t kTablePrefix[] = u"text-";
constexpr char16_t kFontSection[] = u"font";
constexpr char16_t kTimeFormatSection[] = u"timeformat";
constexpr char16_t kLanguageSection[] = u"language";
constexpr char16_t kLanguageIdKey[] = u"id";
constexpr char16_t kCodePageKey[] = u"codepage";
// The brace prefix counts only when its "}" stands at this position or later.
constexpr size_t kMinBracePrefixEnd = 7;
// Every font built here, and the default font, gets this weight.
constexpr int32_t kNormalWeight = 400;
constexpr int32_t kDefaultPointSize = 9;

// Gives the value 0 to 15 of a hexadecimal digit in either case, and -1 for any other character;
// -1 makes ParseLanguageId stop reading.
int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads "{%d,%d,%d,%d}": numbers up to the first that is missing.
void ReadBracePrefix(std::u16string_view prefix, std::array<int32_t, 4> &numbers)
{
    // A number that is never reached keeps its earlier value, which is 0 for a fresh entry. For
    // "{1,2,30}" the loop reads 1, 2 and 30, then finds "}" where a "," must stand and returns, so
    // the fourth number stays 0.
    size_t pos = 1; // after "{"
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            if (pos >= prefix.size() || prefix[pos] != u',') return;
            ++pos;
        }
        while (pos < prefix.size() && (prefix[pos] == u' ' || prefix[pos] == u'\t'))
            ++pos;
        size_t start = pos;
        if (pos < prefix.size() && (prefix[pos] == u'-' || prefix[pos] == u'+')) ++pos;
        size_t digits = pos;
        while (pos < prefix.size() && prefix[pos] >= u'0' && prefix[pos] <= u'9')
            ++pos;
        // A sign with no digit after it, or any other character here, stops the reading. That is
        // why "{a,b,c,d}" leaves all four numbers at 0.
        if (pos == digits) return;
        numbers[i] = ParseDecimal(prefix.substr(start, pos - start));
    }
}

// A font needs a face name that fits the description.
std::unique_ptr<PaneFont> MakeFont(const TFontValue &value)
{
    // The face plus its terminating NUL must fit in PANE_FACESIZE characters. When it does not,
    // the result is null, and GetFont hands that null back for this name instead of the default
    // font.
    if (value.face.size() >= PANE_FACESIZE) return nullptr;
    auto font = std::make_unique<PaneFont>();
    std::copy(value.face.begin(), value.face.end(), font->faceName);
    font->faceName[value.face.size()] = u'\0';
    font->pointSize = value.pointSize;
    font->weight = kNormalWeight;
    font->italic = 0;
    return font;
}

} // namespace

// Skips spaces and tabs, takes one optional sign, then reads digits until the first non-digit.
// "-12x" gives -12, and "x12" gives 0 because no digit follows the blanks.
int32_t ParseDecimal(std::u16string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == u'-' || text[pos] == u'+')) negative = text[pos++] == u'-';
    int64_t value = 0;
    for (; pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos) {
        value = value * 10 + (text[pos] - u'0');
        // Once the value is capped it stays at INT32_MAX through any further digits, so
        // "99999999999" gives INT32_MAX. A negative overflow gives -INT32_MAX.
        if (value > INT32_MAX) value = INT32_MAX; // saturate rather than overflow
    }
    return static_cast<int32_t>(negative ? -value : value);
}

TTextEntry ParseTextEntry(std::u16string_view value)
{
    std::u16string text;
    text.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // Each two-character escape becomes the two characters CR LF, so the text keeps its
        // length. A brace prefix therefore ends at the same position before and after this step. A
        // lone trailing backslash is copied as it is.
        if (value[i] == u'\\' && i + 1 < value.size() && value[i + 1] == u'n') {
            text += u"\r\n";
            ++i;
        } else {
            text += value[i];
        }
    }
    TTextEntry entry;
    size_t close = text.find(u'}');
    // find gives the first "}" anywhere in the text. In "{1,2}Word" it stands at 4, so the whole
    // value stays text. In "{1,2,30}Word" it stands at 7, so the prefix is read and removed.
    if (!text.empty() && text.front() == u'{' && close != std::u16string::npos && close >= kMinBracePrefixEnd) {
        ReadBracePrefix(std::u16string_view(text).substr(0, close + 1), entry.numbers);
        entry.text = text.substr(close + 1);
    } else {
        entry.text = std::move(text);
    }
    return entry;
}

TFontValue ParseFontValue(std::u16string_view value)
{
    TFontValue font;
    // Only the first comma splits the value. "Arial,9,bold" gives the size ParseDecimal("9,bold"),
    // which is 9.
    size_t comma = value.find(u',');
    if (comma == std::u16string_view::npos) {
        font.pointSize = ParseDecimal(TrimSpace(value));
    } else {
        font.face = TrimSpace(value.substr(0, comma));
        font.pointSize = ParseDecimal(TrimSpace(value.substr(comma + 1)));
    }
    return font;
}

uint16_t ParseLanguageId(std::u16string_view value)
{
    std::u16string digits(value);
    // The padding comes before trimming, so spaces count toward the odd length. The loop reads hex
    // digits until the first other character, and the cast keeps the low 16 bits. "804" becomes
    // "0804", giving 0x0804. "12345" becomes "012345", giving 0x12345 and then 0x2345. "0x" reads
    // only the "0", giving 0.
    if (digits.size() % 2 != 0) digits.insert(digits.begin(), u'0');
    digits = TrimSpace(digits);
    uint32_t id = 0;
    size_t count = 0;
    for (char16_t c : digits) {
        int digit = HexDigit(c);
        if (digit < 0) break;
        id = (id << 4) | static_cast<uint32_t>(digit);
        ++count;
    }
    return count == 0 ? 0 : static_cast<uint16_t>(id);
}

PaneFont DefaultPaneFont()
{
    // Value-initialised, so the face name is empty and italic is 0.
    PaneFont font{};
    font.pointSize = kDefaultPointSize;
    font.weight = kNormalWeight;
    return font;
}

// The code page starts as the system's ANSI code page. LoadFrom replaces it only when the file
// gives a CodePage value, so a value from one load survives a later load that names none.
CLocalizer::CLocalizer() : m_defaultFont(DefaultPaneFont()), m_codePage(platform::AnsiCodePage()) {}

void CLocalizer::Load(const std::string &path)
{
    LoadFrom(CSectionFile(path));
}

void CLocalizer::LoadFrom(const CSectionFile &file)
{
    // The language ID is set again below on every load; the code page is not.
    m_textTables.clear();
    m_timeFormats.clear();
    m_fonts.clear();

    for (const auto &[name, keys] : file.AllSections()) {
        // Tables are appended in the order AllSections yields its sections. Keys already come
        // lower-cased from the reader, so the lower-cased look-ups in GetText can match them.
        if (name.find(kTextMarker) == std::u16string::npos) continue;
        TextTable table;
        for (const auto &[key, value] : keys)
            table[key] = ParseTextEntry(value);
        m_textTables.emplace_back(name, std::move(table));
    }

    const Sections &sections = file.AllSections();
    // Time formats are copied unchanged, and their names are already lower case.
    if (auto it = sections.find(kTimeFormatSection); it != sections.end()) m_timeFormats = it->second;
    if (auto it = sections.find(kFontSection); it != sections.end())
        for (const auto &[name, value] : it->second)
            m_fonts[name] = MakeFont(ParseFontValue(value));

    // A missing ID gives an empty value, which ParseLanguageId turns into 0.
    m_languageId = ParseLanguageId(file.Value(kLanguageSection, kLanguageIdKey));
    std::u16string codePage = file.Value(kLanguageSection, kCodePageKey);
    // An empty or missing CodePage keeps the current code page.
    if (!codePage.empty()) m_codePage = ParseDecimal(codePage);
}

std::u16string CLocalizer::GetText(std::u16string_view key, std::u16string_view section) const
{
    // The whole table name is lower-cased, so section "Setup" looks in "text-setup" and an empty
    // section looks in "text". Section names come from a map, so they are unique and at most one
    // table can match.
    std::u16string tableName = section.empty() ? std::u16string(kTextMarker) : kTablePrefix + std::u16string(section);
    tableName = ToLower(tableName);
    for (const auto &[name, table] : m_textTables) {
        if (name != tableName) continue;
        auto it = table.find(ToLower(key));
        return it == table.end() ? std::u16string(key) : it->second.text;
    }
    return std::u16string(key);
}

std::u16string CLocalizer::GetTimeFormat(std::u16string_view name) const
{
    auto it = m_timeFormats.find(ToLower(name));
    return it == m_timeFormats.end() ? std::u16string(kDefaultTimeFormat) : it->second;
}

HPANEFONT CLocalizer::GetFont(std::u16string_view name) const
{
    auto it = m_fonts.find(ToLower(name));
    // Every name not in the file gets the address of the same m_defaultFont. Loading never
    // replaces that member, so the pointer stays valid for the life of the object.
    return it == m_fonts.end() ? &m_defaultFont : it->second.get();
}

} // namespace localize
