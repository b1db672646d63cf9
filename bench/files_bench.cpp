// Measures the readers of the user's files against their limits:
//  - "callrecord.txt" with 100 000 calls (missed, dialled and received in
//    turn), loaded by CCallRecordBook::Load (read, parse, the three lists
//    newest first), as when the call manager is made. Limit 100 ms.
//  - "Phonebook.txt" of 10 MiB parsed by ParsePhonebookFile: ordinary
//    contacts, and contents made to hurt the "Email:" look-ahead and the
//    line splitting (remarks of "Email:" lines, empty lines between them,
//    lines that start no contact, one line without a line feed). Limit 1 s
//    each.
//  - "SMSRecv.txt" of 10 MiB parsed by ParseSMSFile: one long text, texts of
//    many lines, one line without a line feed (no limit set: it shows that
//    the reader is linear too).
// Usage: files_bench [rounds=5]
#include "card/SMSFile.h"
#include "card/contacts/PhonebookFile.h"
#include "card/voice/CallRecordList.h"

#include "BenchTiming.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using bench::Measure;
using bench::Print;
using bench::Stats;

namespace {

constexpr size_t kTenMiB = 10 * 1024 * 1024;
constexpr int kCalls = 100000;

// Repeats the piece (after the head) until the text has the size.
std::string Repeated(const std::string &head, const std::string &piece, size_t size = kTenMiB)
{
    std::string text = head;
    text.reserve(size + piece.size());
    while (text.size() < size)
        text += piece;
    return text;
}

struct Case {
    const char *what;
    std::string content;
};

std::vector<Case> PhonebookCases()
{
    const std::string contact = "Name:Li Lei\r\nMobile:13800138000\r\nHome:010-12345678\r\nOffice:\r\n"
                                "Remark:met at the fair\r\r\nsecond line\r\nEmail:li@example.com\r\n\r\n";
    const std::string remark = "1\r\nName:A\r\nMobile:1\r\nHome:\r\nOffice:\r\nRemark:start\r\n";
    return {
        {"ordinary contacts", Repeated("99999\r\n", contact)},
        {"one remark of \"Email:\" lines", Repeated(remark, "Email:x@y\r\n")},
        {"\"Email:\" lines with empty lines between", Repeated(remark, "Email:x@y\r\n\r\nx\r\n")},
        {"\"Email:\" lines before long runs of empty lines",
         Repeated(remark, "Email:x\r\n" + std::string(2000, '\n') + "y\n")},
        {"\"Email:\" lines that each end a contact", Repeated("1\r\n", "Email:\r\n\r\nName:\r\n")},
        {"lines that start no contact", Repeated("1\r\n", "no key here\r\n")},
        {"empty lines only", Repeated("1\r\n", "\r\n")},
        {"one line without a line feed", Repeated("1\r\nName:", "n")},
    };
}

std::vector<Case> MessageCases()
{
    const std::string head = "1\r\nNumber:10086\r\nTime:2008-05-06 09:05:03\r\nText:";
    return {
        {"one text of one line", Repeated(head, "text ") + "\r\nState:0\r\nPriority:0\r\nDays:0\r\nID:0\r\n"},
        {"one text of many lines", Repeated(head, "line\r\r\n") + "State:0\r\n"},
        {"text lines that look like state lines", Repeated(head, " State:1\r\n") + "State:0\r\n"},
        {"one line without a line feed", Repeated(head, "x")},
    };
}

std::string CallRecordFile()
{
    std::string content;
    content.reserve(kCalls * 48);
    for (int i = 0; i < kCalls; ++i) {
        carddash::voice::TCallRecord call;
        call.type = i % 3 == 1 ? carddash::voice::kCallOutgoing : carddash::voice::kCallIncoming;
        call.number = "139" + std::to_string(10000000 + i);
        call.startTime = 1200000000 + i * 60;
        call.duration = i % 3 == 0 ? 0 : static_cast<uint32_t>(i % 600);
        content += FormatCallRecordLine(call);
    }
    return content;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bool withinLimits = true;

    const std::string folder = (std::filesystem::temp_directory_path() / "files_bench").string();
    std::filesystem::create_directories(folder);
    const std::string callFile = folder + "/callrecord.txt";
    const std::string calls = CallRecordFile();
    std::ofstream(callFile, std::ios::binary) << calls;
    std::printf("callrecord.txt: %d calls, %.2f MiB\n", kCalls, calls.size() / 1048576.0);
    size_t loaded = 0;
    Stats load = Measure(rounds, {}, [&] {
        carddash::voice::CCallRecordBook book(callFile);
        book.Load();
        loaded = static_cast<size_t>(book.Missed().Count() + book.Dialled().Count() + book.Received().Count());
    });
    Print("callrecord.txt load (limit 100 ms)", load);
    if (loaded != static_cast<size_t>(kCalls)) {
        std::printf("  loaded %zu calls instead of %d\n", loaded, kCalls);
        withinLimits = false;
    }
    withinLimits = withinLimits && load.medianMs < 100;
    std::filesystem::remove_all(folder);

    for (const Case &c : PhonebookCases()) {
        size_t contacts = 0;
        Stats parse = Measure(rounds, {}, [&] { contacts = carddash::contacts::ParsePhonebookFile(c.content).size(); });
        char label[160];
        std::snprintf(label, sizeof label, "Phonebook.txt %.1f MiB, %s (limit 1 s)", c.content.size() / 1048576.0,
                      c.what);
        Print(label, parse, 78);
        std::printf("  %zu contacts\n", contacts);
        withinLimits = withinLimits && parse.medianMs < 1000;
    }

    for (const Case &c : MessageCases()) {
        size_t records = 0;
        Stats parse = Measure(rounds, {}, [&] { records = carddash::ParseSMSFile(c.content).records.size(); });
        char label[160];
        std::snprintf(label, sizeof label, "SMSRecv.txt %.1f MiB, %s", c.content.size() / 1048576.0, c.what);
        Print(label, parse, 78);
        std::printf("  %zu messages\n", records);
    }
    std::printf(withinLimits ? "within the limits\n" : "OVER A LIMIT\n");
    return withinLimits ? 0 : 1;
}
