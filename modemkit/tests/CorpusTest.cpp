// Recorded exchanges of real phones and modems, fed byte by byte to the
// parser table as the receive thread would: every recording leaves the table
// routing normally, and the phonebook reads (the one answer of these devices
// that has our card's shape) give the fields a person reads in them. The
// recordings live beside the project (../shared/corpus), not in it: CMake
// builds these tests only when they are there (CI always has them).
#include "ATParserTable.h"
#include "PhonebookCommands.h"
#include "RoutingCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using namespace modemkit;
namespace fs = std::filesystem;

namespace {

std::string ReadRecording(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path CorpusFolder()
{
    return fs::path(SUITE_CORPUS_DIR);
}

} // namespace

TEST(Corpus, RealModemAnswersNeverBreakRouting)
{
    fs::path folder = CorpusFolder();
    int files = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        modemkit_test::FeedAndCheck(ReadRecording(entry.path()), entry.path().filename().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

// "+CPBR: index,"number",type,"name"": the phone's answer read with the
// card's phonebook parser. Names that do not start with the UCS-2 mark stay
// as the bytes sent; an empty quoted number stays empty.
TEST(Corpus, PhonebookReadsOfRealPhonesGiveTheirFields)
{
    fs::path folder = CorpusFolder();
    struct Case {
        const char *file;
        int index;
        const char *number;
        const char *name;
    } cases[] = {
        {"at-getmemory__samsung-p900.dump", 81, "#121#", "My Tempo"},
        {"at-getmemory__ucs2.dump", 6, "", "005300740061006E006C006500790020005000610075006C"},
        {"at-getmemory__nokia-2730.dump", 16, "", "005300740065007600650020002000560069006E0073006F006E"},
        {"at-getmemory__with-date-time.dump", 1, "+60122256476", ""},
        // An empty index field before the number: the number is still the first quoted text.
        {"at-getmemory__with-time.dump", 1, "+31234657899", "Mama GSM"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string bytes = ReadRecording(folder / c.file);
        ASSERT_FALSE(bytes.empty());
        // Our card ends every line with CR LF; these phones sent bare line
        // feeds, which the table does not take for the end of a keyed line.
        std::string lines;
        for (char ch : bytes) {
            if (ch == '\n' && (lines.empty() || lines.back() != '\r')) lines += '\r';
            lines += ch;
        }
        // The recording starts with the command echo; the card's answer follows it.
        CATParserTable table;
        auto read = CRef<CATCmdReadPB>::Adopt(new CATCmdReadPB(c.index));
        read->AttachParsers(table);
        for (char ch : lines) table.PutChar(ch);
        ASSERT_TRUE(read->IsComplete(0));
        EXPECT_EQ(read->Result(), MODULE_OK);
        EXPECT_EQ(read->index, c.index);
        EXPECT_EQ(read->number, c.number);
        EXPECT_EQ(read->name, c.name);
    }
}
