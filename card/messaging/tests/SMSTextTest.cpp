// Message texts before sending: the class and limit of a text, splitting
// into segments, and the count formats of the texts.
#include "card/AnsiText.h"
#include "card/SMSWorkflows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace carddash;

namespace {

// n double-byte characters of code page 936 ("你").
std::string Chinese(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i)
        text += "\xC4\xE3";
    return text;
}

std::vector<int> SegmentLengths(const std::string &text)
{
    std::vector<int> lengths;
    for (const std::string &s : SplitMessage(text, MessageLimit(TextClass(text))))
        lengths.push_back(CharCount(s));
    return lengths;
}

TEST(SMSText, ClassesLimitsAndSegments)
{
    struct Case {
        const char *name;
        std::string text;
        int limit;
        std::vector<int> segments;
    };
    const std::vector<Case> cases = {
        {"empty text: one empty segment", "", 160, {0}},
        {"70 double-byte characters fit one message", Chinese(70), 70, {70}},
        {"71 double-byte characters need two", Chinese(71), 70, {70, 1}},
        {"150 double-byte characters", Chinese(150), 70, {70, 70, 10}},
        {"exactly twice the limit", Chinese(140), 70, {70, 70}},
        {"one double-byte character among ASCII", "abc" + Chinese(1) + std::string(100, 'x'), 70, {70, 34}},
        {"one byte above 127 that starts no double-byte character: 140",
         std::string(139, 'e') + "\x80" + "ee",
         140,
         {140, 2}},
        {"7-bit: 160", std::string(161, 'a'), 160, {160, 1}},
        {"7-bit at the limit", std::string(160, 'a'), 160, {160}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(MessageLimit(TextClass(c.text)), c.limit) << c.name;
        EXPECT_EQ(SegmentLengths(c.text), c.segments) << c.name;
    }
}

TEST(SMSText, SegmentsNeverSplitADoubleByteCharacterAndJoinToTheText)
{
    std::string text = "a" + Chinese(69) + Chinese(5);
    std::vector<std::string> segments = SplitMessage(text, 70);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], "a" + Chinese(69));
    EXPECT_EQ(segments[0] + segments[1], text);
}

TEST(SMSText, PrioritiesAndCountFormats)
{
    EXPECT_EQ(PriorityOfSelection(0), 0);
    EXPECT_EQ(PriorityOfSelection(1), 2);
    EXPECT_EQ(PriorityOfSelection(2), 3);
    EXPECT_EQ(FormatCounts("sent %d, not sent %d", {4, 2}), "sent 4, not sent 2");
    // The built-in text has no placeholders; other conversions are left alone.
    EXPECT_EQ(FormatCounts("not all were sent", {4, 2}), "not all were sent");
    EXPECT_EQ(FormatCounts("%s 100%% %d %d %d", {1, 2}), "%s 100% 1 2 %d");
    // Texts and counts in order; a name holding "%d" stays as it is.
    EXPECT_EQ(FormatText("Sending to %s (%d of %d)", {"50%d off", "2", "3"}), "Sending to 50%d off (2 of 3)");
    EXPECT_EQ(FormatText("%s%%%s", {"a"}), "a%%s");
}

} // namespace
