// Reading card.conf, for the set-up and the programs.
#include "platform/CardConf.h"

#include "platform/CardSetup.h"
#include "platform/FileUtil.h"

#include <cctype>
#include <sstream>

namespace platform::cardconf {
namespace {

// Strips spaces, tabs and carriage returns at both ends; a line of nothing but these becomes
// empty.
std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

} // namespace

// Splits on the first '=' only, so a value may contain '='. A repeated key keeps its last value.
// On a line without '=', parsing stops with false, and the map keeps the keys from the lines
// before it.
bool ParseLines(const std::string &text, std::map<std::string, std::string> &values, std::string &error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos) {
            error = "line " + std::to_string(number) + " is not KEY=VALUE: " + line;
            return false;
        }
        std::string value = Trim(line.substr(equals + 1));
        // One pair of surrounding double quotes is removed. A value that is a single quote
        // character stays as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        values[Trim(line.substr(0, equals))] = value;
    }
    return true;
}

// Allows up to 64 letters, digits, spaces, hyphens, underscores and dots, with no leading dot and
// no "..".
bool IsUsableEntryName(const std::string &name)
{
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_' && c != '.') return false;
    return name.find("..") == std::string::npos;
}

// A missing or unreadable file, a parse error, a missing key and an unusable name all give
// kDefaultEntryName.
std::string EntryName()
{
    std::string text, error;
    std::map<std::string, std::string> values;
    if (!ReadWholeFile(cardsetup::UnderRoot(cardsetup::Root(), kFile), text) || !ParseLines(text, values, error))
        return kDefaultEntryName;
    const auto entry = values.find(kEntryKey);
    if (entry == values.end() || !IsUsableEntryName(entry->second)) return kDefaultEntryName;
    return entry->second;
}

} // namespace platform::cardconf
