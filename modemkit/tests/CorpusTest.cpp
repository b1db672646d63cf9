// Robustness: recorded exchanges of real phones and modems, fed byte by byte
// to the parser table as the receive thread would. The recordings live beside
// the project (shared/corpus), not in it; the test is skipped without them.
#include "ATParserTable.h"
#include "DeviceCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

using namespace modemkit;
namespace fs = std::filesystem;

namespace {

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
    if (folder.empty()) GTEST_SKIP() << "no recorded modem answers beside the project";
    int files = 0;
    for (const auto &entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        FeedAndCheck(bytes, entry.path().filename().string());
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
