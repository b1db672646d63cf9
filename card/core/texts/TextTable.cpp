/*
 * Keeps the numbered texts the program shows, read from lines of the form "number;;;text" into a
 * map, with the built-in table as the fallback. TextTable() loads one shared table on first use,
 * choosing the English file only when the user's language is not Simplified Chinese and that file
 * exists. GetText and the message boxes read from this table. ExportBuiltInTexts writes the
 * built-in texts back out in the same line format.
 */
#include "card/TextTable.h"

#include "card/BuiltInTexts.h"
#include "card/CoreNames.h"
#include "platform/FileUtil.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

#include <climits>
#include <cstdlib>
#include <filesystem>

namespace carddash {
namespace {

// atoi: blanks, an optional sign and the digits that follow; 0 without digits.
int LeadingNumber(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capping at INT_MAX + 1 keeps long digit runs from overflowing and lets "-2147483648"
        // come out as INT_MIN, while "99999999999" clamps to INT_MAX.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

void ReplaceAll(std::string &text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement that contains the searched text
    // is not scanned again and the loop ends.
    for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
}

} // namespace

void CTextTable::LoadFromText(std::string_view content)
{
    m_texts.clear();
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        pos = end + 1;
        // Bytes past kMaxLineLength are dropped before the separator is looked for.
        if (line.size() > kMaxLineLength) line = line.substr(0, kMaxLineLength);
        line = line.substr(0, line.find('\0')); // C strings end at a zero byte

        size_t separator = line.find(";;;");
        // A line with nothing before ";;;" is skipped. The number is read as atoi would, so
        // "x;;;hi" files "hi" under 0, and a later line for the same number replaces an earlier
        // one.
        if (separator == std::string_view::npos || separator == 0) continue;
        std::string_view text = line.substr(separator + 3);
        // Cutting at '\r' lets CRLF files load like LF ones. An empty text leaves its number
        // undefined, and a written "\n" becomes a line break.
        text = text.substr(0, text.find('\r'));
        if (text.empty()) continue;
        std::string value(text);
        ReplaceAll(value, "\\n", "\n");
        m_texts[LeadingNumber(line.substr(0, separator))] = std::move(value);
    }
}

bool CTextTable::LoadFile(const std::string &path)
{
    std::string content;
    if (!platform::ReadWholeFile(path, content)) {
        m_texts.clear();
        return false;
    }
    LoadFromText(content);
    return true;
}

std::string CTextTable::GetText(int number) const
{
    auto it = m_texts.find(number);
    if (it != m_texts.end()) return it->second;
    // An unknown number such as 42 yields "42: Message not defined" rather than an empty string.
    return std::to_string(number) + ": Message not defined";
}

void CTextTable::LoadBuiltInTexts()
{
    m_texts.clear();
    size_t count = 0;
    const TBuiltInText *texts = BuiltInTextTable(count);
    for (size_t i = 0; i < count; ++i)
        m_texts[texts[i].number] = BuiltInText(texts[i].number);
}

TextLanguage UserTextLanguage()
{
    return platform::UserDefaultUILanguage() == platform::kLangChineseSimplified ? TextLanguage::Chinese
                                                                                 : TextLanguage::English;
}

std::string LocalizedFilePath(const std::string &fileName)
{
    const std::string &folder = platform::Paths::ProgramFolder();
    if (UserTextLanguage() == TextLanguage::English) {
        const std::string english = platform::Paths::Resolve(folder, std::string(kEnglishTextFileFolder) + fileName);
        std::error_code error;
        if (std::filesystem::is_regular_file(english, error)) return english;
    }
    return platform::Paths::Resolve(folder, std::string(kTextFileFolder) + fileName);
}

std::string TextFilePath()
{
    return LocalizedFilePath(kTextFileName);
}

CTextTable &TextTable()
{
    // The local static is built once, on the first call, even when several threads call at the
    // same time.
    static CTextTable table = [] {
        CTextTable loaded;
        // Without a readable table the program still speaks: its own texts.
        if (!loaded.LoadFile(TextFilePath()) || loaded.Texts().empty()) loaded.LoadBuiltInTexts();
        return loaded;
    }();
    return table;
}

std::string GetText(int number)
{
    return TextTable().GetText(number);
}

int ShowMessage(int number, unsigned type)
{
    return ShowMessageText(GetText(number), type);
}

int ShowMessageText(const std::string &text, unsigned type)
{
    return platform::CurrentMessageBoxHost().ShowMessageBox(text, GetText(kTextAppTitle), type);
}

bool ExportBuiltInTexts()
{
    std::string content;
    for (int number = 0; number <= 999; ++number) {
        std::string text = BuiltInText(number);
        if (text.empty()) continue;
        // Carriage-return pairs are escaped first, so each becomes a single "\n" escape that
        // LoadFromText turns back into one line break.
        ReplaceAll(text, "\r\n", "\\n");
        ReplaceAll(text, "\n", "\\n");
        content += std::to_string(number) + ";;;" + text + "\r\n";
    }
    return platform::WriteFileAtomically(platform::Paths::ProgramFolder() + kTextTemplateFileName, content);
}

} // namespace carddash
