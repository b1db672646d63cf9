// The shipped text files, read where the programs read them (build/Localize
// beside build/tests and build/bin): the code page 936 "resource.txt" holds
// every number the suite uses, the English translation the same numbers.
#include "carddash/BuiltInTexts.h"
#include "carddash/TextTable.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <set>

using namespace carddash;

namespace {

// The numbers of the built-in table: 382 of them.
std::set<int> BuiltInNumbers()
{
    std::set<int> numbers;
    // The ranges add up to 382. The gaps, such as 207, 364, 380 and 382, are numbers the built-in
    // table lacks.
    const int ranges[][2] = {{101, 206}, {208, 363}, {365, 379}, {381, 381}, {383, 386}, {400, 420}, {431, 434},
                             {440, 451}, {458, 459}, {500, 502}, {550, 561}, {569, 594}, {599, 618}};
    for (const auto &range : ranges)
        for (int n = range[0]; n <= range[1]; ++n) numbers.insert(n);
    return numbers;
}

// Numbers the programs use that only the file holds.
const int kFileOnlyNumbers[] = {568, 640, 641, 642};

// Collects each '%' with the character after it, in order, so a text with two integer conversions
// gives "%d%d". The search resumes two places past each '%', so "%%" counts once, and a '%' in the
// last position is dropped.
std::string Conversions(const std::string &text)
{
    std::string found;
    for (size_t pos = text.find('%'); pos != std::string::npos && pos + 1 < text.size();
         pos = text.find('%', pos + 2))
        found += text.substr(pos, 2);
    return found;
}

CTextTable LoadShipped(const char *relative)
{
    CTextTable table;
    // EXPECT rather than ASSERT, so a file that fails to load fails the test but still returns the
    // table as loaded, and the checks that follow report one by one.
    EXPECT_TRUE(table.LoadFile(platform::Paths::Resolve(platform::Paths::ProgramFolder(), relative)))
        << relative;
    return table;
}

} // namespace

TEST(BuiltInTexts, TableHoldsThe382Numbers)
{
    size_t count = 0;
    // The table comes back as a pointer, with the count filled in through the reference.
    const TBuiltInText *table = BuiltInTextTable(count);
    std::set<int> numbers;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NE(std::string(table[i].text), "") << table[i].number;
        if (i > 0) {
            // Strictly rising numbers also rule out duplicates, so the set holds one entry per
            // row.
            EXPECT_LT(table[i - 1].number, table[i].number);
        }
        numbers.insert(table[i].number);
    }
    EXPECT_EQ(numbers.size(), 382u);
    EXPECT_EQ(numbers, BuiltInNumbers());
    EXPECT_EQ(BuiltInText(561), "Orlinq USB Modem Dialer");
    EXPECT_EQ(BuiltInText(119), "<\xce\xb4\xd6\xaa>"); // "<未知>" in code page 936
    // 568 is one of the numbers that only the file holds, so the built-in table must give an empty
    // text for it, just as for the gap at 207.
    EXPECT_EQ(BuiltInText(568), "");
    EXPECT_EQ(BuiltInText(207), "");
}

TEST(ShippedTexts, ResourceFileHoldsEveryNumberInCodePage936)
{
    CTextTable shipped = LoadShipped("../Localize/resource/resource.txt");
    for (int number : BuiltInNumbers()) {
        ASSERT_TRUE(shipped.Has(number)) << number;
        const std::string text = shipped.GetText(number);
        // Valid code page 936: converting there and back changes nothing.
        EXPECT_EQ(platform::WideToAnsi(platform::AnsiToWide(text, 936), 936), text) << number;
        std::string builtIn = BuiltInText(number);
        // Only a trailing CR LF is turned into LF before the comparison; line breaks inside the
        // text must already match.
        if (builtIn.size() >= 2 && builtIn.compare(builtIn.size() - 2, 2, "\r\n") == 0)
            builtIn.replace(builtIn.size() - 2, 2, "\n");
        if (number == 208) { // the file may give the sent and unsent counts
            EXPECT_EQ(Conversions(text), "%d%d");
        } else {
            EXPECT_EQ(text, builtIn) << number;
        }
    }
    for (int number : kFileOnlyNumbers) EXPECT_TRUE(shipped.Has(number)) << number;
    // The file must hold 382 plus the 4 file-only numbers, 386 in all, so it holds no numbers
    // besides these.
    EXPECT_EQ(shipped.Texts().size(), BuiltInNumbers().size() + std::size(kFileOnlyNumbers));
    EXPECT_EQ(shipped.GetText(235),
              "Velmar High Speed Data Card\xbc\xec\xb2\xe2\xb2\xbb\xb5\xbd"
              "PCMCIA\xc4\xa3\xbf\xe9\n\xc7\xeb\xd6\xd8\xd0\xc2\xb2\xe5\xc8\xeb\xd2\xbb\xb4\xce");
}

TEST(ShippedTexts, EnglishTranslationHasTheSameNumbersAndPlaceholders)
{
    CTextTable chinese = LoadShipped("../Localize/resource/resource.txt");
    CTextTable english = LoadShipped("../Localize/en/resource.txt");
    // Equal sizes, plus every Chinese number being found in English, mean the two files hold the
    // same set of numbers.
    ASSERT_EQ(english.Texts().size(), chinese.Texts().size());
    for (const auto &[number, text] : chinese.Texts()) {
        ASSERT_TRUE(english.Has(number)) << number;
        const std::string translated = english.GetText(number);
        // Conversions compares in order, so a translation may not swap, add or drop placeholders.
        EXPECT_EQ(Conversions(translated), Conversions(text)) << number;
        // Every byte must be below 0x80: the English file is plain ASCII.
        for (unsigned char c : translated) EXPECT_LT(c, 0x80) << number;
    }
    EXPECT_EQ(english.GetText(561), "Orlinq USB Modem Dialer");
}
