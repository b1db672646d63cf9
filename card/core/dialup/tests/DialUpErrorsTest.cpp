// The dial-up errors' texts: every error a dial can report has its text in
// both shipped tables (the English one in the system's wording), and a
// dial's error is told in the reader's language.
#include "card/DialUpErrors.h"
#include "card/TextTable.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/Ras.h"

#include <gtest/gtest.h>

#include <set>

using namespace carddash;

namespace {

CTextTable Shipped(const char *relative)
{
    CTextTable table;
    EXPECT_TRUE(table.LoadFile(platform::Paths::Resolve(platform::Paths::ProgramFolder(), relative))) << relative;
    return table;
}

// The answers of the dial-up calls themselves (a handle gone, a name taken
// or not valid, a call under way, a buffer too small), never a dial's error.
const std::set<uint32_t> kCallResults = {platform::kRasErrorInvalidHandle, platform::kRasErrorInvalidName,
                                         platform::kRasErrorAlreadyExists, platform::kRasPending, 603};

TEST(DialUpErrors, EveryErrorADialCanReportHasItsTextInBothTables)
{
    const CTextTable chinese = Shipped("../Localize/resource/resource.txt");
    const CTextTable english = Shipped("../Localize/en/resource.txt");
    std::set<int> numbers;
    int errors = 0;
    for (uint32_t error = 1; error < 30000; ++error) {
        const std::string system = platform::RasErrorText(error);
        const int number = DialUpErrorTextNumber(error);
        if (system.empty() || kCallResults.count(error)) {
            EXPECT_EQ(number, 0) << error;
            continue;
        }
        ++errors;
        ASSERT_NE(number, 0) << error << " has no text of the table: " << system;
        EXPECT_TRUE(numbers.insert(number).second) << error << " shares text " << number;
        EXPECT_GE(number, 680) << error;
        EXPECT_LE(number, 717) << error;
        EXPECT_EQ(english.GetText(number), system) << error << " (text " << number << ")";
        ASSERT_TRUE(chinese.Has(number)) << number;
        EXPECT_NE(chinese.GetText(number), system) << error << " is not translated";
    }
    EXPECT_EQ(errors, 38);
}

TEST(DialUpErrors, ADialsErrorIsToldInTheReadersLanguage)
{
    const CTextTable chinese = Shipped("../Localize/resource/resource.txt");
    TextTable() = chinese;
    // "线路忙。" (the line is busy) in code page 936.
    EXPECT_EQ(platform::Utf16ToUtf8(platform::AnsiToWide(DialUpErrorText(platform::kRasErrorLineBusy), 936)),
              "\xe7\xba\xbf\xe8\xb7\xaf\xe5\xbf\x99\xe3\x80\x82");
    EXPECT_EQ(DialUpErrorText(platform::kRasErrorNoKernelPpp), chinese.GetText(712));
    EXPECT_EQ(DialUpErrorText(0), "");
    EXPECT_EQ(DialUpErrorText(12345), "");
    // A table of an older translation without the dial-up errors: the system's text.
    TextTable().LoadFromText("561;;;Title\n");
    EXPECT_EQ(DialUpErrorText(platform::kRasErrorLineBusy), platform::RasErrorText(platform::kRasErrorLineBusy));
    TextTable().LoadFromText("");
}

} // namespace
