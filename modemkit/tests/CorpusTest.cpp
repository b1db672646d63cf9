// Recorded exchanges of real phones and modems, fed byte by byte to the
// parser table as the receive thread would: every recording leaves the table
// routing normally, and the phonebook reads (the one answer of these devices
// that has our card's shape) give the fields a person reads in them. The
// recordings live beside the project (shared/corpus), not in it; CI always
// has them, so a missing folder is a failure.
#include "ATParserTable.h"
#include "DeviceCommands.h"
#include "PhonebookCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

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
    for (fs::path dir = fs::current_path(); !dir.empty(); dir = dir.parent_path()) {
        fs::path candidate = dir / "shared" / "corpus" / "real-modem-answers";
        if (fs::is_directory(candidate)) return candidate;
        if (dir == dir.parent_path()) break;
    }
    fs::path beside = fs::path(__FILE__).parent_path() / "../../../shared/corpus/real-modem-answers";
    return fs::is_directory(beside) ? beside : fs::path();
}

// Feeds bytes with a fresh command of every device kind attached, then a
// final answer; the table must end up routing normally again.
void FeedAndCheck(const std::string &bytes, const std::string &name)
{
    CATParserTable table;
    auto signal = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    auto version = CRef<CATCmdQueryVersion>::Adopt(new CATCmdQueryVersion);
    auto clock = CRef<CATCmdQueryClock>::Adopt(new CATCmdQueryClock);
    version->AttachParsers(table);
    clock->AttachParsers(table);
    signal->AttachParsers(table);
    for (char c : bytes) {
        table.PutChar(c);
        ASSERT_LT(table.LineBuffer().Length(), CATLineBuffer::kSize) << name;
    }
    auto probe = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    probe->AttachParsers(table);
    // Whatever state the recording left, two line ends and a clean answer complete the probe.
    for (char c : std::string("\r\n\r\n+CSQ: 17,99\r\n\r\nOK\r\n")) table.PutChar(c);
    EXPECT_TRUE(probe->IsComplete(0)) << name;
    EXPECT_EQ(probe->signal, 17) << name;
}

} // namespace

TEST(Corpus, RealModemAnswersNeverBreakRouting)
{
    fs::path folder = CorpusFolder();
    ASSERT_FALSE(folder.empty()) << "no recorded modem answers in shared/corpus beside the project";
    int files = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        FeedAndCheck(ReadRecording(entry.path()), entry.path().filename().string());
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(Corpus, RandomBytesNeverBreakRouting)
{
    std::mt19937 random(12345);
    const std::string alphabet = "+:\",()\r\n OKERRORCSQ0123456789\xFF\x80";
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        size_t length = random() % 2000;
        for (size_t i = 0; i < length; ++i)
            bytes += random() % 4 ? alphabet[random() % alphabet.size()] : static_cast<char>(random());
        FeedAndCheck(bytes, "random round " + std::to_string(round));
    }
}

// "+CPBR: index,"number",type,"name"": the phone's answer read with the
// card's phonebook parser. Names that do not start with the UCS-2 mark stay
// as the bytes sent; an empty quoted number stays empty.
TEST(Corpus, PhonebookReadsOfRealPhonesGiveTheirFields)
{
    fs::path folder = CorpusFolder();
    ASSERT_FALSE(folder.empty()) << "no recorded modem answers in shared/corpus beside the project";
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
