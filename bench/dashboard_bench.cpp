// The dashboard's window against the simulated card, in one process:
//   start-up   from creating the main window to the window shown with its
//              first signal reading (each round a fresh card and window);
//   stall      the longest time the window thread does not turn its event
//              loop while the card's messages (100) and its phonebook
//              (250 entries) load, and during the start-up itself;
//   silent     the longest stall over 30 s while the card answers nothing
//              (the 5 s polls and the clock go on);
//   memory     the resident size with 9999 PC messages and 9999 PC
//              contacts loaded, beside the size before the window.
// Run: build/bin/dashboard_bench [rounds]
#include "card/CoreNames.h"
#include "card/SMSBox.h"
#include "card/SMSNames.h"
#include "card/SettingsPaths.h"
#include "card/ServiceLibrary.h"
#include "card/contacts/Phonebook.h"
#include "carddash/ui/CardDashDlg.h"
#include "carddash/ui/MainNames.h"
#include "carddash/ui/MainWindow.h"
#include "cardsim/SimCard.h"
#include "platform/DeviceTable.h"
#include "platform/Paths.h"
#include "platform/Ras.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace carddash;
using namespace carddash::ui;

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Turns the event loop until the condition holds (false after 30 s).
bool Pump(const std::function<bool()> &condition)
{
    const Clock::time_point guard = Clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (Clock::now() > guard) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The longest gap between turns of the window thread's event loop, seen by
// a timer that wants to run every millisecond.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            if (m_running) m_longest = std::max(m_longest, Ms(m_last, now));
            m_last = now;
            m_running = true;
        });
    }
    void Start()
    {
        m_longest = 0;
        m_running = false;
        m_timer.start();
    }
    double Stop()
    {
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    bool m_running = false;
    double m_longest = 0;
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class Bench {
public:
    explicit Bench(const std::string &root) : m_root(root)
    {
        std::filesystem::create_directories(root + "/home/.config");
        std::filesystem::create_directories(root + "/run");
        setenv("HOME", (root + "/home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/home/.config").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root + "/home/Documents").c_str(), 1);
        setenv("XDG_STATE_HOME", (root + "/home/.local/state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        setenv("CARDDASH_SYSTEM_ROOT", (root + "/system").c_str(), 1);
        setenv(platform::kDeviceTableVariable, (root + "/devices.txt").c_str(), 1);
        setenv(platform::kRasBackendVariable, "direct", 1);
        setenv("BROWSER", "true", 1);
    }

    bool StartCard(const std::function<void(cardsim::CardState &)> &fill = {})
    {
        m_card.reset();
        cardsim::Options options;
        options.runDir = m_root + "/ports";
        options.deviceTablePath = m_root + "/devices.txt";
        options.state.networkTime = "07/05/14,10:20:30";
        options.state.ruim = cardsim::RuimState::Unsupported;
        if (fill) fill(options.state);
        m_card = std::make_unique<cardsim::SimCard>(options);
        if (!m_card->Start()) {
            std::fprintf(stderr, "the simulated card did not start: %s\n", m_card->LastError().c_str());
            return false;
        }
        return true;
    }

    // Creates and starts the main window; false when its start-up failed.
    bool Open()
    {
        m_devices = platform::CreateDeviceEnumerator();
        m_window = std::make_unique<CCardDashDlg>(*m_devices, std::make_unique<CServiceLibrary>(), nullptr);
        SetApplicationMainWindow(m_window.get());
        m_window->Create();
        return m_window->Startup().outcome == StartupOutcome::Running;
    }

    bool SignalShown() const
    {
        for (int id = kIdcSignalLevel1; id < kIdcSignalLevel1 + 5; ++id)
            if (!m_window->GetDlgItem(id)->isHidden()) return true;
        return !m_window->GetDlgItem(kIdcNoService)->isHidden();
    }

    void Close()
    {
        SetApplicationMainWindow(nullptr);
        m_window.reset();
        m_devices.reset();
        m_card.reset();
    }

    CCardDashDlg &Window() { return *m_window; }
    cardsim::SimCard &Card() { return *m_card; }

private:
    std::string m_root;
    std::unique_ptr<cardsim::SimCard> m_card;
    std::unique_ptr<platform::IDeviceEnumerator> m_devices;
    std::unique_ptr<CCardDashDlg> m_window;
};

void FillCard(cardsim::CardState &state)
{
    cardsim::SmsStorage &inbox = state.sms.storages["MT"];
    inbox.capacity = 100;
    for (int i = 0; i < 100; ++i) {
        cardsim::SmsMessage message =
            cardsim::SmsMessage::FromUtf8("1390000" + std::to_string(1000 + i), "Message number " + std::to_string(i));
        message.status = i % 3 == 0 ? cardsim::SmsStatus::RecUnread : cardsim::SmsStatus::RecRead;
        message.time = "07/05/14,10:20:30";
        inbox.messages[i] = message;
    }
    // The card's own phonebook, made 250 long (a card with an R-UIM does not
    // open with the service library).
    cardsim::PhonebookStorage &device = state.phonebook.storages["ME"];
    device.last = 250;
    for (int i = device.first; i <= device.last; ++i)
        device.entries[i] = cardsim::PhonebookEntry::FromUtf8("1380000" + std::to_string(1000 + i),
                                                            "Contact " + std::to_string(i));
}

TSMSRecord PcMessage(int i)
{
    TSMSRecord r;
    r.number = "13" + std::to_string(900000000 + i * 7919 % 100000000);
    r.time = 1180000000 + static_cast<int64_t>(i) * 3571;
    r.text = i % 2 == 0 ? std::string(140, 'x') : "A short one " + std::to_string(i);
    r.state = i % 4;
    return r;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string root = (std::filesystem::temp_directory_path() / "dashbenchXXXXXX").string();
    if (!mkdtemp(root.data())) return 1;
    // The program's own folders (texts, skin, sounds) are the build's.
    platform::Paths::OverrideProgramPath(std::string(SUITE_BIN_DIR) + "/CardDash");
    QApplication app(argc, argv);
    Bench bench(root);

    // ---- Start-up
    std::vector<double> shown, signal;
    for (int round = 0; round < rounds; ++round) {
        if (!bench.StartCard()) return 1;
        const Clock::time_point start = Clock::now();
        if (!bench.Open()) {
            std::fprintf(stderr, "the start-up failed\n");
            return 1;
        }
        const Clock::time_point created = Clock::now();
        if (!Pump([&] { return bench.SignalShown(); })) {
            std::fprintf(stderr, "no signal reading shown\n");
            return 1;
        }
        const Clock::time_point first = Clock::now();
        shown.push_back(Ms(start, created));
        signal.push_back(Ms(start, first));
        bench.Close();
    }
    std::sort(shown.begin(), shown.end());
    std::sort(signal.begin(), signal.end());
    std::printf("start-up (%d rounds): window shown median %.1f ms (min %.1f, max %.1f); first signal reading "
                "median %.1f ms (min %.1f, max %.1f)\n",
                rounds, shown[shown.size() / 2], shown.front(), shown.back(), signal[signal.size() / 2],
                signal.front(), signal.back());

    // ---- Window-thread stalls: 100 card messages and 250 card phonebook entries.
    {
        if (!bench.StartCard(FillCard)) return 1;
        StallMeter startup;
        startup.Start();
        if (!bench.Open()) {
            std::fprintf(stderr, "the start-up with a filled card failed\n");
            return 1;
        }
        Pump([&] { return bench.SignalShown(); });
        const double startupStall = startup.Stop();
        StallMeter loads;
        loads.Start();
        const Clock::time_point start = Clock::now();
        // The card's messages as the read panel loads them: with its progress window.
        bench.Window().Session().messages.LoadCardMessages(true);
        const bool messages = bench.Window().Session().messages.Loaded();
        const double messagesMs = Ms(start, Clock::now());
        // The phonebook as the phonebook window loads it: with its progress window.
        const Clock::time_point phonebookStart = Clock::now();
        bench.Window().Session().set.Device().EnsureLoaded(true);
        const double phonebookMs = Ms(phonebookStart, Clock::now());
        const double loadStall = loads.Stop();
        std::printf("loads: card messages %s after %.1f ms (%zu in the card inbox), card phonebook %d entries in "
                    "%.1f ms\n",
                    messages ? "loaded" : "NOT loaded", messagesMs, static_cast<size_t>(100),
                    bench.Window().Session().set.Device().GetCount(), phonebookMs);
        std::printf("longest window-thread stall: %.1f ms during the start-up (creating the window), %.1f ms "
                    "during the message and phonebook loads\n",
                    startupStall, loadStall);
        bench.Close();
    }

    // ---- A card that stops answering while the window runs: its polls,
    // network time and clock go on for 30 s.
    {
        constexpr int kSilentSeconds = 30;
        if (!bench.StartCard()) return 1;
        if (!bench.Open()) {
            std::fprintf(stderr, "the start-up failed\n");
            return 1;
        }
        Pump([&] { return bench.SignalShown(); });
        bench.Card().SetFault(cardsim::Fault::Silent);
        StallMeter silent;
        silent.Start();
        const Clock::time_point until = Clock::now() + std::chrono::seconds(kSilentSeconds);
        while (Clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::printf("silent card: longest window-thread stall over %d s: %.1f ms\n", kSilentSeconds, silent.Stop());
        bench.Close();
    }

    // ---- Memory with 9999 PC messages and 9999 PC contacts.
    {
        const std::string folder = UserDataFolder();
        std::filesystem::create_directories(folder);
        CSMSBox inbox;
        for (int i = 0; i < 9999; ++i)
            inbox.Append(PcMessage(i));
        if (!inbox.SaveToFile(folder + "/" + kPCInboxFileName)) return 1;
        contacts::CPhonebookPC pc;
        for (int i = 0; i < 9999; ++i)
            pc.Add(contacts::TPhoneBookItemEx("Contact " + std::to_string(i), "1380000" + std::to_string(i),
                                              "0100000" + std::to_string(i), "", "c@example.com", ""));
        if (!pc.Save(folder + "/Phonebook.txt")) return 1;
        if (!bench.StartCard()) return 1;
        const long before = ResidentKiB();
        if (!bench.Open()) return 1;
        Pump([&] { return bench.SignalShown(); });
        const long after = ResidentKiB();
        std::printf("memory: %d PC messages and %d PC contacts loaded; resident %.1f MB (%.1f MB before the window, "
                    "with Qt and the in-process card)\n",
                    bench.Window().Session().store.PCInbox().Count(), bench.Window().Session().set.PC().GetCount(),
                    after / 1024.0, before / 1024.0);
        bench.Close();
    }
    std::filesystem::remove_all(root);
    return 0;
}
