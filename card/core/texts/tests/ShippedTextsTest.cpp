// The shipped text files, read where the programs read them (build/Localize
// beside build/tests and build/bin): the code page 936 "resource.txt" holds
// every number the suite uses, the English translation the same numbers.
#include "card/BuiltInTexts.h"
#include "card/TextTable.h"
#include "platform/CodePage.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

using namespace carddash;

namespace {

// The numbers of the built-in table: 382 of them.
std::set<int> BuiltInNumbers()
{
    std::set<int> numbers;
    const int ranges[][2] = {{101, 206}, {208, 363}, {365, 379}, {381, 381}, {383, 386}, {400, 420}, {431, 434},
                             {440, 451}, {458, 459}, {500, 502}, {550, 561}, {569, 594}, {599, 618}};
    for (const auto &range : ranges)
        for (int n = range[0]; n <= range[1]; ++n) numbers.insert(n);
    return numbers;
}

// Numbers the programs use that only the file holds.
const int kFileOnlyNumbers[] = {
    568, 640, 641, 642, 643, 644, 645, 646, 647, 648, 649, 650, 651, 652, 653, 654, 655, 656, 657,
    // sending messages
    660, 661, 662, 663, 664, 665,
    // the dial-up errors, the card that does not answer, the refused address
    680, 681, 682, 683, 684, 685, 686, 687, 688, 689, 690, 691, 692, 693, 694, 695, 696, 697, 698, 699, 700, 701, 702,
    703, 704, 705, 706, 707, 708, 709, 710, 711, 712, 713, 714, 715, 716, 717, 718, 719,
    // how to unlock the locked window
    720,
    // the command line's
    750, 751, 752, 753, 754, 755, 756, 757, 758, 759, 760, 761, 762, 763, 764, 765, 766, 767, 768, 769, 770, 771, 772,
    773, 774, 775, 776, 777, 778, 779, 780, 781, 782, 783, 784, 785, 786, 787, 788, 789, 790, 791, 792, 793, 794, 795,
    796, 797, 798, 799};

// Built-in texts whose shipped wording is proofread: English words in
// Chinese, the typo "3.1 Mbps Kbps", and the Chinese limit of a message
// (70 characters, not 75).
const std::set<int> kProofread = {236, 237, 243, 274, 368, 557, 558, 559, 560, 600,
                                  602, 604, 609, 611, 613, 614, 615, 616};

// Names, units and protocol words that stay Latin in the Chinese table.
// The commands and paths of the dial-up errors' advice are typed as they stand.
const char *const kLatinPhrases[] = {"Orlinq USB Modem Dialer",
                                     "Velmar High Speed Data Card",
                                     "(C) Velmar",
                                     "sudo apt install ppp",
                                     "sudo adduser",
                                     "sudo modprobe ppp_generic",
                                     "sudo /usr/lib/velmarit/bin/velmarit-setup install",
                                     "sudo systemctl stop ModemManager",
                                     "/dev/ppp",
                                     "/etc/ppp/peers",
                                     "/dev/velmarit-modem"};
const std::set<std::string> kLatinWords = {"CardDash", "CDMA", "CDMA_1X", "1X", "HSD", "PCMCIA", "UIM", "RUIM", "PIN",
                                           "PUK", "DNS", "IP", "Kbps", "Mbps", "KB", "CHAP", "PAP",
                                           // the card's identities, network and the scripts' output form
                                           "ESN", "MEID", "EV", "DO", "JSON",
                                           // the dial pauses a number may hold
                                           "P", "W", "T",
                                           // programs, a group, a user and a package of the system
                                           "pppd", "PPP", "udev", "ModemManager", "dip", "root", "velmarit"};

// The Latin words of a UTF-8 text, after the product names are taken out.
std::vector<std::string> LatinWords(std::string text)
{
    for (const char *phrase : kLatinPhrases)
        for (size_t at = text.find(phrase); at != std::string::npos; at = text.find(phrase))
            text.erase(at, std::string(phrase).size());
    // printf conversions and menu accelerators are not words.
    for (size_t at = 0; at + 1 < text.size();) {
        if ((text[at] == '%' || text[at] == '&') && std::isalpha(static_cast<unsigned char>(text[at + 1])))
            text.replace(at, 2, " ");
        else
            ++at;
    }
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        const bool part = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (part) {
            word += c;
        } else {
            // A word with a letter: digits alone are numbers, not English.
            if (word.find_first_not_of("0123456789") != std::string::npos) words.push_back(word);
            word.clear();
        }
    }
    return words;
}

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
    EXPECT_TRUE(table.LoadFile(platform::Paths::Resolve(platform::Paths::ProgramFolder(), relative)))
        << relative;
    return table;
}

} // namespace

