// Line splitting, as a table of answer lines and the fields they give.
#include "ATTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using modemkit::CATTokenizer;

namespace {
struct SplitCase {
    const char *line;
    std::vector<std::string> fields;
};

const SplitCase kCases[] = {
    {"+CSQ: 20,99", {"+CSQ", "20", "99"}},
    {"+X: a,,b", {"+X", "a", "b"}},
    {"OK", {}},
    {"", {}},
    {"     ", {}},
    {"+X: \"unterminated", {"+X"}},
    {"+X: (0-4", {"+X"}},
    {"+CMGR: \"REC UNREAD\",\"13800138000\",,\"07/05/14,10:20:30\"",
     {"+CMGR", "REC UNREAD", "13800138000", "07/05/14,10:20:30"}},
    {"+ZDPB: (0-6)", {"+ZDPB", "0-6"}},
    {"S/W VER: KT640_V1.0.3,Jan 02 2007", {"S/W VER", "KT640_V1.0.3", "Jan 02 2007"}},
    {"  +CPIN : READY  ", {"+CPIN", "READY"}},
    {"+CPIN: ", {"+CPIN"}},
    {": 5", {"5"}},
    // An empty quoted text keeps its place; an empty unquoted field does not.
    {"+X: \"\",7", {"+X", "", "7"}},
    {"+X: ,\"\",", {"+X", ""}},
    {"+X: (),1", {"+X", "1"}},
    // The shapes of the card's own lines with an empty quoted text in them.
    {"+CLIP: \"\",128", {"+CLIP", "", "128"}},
    {"+CCWA: \"\",128", {"+CCWA", "", "128"}},
    {"+CMGR: \"REC UNREAD\",\"\",,\"07/05/14,10:20:30\",129,0,2,5",
     {"+CMGR", "REC UNREAD", "", "07/05/14,10:20:30", "129", "0", "2", "5"}},
    {"+CMGR: \"STO UNSENT\",\"\",,\"\",129,4,0,0", {"+CMGR", "STO UNSENT", "", "", "129", "4", "0", "0"}},
    {"+CPBR: 3,\"13800138000\",129,\"\"", {"+CPBR", "3", "13800138000", "129", ""}},
    {"+CMGL: 2,\"REC READ\",\"\",,\"07/05/14,10:20:30\"", {"+CMGL", "2", "REC READ", "", "07/05/14,10:20:30"}},
    {"+CDS: 6,17,\"\",129,\"07/05/14,10:20:30\",\"07/05/14,10:20:31\",32768",
     {"+CDS", "6", "17", "", "129", "07/05/14,10:20:30", "07/05/14,10:20:31", "32768"}},
    {"+X: \"a\"junk,b", {"+X", "a", "b"}},
    {"+X: a , b ,", {"+X", "a", "b"}},
    {"+CCLK: \"07/05/14,10:20:30\"", {"+CCLK", "07/05/14,10:20:30"}},
    {"+X: 1:2", {"+X", "1:2"}},
};
} // namespace

TEST(CATTokenizer, SplitsAnswerLines)
{
    for (const auto &c : kCases) {
        CATTokenizer t;
        t.Split(c.line, std::string(c.line).size());
        std::vector<std::string> got;
        for (size_t i = 0; i < t.Count(); ++i) got.push_back(t.Field(i));
        EXPECT_EQ(got, c.fields) << "line: " << c.line;
    }
}

TEST(CATTokenizer, FieldBeyondTheListIsEmpty)
{
    CATTokenizer t;
    t.Split("+CSQ: 20", 8);
    EXPECT_EQ(t.Field(1), "20");
    EXPECT_EQ(t.Field(2), "");
    EXPECT_EQ(t.Field(1000), "");
}

TEST(CATTokenizer, ResplittingForgetsTheOldFields)
{
    CATTokenizer t;
    t.Split("+A: 1,2,3", 9);
    t.Split("B", 1);
    EXPECT_EQ(t.Count(), 0u);
}

TEST(CATTokenizer, BinaryBytesNeverReadPastTheLength)
{
    // A line with embedded zero and 0xFF bytes; only `length` bytes are read.
    const char raw[] = {'+', 'X', ':', ' ', '"', '\xFF', '\0', 'a', ',', 'b'};
    CATTokenizer t;
    t.Split(raw, sizeof raw);
    EXPECT_EQ(t.Count(), 1u); // the quote never closes
    t.Split(raw, 4);
    EXPECT_EQ(t.Count(), 1u);
}
