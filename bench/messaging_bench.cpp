// Measures loading and saving the PC message boxes at their capacity: 9999
// messages in "SMSRecv.txt" (mixed numbers, texts of 70 double-byte
// characters or 160 bytes, some with line breaks), saved with
// CSMSBox::SaveToFile (format, atomic write) and loaded with
// CSMSBox::LoadFromFile (read, parse, newest-first sort), as the dashboard
// does at start, after every change and at exit. Also the parse alone.
// Usage: messaging_bench [rounds=20]
#include "card/SMSBox.h"
#include "card/SMSFile.h"
#include "platform/FileUtil.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMessages = 9999;

struct Stats {
    double medianMs = 0, minMs = 0, maxMs = 0;
};

Stats Measure(int rounds, const std::function<void()> &work)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        Clock::time_point start = Clock::now();
        work();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

carddash::TSMSRecord Message(int i)
{
    carddash::TSMSRecord r;
    r.number = "13" + std::to_string(900000000 + i * 7919 % 100000000);
    r.time = 1180000000 + static_cast<int64_t>(i) * 3571;
    if (i % 2 == 0) {
        for (int c = 0; c < 70; ++c)
            r.text += "\xC4\xE3";
    } else {
        r.text = std::string(80, 'a') + "\r\n" + std::string(78, 'b');
    }
    r.state = i % 4;
    r.priority = i % 4;
    r.validity = i % 4;
    r.id = i % 50;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string pattern = (std::filesystem::temp_directory_path() / "smsbenchXXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string path = pattern + "/SMSRecv.txt";

    carddash::CSMSBox box;
    for (int i = 0; i < kMessages; ++i)
        box.Append(Message(i));
    if (!box.SaveToFile(path)) return 1;
    std::string bytes;
    platform::ReadWholeFile(path, bytes);

    Stats save = Measure(rounds, [&] { box.SaveToFile(path); });
    carddash::CSMSBox loaded;
    Stats load = Measure(rounds, [&] { loaded.LoadFromFile(path); });
    Stats parse = Measure(rounds, [&] { carddash::ParseSMSFile(bytes); });
    const bool same = loaded.Count() == kMessages;

    std::printf("%d messages, file %.1f KiB, %d rounds%s\n", kMessages, bytes.size() / 1024.0, rounds,
                same ? "" : " (LOAD INCOMPLETE)");
    std::printf("%-28s %10s %10s %10s\n", "", "median ms", "min ms", "max ms");
    std::printf("%-28s %10.2f %10.2f %10.2f\n", "save (format + atomic write)", save.medianMs, save.minMs, save.maxMs);
    std::printf("%-28s %10.2f %10.2f %10.2f\n", "load (read + parse + sort)", load.medianMs, load.minMs, load.maxMs);
    std::printf("%-28s %10.2f %10.2f %10.2f\n", "parse only", parse.medianMs, parse.minMs, parse.maxMs);
    std::filesystem::remove_all(pattern);
    return same ? 0 : 1;
}