TEST(BuiltInTexts, TableHoldsThe382Numbers)
{
    size_t count = 0;
    const TBuiltInText *table = BuiltInTextTable(count);
    std::set<int> numbers;
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NE(std::string(table[i].text), "") << table[i].number;
        if (i > 0) {
            EXPECT_LT(table[i - 1].number, table[i].number);
        }
        numbers.insert(table[i].number);
    }
    EXPECT_EQ(numbers.size(), 382u);
    EXPECT_EQ(numbers, BuiltInNumbers());
    EXPECT_EQ(BuiltInText(561), "Orlinq USB Modem Dialer");
    EXPECT_EQ(BuiltInText(119), "<\xce\xb4\xd6\xaa>"); // "<未知>" in code page 936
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
        if (builtIn.size() >= 2 && builtIn.compare(builtIn.size() - 2, 2, "\r\n") == 0)
            builtIn.replace(builtIn.size() - 2, 2, "\n");
        if (number == 208) { // the file may give the sent and unsent counts
            EXPECT_EQ(Conversions(text), "%d%d");
        } else if (kProofread.count(number)) {
            EXPECT_NE(text, builtIn) << number;
            EXPECT_EQ(Conversions(text), Conversions(builtIn)) << number;
        } else {
            EXPECT_EQ(text, builtIn) << number;
        }
    }
    for (int number : kFileOnlyNumbers) EXPECT_TRUE(shipped.Has(number)) << number;
    EXPECT_EQ(shipped.Texts().size(), BuiltInNumbers().size() + std::size(kFileOnlyNumbers));
    EXPECT_EQ(shipped.GetText(235),
              "Velmar High Speed Data Card\xbc\xec\xb2\xe2\xb2\xbb\xb5\xbd"
              "PCMCIA\xc4\xa3\xbf\xe9\n\xc7\xeb\xd6\xd8\xd0\xc2\xb2\xe5\xc8\xeb\xd2\xbb\xb4\xce");
}

TEST(ShippedTexts, TheChineseTableSpeaksChineseSaveForNames)
{
    CTextTable chinese = LoadShipped("../Localize/resource/resource.txt");
    for (const auto &[number, text] : chinese.Texts())
        for (const std::string &word : LatinWords(platform::Utf16ToUtf8(platform::AnsiToWide(text, 936))))
            EXPECT_TRUE(kLatinWords.count(word)) << number << ": " << word;
    EXPECT_EQ(platform::Utf16ToUtf8(platform::AnsiToWide(chinese.GetText(614), 936)), "\xe9\x80\x9f\xe5\xba\xa6: 3.1 Mbps"); // "速度: 3.1 Mbps"
    EXPECT_EQ(LatinWords("CDMA_1X Connected"), (std::vector<std::string>{"CDMA_1X", "Connected"}));
}

TEST(ShippedTexts, EnglishTranslationHasTheSameNumbersAndPlaceholders)
{
    CTextTable chinese = LoadShipped("../Localize/resource/resource.txt");
    CTextTable english = LoadShipped("../Localize/en/resource.txt");
    ASSERT_EQ(english.Texts().size(), chinese.Texts().size());
    for (const auto &[number, text] : chinese.Texts()) {
        ASSERT_TRUE(english.Has(number)) << number;
        const std::string translated = english.GetText(number);
        EXPECT_EQ(Conversions(translated), Conversions(text)) << number;
        for (unsigned char c : translated) EXPECT_LT(c, 0x80) << number;
    }
    EXPECT_EQ(english.GetText(561), "Orlinq USB Modem Dialer");
}
