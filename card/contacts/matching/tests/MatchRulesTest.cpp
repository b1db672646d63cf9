// The match rules file and the three number comparisons.
#include "card/contacts/MatchRules.h"

#include <gtest/gtest.h>

using namespace carddash::contacts;

namespace {

TEST(MatchRules, FileLinesBecomeRules)
{
    // Each case pairs file text with the rules it must yield, and the label names a failing case
    // in the output.
    struct Case {
        const char *label;
        std::string file;
        std::vector<std::string> rules;
    } cases[] = {
        {"X turns into x", "86XXXX\r\n+86xXxxxxxxxxx\r\n", {"86xxxx", "+86xxxxxxxxxxx"}},
        {"comments and blank lines are skipped",
         "# rules\r\n   # indented comment\r\n\r\n \t \r\n0xxxxxxxxxx\r\n",
         {"0xxxxxxxxxx"}},
        {"leading blanks go, trailing ones stay", "  12xx  \n", {"12xx  "}},
        {"last line without a line end", "1x\n2x", {"1x", "2x"}},
        {"a line over 511 bytes comes in pieces",
         std::string(600, 'x') + "\n",
         {std::string(511, 'x'), std::string(89, 'x')}},
        {"empty file", "", {}},
    };
    // The \r\n cases show that line ends do not stay in the rules.
    for (const Case &c : cases)
        EXPECT_EQ(ParseMatchRules(c.file), c.rules) << c.label;
}

TEST(MatchRules, MatchRuleTakesThePrefixFromTheFrontAndComparesTheRest)
{
    // n has eleven characters, as many as the x's in the "+86xxxxxxxxxxx" body.
    const std::string n = "13912345678";
    struct Case {
        const char *label;
        std::string number, contact, rule;
        bool expected;
    } cases[] = {
        {"prefix on the contact's number", n, "+86" + n, "+86xxxxxxxxxxx", true},
        {"prefix on the number looked up", "+86" + n, n, "+86xxxxxxxxxxx", true},
        {"prefix on both", "+86" + n, "+86" + n, "+86xxxxxxxxxxx", true},
        {"remainders differ", n, "+8613912345679", "+86xxxxxxxxxxx", false},
        {"remainder longer than the body", n + "0", "+86" + n + "0", "+86xxxxxxxxxxx", false},
        {"prefix not at the front", "0+86" + n, n, "+86xxxxxxxxxxx", false},
        {"fixed body characters must match", "12934", "012934", "0xx9xx", true},
        {"fixed body characters differ", "12834", "012834", "0xx9xx", false},
        {"equal ignoring case", "abc", "ABC", "1x", true},
        {"a rule without x", n, "+86" + n, "+86", false},
        {"equal without x still matches", "123", "123", "+86", true},
        {"a rule beginning with x has no prefix", "129", "0129", "xxx", false},
    };
    // In the last case the empty prefix strips nothing, and "129" and "0129" differ in length, so
    // they fail.
    for (const Case &c : cases)
        EXPECT_EQ(MatchRule(c.number, c.contact, c.rule), c.expected) << c.label;
}

// The "twice" case fails because IsTailMatch checks only the first occurrence of the number.
TEST(MatchRules, TailTest)
{
    const std::string n = "13912345678";
    struct Case {
        const char *label;
        std::string number, contact;
        bool expected;
    } cases[] = {
        {"+86 before the number", n, "+86" + n, true},
        {"02 before the number", n, "02" + n, true},
        {"equal numbers", n, n, true},
        {"a 9-digit number at the end", "123456789", "0123456789", false},
        {"10 digits at the end", "0123456789", "+860123456789", true},
        {"the number twice in the contact's", "1212121212", "121212121212", false},
        {"longer than the contact's number", n, "12345678", false},
        {"in the middle only", n, n + "0", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsTailMatch(c.number, c.contact), c.expected) << c.label;
}

TEST(MatchRules, WithoutAMatchingRuleTheLastTenCharactersDecide)
{
    // With no rules, only the last-ten comparison remains.
    CPBMatchRules none;
    EXPECT_TRUE(none.MatchByRules("2345678901", "+8612345678901"));
    EXPECT_FALSE(none.MatchByRules("12345678901", "+8612345678901")); // 11 characters are never the last 10
    EXPECT_TRUE(none.MatchByRules("12345", "12345"));                 // a short number: all of it
    EXPECT_FALSE(none.MatchByRules("ABC", "abc"));                    // case counts without rules
    CPBMatchRules rules({"0xxxxxxxxxx", "+86xxxxxxxxxxx"});
    // "0xxxxxxxxxx" fails because the number lacks "0" and is eleven characters against a
    // ten-character body. The second rule strips "+86" from the contact's number, leaving eleven
    // characters equal to the number and the body.
    EXPECT_TRUE(rules.MatchByRules("13912345678", "+8613912345678")); // the second rule
    EXPECT_TRUE(rules.MatchByRules("ABC", "abc"));
    // No "+86" is stripped, so the lengths differ, and the last ten, "3912345678", are not the
    // number.
    EXPECT_FALSE(rules.MatchByRules("13912345678", "8613912345678"));
}

} // namespace
