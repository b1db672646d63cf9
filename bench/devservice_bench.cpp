// Measures what the service layer adds to loading the card's contents:
//   1. an incoming box of 50 messages: IMessageBox::Load through
//      libDevService.so (loaded at run time, as the dashboard does) against
//      the same engine calls made directly (Module_GetSMSStorageInfo and one
//      Module_ReadSMS per message);
//   2. a phonebook of 250 entries: IPhonebook::Load against
//      Module_EnablePhonebook, Module_SelectPB, Module_GetPBCapacity and one
//      Module_ReadPBItem per index.
// Each round uses a fresh module or service (the boxes load once); rounds
// alternate between the two ways, and the simulated card runs in-process.
// Loads that came back incomplete (a read the engine lost) are counted and
// left out of the figures, since a lost read ends early.
// Usage: devservice_bench [rounds=20]
#include "DevService.h"
#include "ModemKit.h"
#include "cardsim/SimCard.h"
#include "platform/LibraryLoader.h"
#include "platform/Paths.h"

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
constexpr int kMessages = 50;
constexpr int kEntries = 250;
constexpr int kBaud = 115200;

struct Stats {
    double medianMs = 0, meanMs = 0, minMs = 0;
};

Stats Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Stats s;
    s.medianMs = ms[ms.size() / 2];
    s.minMs = ms.front();
    for (double m : ms)
        s.meanMs += m;
    s.meanMs /= static_cast<double>(ms.size());
    return s;
}

// Times of the loads that came back complete, and how many did not.
struct Samples {
    std::vector<double> ms;
    int incomplete = 0;
};

void Time(Samples &samples, const std::function<bool()> &work)
{
    Clock::time_point start = Clock::now();
    bool complete = work();
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (complete)
        samples.ms.push_back(ms);
    else
        ++samples.incomplete;
}

// The engine calls the inbox load makes, made directly.
bool RawInbox(MODULE_HANDLE h)
{
    int info[2] = {0, 0};
    if (Module_GetSMSStorageInfo(h, "MT", info) != 1) return false;
    int found = 0;
    for (int i = 0; i < info[0] && found < info[1]; ++i) {
        TModuleSMSItem item{};
        found += Module_ReadSMS(h, "MT", i, &item) == 1;
    }
    return found == kMessages;
}

// The engine calls the phonebook load makes, made directly.
bool RawPhonebook(MODULE_HANDLE h)
{
    int first = 0, last = 0;
    if (Module_EnablePhonebook(h, 1) != 1 || Module_SelectPB(h, "SM") != 1 ||
        Module_GetPBCapacity(h, &first, &last) != 1)
        return false;
    int found = 0;
    for (int i = first; i <= last; ++i) {
        TModulePBItem item{};
        found += Module_ReadPBItem(h, i, &item) == 1 && (item.name[0] || item.number[0]);
    }
    return found == kEntries;
}

void Print(const char *name, const Samples &rawSamples, const Samples &serviceSamples)
{
    if (rawSamples.ms.empty() || serviceSamples.ms.empty()) {
        std::printf("%-34s no complete load to compare\n", name);
        return;
    }
    const Stats raw = Summarise(rawSamples.ms), service = Summarise(serviceSamples.ms);
    std::printf("%-34s raw ModemKit median %7.2f ms (mean %7.2f, min %7.2f)\n", name, raw.medianMs, raw.meanMs,
                raw.minMs);
    std::printf("%-34s service layer median %7.2f ms (mean %7.2f, min %7.2f)  -> %+.1f %% (median), %+.1f %% (mean)\n",
                "", service.medianMs, service.meanMs, service.minMs,
                100.0 * (service.medianMs - raw.medianMs) / raw.medianMs,
                100.0 * (service.meanMs - raw.meanMs) / raw.meanMs);
    if (rawSamples.incomplete || serviceSamples.incomplete)
        std::printf("%-34s incomplete loads left out: raw %d, service %d\n", "", rawSamples.incomplete,
                    serviceSamples.incomplete);
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;

    std::string pattern = (std::filesystem::temp_directory_path() / "dsbenchXXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::string dir = pattern;
    cardsim::Options options;
    options.runDir = dir + "/ports";
    cardsim::SimCard card(options);
    card.Control("sms capacity MT " + std::to_string(kMessages));
    for (int i = 0; i < kMessages; ++i)
        card.Control("sms inject MT 1380000" + std::to_string(1000 + i) + " time=07/05/14,10:" +
                     std::to_string(10 + i % 50) + ":00 status=read message number " + std::to_string(i));
    for (int i = 0; i < kEntries; ++i)
        card.Control("pb add SM next 1390000" + std::to_string(1000 + i) + " name" + std::to_string(i));
    if (!card.Start()) {
        std::fprintf(stderr, "cardsim: %s\n", card.LastError().c_str());
        return 1;
    }
    const std::string port = card.PortPath(cardsim::Port::Interface1);

    platform::Library library;
    if (!library.Load(platform::Paths::ProgramFolder() + "DevService.dll")) {
        std::fprintf(stderr, "%s\n", library.LastError().c_str());
        return 1;
    }
    auto create = library.Export<CreateDMServiceFunction>(kCreateDMServiceExport);
    auto release = library.Export<ReleaseDMServiceFunction>(kReleaseDMServiceExport);
    if (!create || !release) return 1;

    Samples rawInbox, serviceInbox, rawBook, serviceBook;
    for (int round = 0; round < rounds; ++round) {
        MODULE_HANDLE h = Module_Create();
        if (Module_Start(h, port.c_str(), kBaud) != 1) {
            std::fprintf(stderr, "Module_Start failed\n");
            return 1;
        }
        Time(rawInbox, [&] { return RawInbox(h); });
        Time(rawBook, [&] { return RawPhonebook(h); });
        Module_Destroy(h);

        IDMService *service = create(port, kBaud);
        if (!service) {
            std::fprintf(stderr, "CreateDMService failed\n");
            return 1;
        }
        Time(serviceInbox, [&] {
            int res = -1;
            service->GetSMSService()->LoadInbox(nullptr, &res);
            return res == 0 && service->GetSMSService()->GetInbox()->GetCount() == kMessages;
        });
        Time(serviceBook, [&] {
            int res = -1;
            IPhonebook *book = service->GetPhonebookService()->GetRUIMPhonebook();
            book->Load(nullptr, &res);
            return res == 0 && book->GetCount() == kEntries;
        });
        release(service);
    }
    std::printf("%d rounds, simulated card in-process, %d baud\n", rounds, kBaud);
    Print("incoming box, 50 messages", rawInbox, serviceInbox);
    Print("R-UIM phonebook, 250 entries", rawBook, serviceBook);
    card.Stop();
    std::filesystem::remove_all(dir);
    return 0;
}
