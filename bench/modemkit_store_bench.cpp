// Reading a full message storage and a full phonebook: the engine's exports
// against raw round trips of the same commands on the same simulated card.
//   1. 100 messages in "MT" (every other one UCS-2), read with Module_ReadSMS
//      (a family-2 card: each read selects the storage first, as the engine
//      does) and with a raw client sending the same two commands;
//   2. the same on a family-0 card (no storage selection);
//   3. 250 phonebook entries (mixed 8-bit and UCS-2 names) read with
//      Module_ReadPBItem and with raw "AT+CPBR=" round trips.
// Usage: modemkit_store_bench [rounds=5]
#include "ModemKit.h"
#include "cardsim/SimCard.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class RawPort {
public:
    // Opens the card's second port read-write; O_NOCTTY keeps it from becoming the controlling
    // terminal. If the open fails, the whole process exits with status 1.
    explicit RawPort(const std::string &path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        if (m_fd < 0) std::exit(1);
        termios tio{};
        tcgetattr(m_fd, &tio);
        // Raw mode switches off the tty layer's line editing and character translation, so the
        // card's bytes arrive unchanged.
        cfmakeraw(&tio);
        // With VMIN 1 and VTIME 0, read blocks until at least one byte is available and then
        // returns what has arrived.
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        tcsetattr(m_fd, TCSANOW, &tio);
        // ATE0 turns command echo off, so later replies hold only the card's answer and not the
        // command sent.
        Command("ATE0");
    }
    ~RawPort() { close(m_fd); }
    // Writes the command and reads until its final result.
    void Command(const std::string &command)
    {
        std::string line = command + "\r";
        // A short or failed write ends the process with status 1, so the timing loops never run
        // with a lost command.
        if (write(m_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) std::exit(1);
        std::string got;
        char buffer[1024];
        for (;;) {
            ssize_t n = read(m_fd, buffer, sizeof buffer);
            // End of file or a read error ends the process. A card that never answers leaves read
            // blocked, because VMIN is 1.
            if (n <= 0) std::exit(1);
            got.append(buffer, n);
            // Replies are gathered across reads until the text ends exactly in "\r\nOK\r\n" or
            // holds "ERROR" anywhere. Both tests are only made once at least 6 bytes have arrived,
            // which keeps compare in range.
            if (got.size() >= 6 && (got.compare(got.size() - 6, 6, "\r\nOK\r\n") == 0 ||
                                    got.find("ERROR") != std::string::npos))
                return;
        }
    }

private:
    int m_fd;
};

// Takes a copy so the caller's order is kept. With an even count it returns the upper middle
// value: [1,2,3,4] gives index 2, which is 3.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class F> double TimeMs(F f)
{
    auto t0 = Clock::now();
    f();
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A ratio above 1 means the engine took longer than the raw round trips.
void Report(const char *what, double engine, double raw)
{
    std::printf("%-44s engine %8.2f ms   raw %8.2f ms   engine/raw %.2f\n", what, engine, raw, engine / raw);
}

} // namespace

