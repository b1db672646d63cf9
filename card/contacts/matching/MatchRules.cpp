/*
 * Reads phone-number match rules from a text file and compares numbers with them. ParseMatchRules
 * turns the file text into rules: it lowercases X, trims leading blanks and drops blank and '#'
 * lines. CPBMatchRules::LoadFile reads a file and passes its text to LoadFromText, and
 * MatchRules() does this once for the rules file in the program folder. MatchByRules tries each
 * rule through MatchRule and then falls back to the contact number's last ten characters, while
 * IsTailMatch is a separate suffix test.
 */
#include "card/contacts/MatchRules.h"

#include "card/contacts/ContactNames.h"
#include "card/contacts/TextLines.h"
#include "platform/AsciiCase.h"
#include "platform/FileUtil.h"
#include "platform/Paths.h"

#include <algorithm>

namespace carddash::contacts {
namespace {

std::string_view WithoutPrefix(std::string_view number, std::string_view prefix)
{
    // The prefix comes off only when it stands at the front, so "+86139…" with "+86" gives "139…",
    // while "0+86139…" comes back whole.
    return number.substr(0, prefix.size()) == prefix ? number.substr(prefix.size()) : number;
}

} // namespace

std::vector<std::string> ParseMatchRules(std::string_view content)
{
    std::vector<std::string> rules;
    CTextLineReader in(content);
    std::string line;
    // A line longer than the limit comes back in pieces, and each piece becomes its own rule.
    while (in.ReadLine(line, kMatchRuleLineMax)) {
        std::replace(line.begin(), line.end(), 'X', 'x');
        // Only leading blanks go, so trailing blanks stay in the rule's body and must then match
        // character by character.
        std::string rule = TrimLeft(line);
        if (rule.empty() || rule[0] == '#') continue;
        rules.push_back(std::move(rule));
    }
    return rules;
}

bool MatchRule(std::string_view number, std::string_view contactNumber, std::string_view rule)
{
    // Numbers equal apart from ASCII case match under any rule, even one without an x.
    if (platform::EqualsNoCase(number, contactNumber)) return true;
    size_t firstX = rule.find('x');
    if (firstX == std::string_view::npos) return false;
    // Everything before the first x is the prefix, and the rest, fixed characters included, is the
    // body: "0xx9xx" gives "0" and "xx9xx".
    std::string_view prefix = rule.substr(0, firstX), body = rule.substr(firstX);
    std::string_view a = WithoutPrefix(number, prefix), b = WithoutPrefix(contactNumber, prefix);
    if (a.size() != b.size() || a.size() != body.size()) return false;
    // Example: "12934" and "012934" under "0xx9xx" both become "12934", five characters like the
    // body, and the body's '9' equals the third character, so they match.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] || (body[i] != 'x' && body[i] != a[i])) return false;
    return true;
}

bool IsTailMatch(std::string_view number, std::string_view contactNumber)
{
    if (number.size() < 10 || number.size() > contactNumber.size()) return false;
    // find returns the first occurrence, so "1212121212" is no tail of "121212121212": it first
    // occurs at 0, not at the end.
    return contactNumber.find(number) == contactNumber.size() - number.size();
}

std::string_view LastTen(std::string_view number)
{
    return number.size() > 10 ? number.substr(number.size() - 10) : number;
}

bool CPBMatchRules::LoadFile(const std::string &path)
{
    std::string content;
    if (!platform::ReadWholeFile(path, content)) {
        m_rules.clear();
        return false;
    }
    LoadFromText(content);
    return true;
}

bool CPBMatchRules::MatchByRules(std::string_view number, std::string_view contactNumber) const
{
    for (const std::string &rule : m_rules)
        if (MatchRule(number, contactNumber, rule)) return true;
    // This check also runs when there are no rules, so a number longer than ten characters never
    // matches here.
    return number == LastTen(contactNumber);
}

const CPBMatchRules &MatchRules()
{
    // The static is initialised on the first call only, so later changes to the file go unseen,
    // and a failed read leaves an empty rule set.
    static const CPBMatchRules rules = [] {
        CPBMatchRules loaded;
        loaded.LoadFile(platform::Paths::ProgramFolder() + kMatchRulesFileName);
        return loaded;
    }();
    return rules;
}

} // namespace carddash::contacts
