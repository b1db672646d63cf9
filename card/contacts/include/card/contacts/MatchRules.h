// Number matching: the user's rules from "PBMatchRules.txt" that bring
// numbers written with and without a prefix together, and the tail test
// for long numbers.
//
// A rule is a text in which 'x' stands for any one character: the part
// before the first 'x' is a prefix that either number may carry, the part
// from the first 'x' on (the body) must match what is left of both numbers,
// which must be the same. With the rule "+86xxxxxxxxxxx" the numbers
// 13912345678 and +8613912345678 match.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace carddash::contacts {

// Longest rule line taken at once.
constexpr size_t kMatchRuleLineMax = 511;

// The rules of a file's content, in file order: each line with 'X' turned
// into 'x' and leading blanks removed (trailing ones stay part of the
// rule); empty lines and lines beginning with '#' are skipped.
std::vector<std::string> ParseMatchRules(std::string_view content);

// Equal ignoring case, or equal after the rule's prefix is taken from the
// front of each (where it stands there) and fitting the rule's body.
bool MatchRule(std::string_view number, std::string_view contactNumber, std::string_view rule);

// The number is at least 10 characters long and its first occurrence in
// the contact number ends where the contact number ends.
bool IsTailMatch(std::string_view number, std::string_view contactNumber);

// The last 10 characters of a number (all of a shorter one).
std::string_view LastTen(std::string_view number);

class CPBMatchRules {
public:
    CPBMatchRules() = default;
    explicit CPBMatchRules(std::vector<std::string> rules) : m_rules(std::move(rules)) {}

    void LoadFromText(std::string_view content) { m_rules = ParseMatchRules(content); }
    // A missing file gives no rules (and false).
    bool LoadFile(const std::string &path);

    // Any rule matches, in file order; otherwise the number equals the
    // contact number's last 10 characters.
    bool MatchByRules(std::string_view number, std::string_view contactNumber) const;
    const std::vector<std::string> &Rules() const { return m_rules; }

private:
    std::vector<std::string> m_rules;
};

// The process's rules: read from the program folder at the first use and
// kept until the process ends.
const CPBMatchRules &MatchRules();

} // namespace carddash::contacts