int main(int argc, char **argv)
{
    // A non-numeric argument makes atoi return 0.
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::string pattern = (std::filesystem::temp_directory_path() / "mkstoreXXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the directory, which is why the
    // writable buffer of pattern is passed in.
    std::string dir = mkdtemp(pattern.data());
    cardsim::Options options;
    options.runDir = dir + "/ports";
    // A capacity of 100 matches the 100 messages injected below, so the storage ends up full.
    options.state.sms.storages["MT"].capacity = 100;
    cardsim::SimCard card(options);
    if (!card.Start()) return 1;
    for (int i = 0; i < 100; ++i) {
        // Odd indexes get a non-ASCII text from one of ten senders ("1380013800" followed by i %
        // 10). Even indexes get plain text from "10086".
        auto m = i % 2 ? cardsim::SmsMessage::FromUtf8("1380013800" + std::to_string(i % 10),
                                                      "\xE4\xBD\xA0\xE5\xA5\xBD, message " + std::to_string(i))
                       : cardsim::SmsMessage::FromUtf8("10086", "Plain text message number " + std::to_string(i));
        m.status = cardsim::SmsStatus::RecRead;
        m.time = "07/05/14,10:20:30";
        card.InjectSms("MT", m);
    }
    // Slots 1 to 250 are filled. The number is 13800000000 + i, so i = 1 gives "13800000001". Odd
    // slots get the non-ASCII name and even slots get "Contact".
    for (int i = 1; i <= 250; ++i)
        card.SetPhonebookEntry("SM", i,
                               cardsim::PhonebookEntry::FromUtf8(std::to_string(13800000000LL + i),
                                                                 i % 2 ? "\xE5\xBC\xA0\xE4\xB8\x89" : "Contact"));

    const std::string enginePort = card.PortPath(cardsim::Port::Interface1);
    // The engine and the raw client sit on different ports of the same card, so each has its own
    // descriptor and reply stream.
    const std::string rawPort = card.PortPath(cardsim::Port::Interface2);
    std::printf("%d rounds each, medians\n", rounds);

    for (const char *firmware : {"KT640_V1.0.3", "QX100_V1.0"}) {
        card.SetFirmwareVersion(firmware);
        // selects is true only when the firmware string begins with "KT640". That makes the first
        // pass select the storage before each read and the second pass skip it.
        const bool selects = std::string(firmware).find("KT640") == 0;
        MODULE_HANDLE h = Module_Create();
        Module_Start(h, enginePort.c_str(), 115200);
        int info[2];
        // Called before any timing, so the version read it triggers falls outside the measured
        // reads. info is not used afterwards.
        Module_GetSMSStorageInfo(h, "MT", info); // also reads the version
        RawPort raw(rawPort);
        // In the pass without per-read selection, this is the only storage selection the raw
        // client makes.
        raw.Command("AT+CPMS=\"MT\"");
        std::vector<double> e, r;
        int failures = 0;
        for (int round = 0; round < rounds; ++round) {
            e.push_back(TimeMs([&] {
                for (int i = 0; i < 100; ++i) {
                    TModuleSMSItem item;
                    // Reads indexes 0 to 99. Any return other than 1 counts as a failure.
                    if (Module_ReadSMS(h, "MT", i, &item) != 1) ++failures;
                }
            }));
            r.push_back(TimeMs([&] {
                for (int i = 0; i < 100; ++i) {
                    if (selects) raw.Command("AT+CPMS=\"MT\"");
                    raw.Command("AT+CMGR=" + std::to_string(i));
                }
            }));
        }
        // A fresh engine is created for each firmware pass. raw also closes at the end of this
        // loop body.
        Module_Destroy(h);
        std::string label = std::string("100 messages, ") + (selects ? "family 2 (select + read)" : "family 0 (read)");
        Report(label.c_str(), Median(e), Median(r));
        // Failures add up over all rounds, so one bad message over 5 rounds shows as 5.
        if (failures) std::printf("  %d reads failed\n", failures);
    }

    MODULE_HANDLE h = Module_Create();
    Module_Start(h, enginePort.c_str(), 115200);
    // Both sides select "SM" once, before timing, so the timed loops hold only reads.
    Module_SelectPB(h, "SM");
    RawPort raw(rawPort);
    raw.Command("AT+CPBS=\"SM\"");
    std::vector<double> e, r;
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        e.push_back(TimeMs([&] {
            for (int i = 1; i <= 250; ++i) {
                TModulePBItem item;
                // A read also counts as failed when it returns an empty number.
                if (Module_ReadPBItem(h, i, &item) != 1 || !item.number[0]) ++failures;
            }
        }));
        r.push_back(TimeMs([&] {
            for (int i = 1; i <= 250; ++i) raw.Command("AT+CPBR=" + std::to_string(i));
        }));
    }
    Module_Destroy(h);
    Report("250 phonebook entries", Median(e), Median(r));
    if (failures) std::printf("  %d reads failed\n", failures);
    card.Stop();
    // The card is stopped before the directory holding its ports is removed.
    std::filesystem::remove_all(dir);
    return 0;
}
