// The device session: signal smoothing, the service windows on the test
// clock with a library that answers at once, and the whole start against
// the simulated card through the real enumeration path and libraries.
#include "card/DeviceDetection.h"
#include "card/MobileManager.h"
#include "card/SoundKitLibrary.h"
#include "card/TextTable.h"
#include "card_testing/EventRecorder.h"

#include "cardsim/SimCard.h"
#include "platform/Clock.h"
#include "platform/DeviceTable.h"
#include "platform/Paths.h"
#include "platform/SerialDevice.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <thread>
#include <mutex>
#include <utility>
#include <vector>

using namespace carddash;

namespace {

// Records what the session tells the main window; messages may come from
// the dial-up threads.
struct RecordingOwner : IMobileManagerOwner {
    // Guards shown; changed is notified after each addition, and the tests hold this mutex while
    // reading shown or counting events.
    std::mutex mutex;
    std::condition_variable changed;
    card_testing::EventRecorder events;
    std::vector<std::string> shown;

    void Post(DashEvent event) override { events.Record(std::move(event)); }
    // The owner itself serves as the window handle, which gives a non-null pointer.
    void *WindowHandle() override { return this; }
    // Each display is recorded as a short string, so tests can search shown for one, such as
    // "reconnecting".
    void ShowErrorMessage(int text) override { Show("error " + std::to_string(text)); }
    void ShowHangUpDisplay() override { Show("hang-up"); }
    void ShowReconnectingDisplay() override { Show("reconnecting"); }
    void ShowDialError(const std::string &text) override { Show("dial error " + text); }
    void Show(const std::string &what)
    {
        std::lock_guard<std::mutex> lock(mutex);
        shown.push_back(what);
        changed.notify_all();
    }
    // Waits for the dial-up state to reach the window.
    bool WaitForDialState(uint32_t state)
    {
        // Waits for at least one DialState event that carries the given state, which may be posted
        // from the dial-up thread.
        return events.WaitFor<events::DialState>(1, [state](const events::DialState &e) { return e.state == state; });
    }
};

// A library that never gives a service; every attempt costs 1500 ms on the
// test clock, as a card that does not answer would.
struct SilentLibrary : IServiceLibrary {
    // The clock the session's waits run on. Create advances it, so retry deadlines pass without
    // real waiting.
    platform::ManualClock &clock;
    std::vector<std::pair<std::string, int>> attempts;
    std::string loaded;
    explicit SilentLibrary(platform::ManualClock &c) : clock(c) {}
    bool Load(const std::string &file) override
    {
        loaded = file;
        return true;
    }
    bool IsLoaded() const override { return !loaded.empty(); }
    // Records the port and speed, advances the clock 1500 ms and returns no service, so every
    // attempt fails.
    IDMService *Create(const std::string &port, int baud) override
    {
        attempts.emplace_back(port, baud);
        clock.Advance(1500);
        return nullptr;
    }
    void Release(IDMService *) override {}
    void Free() override { loaded.clear(); }
};

// The real table source, with the enable and disable calls recorded.
struct RecordingDevices : platform::IDeviceEnumerator {
    // Forwards every call to the enumerator on the table named by the environment and records only
    // SetDeviceEnabled calls, in order.
    std::unique_ptr<platform::IDeviceEnumerator> real = platform::CreateDeviceEnumerator();
    std::vector<std::pair<std::string, bool>> switches;
    std::vector<platform::DeviceNode> EnumerateDevices(platform::DeviceClass c) override
    {
        return real->EnumerateDevices(c);
    }
    bool GetNodeStatus(const std::string &id, uint32_t &status, int &problem) override
    {
        return real->GetNodeStatus(id, status, problem);
    }
    bool SetFriendlyName(const std::string &id, const std::string &name) override
    {
        return real->SetFriendlyName(id, name);
    }
    bool SetDeviceEnabled(const std::string &id, bool enabled) override
    {
        switches.emplace_back(id, enabled);
        return real->SetDeviceEnabled(id, enabled);
    }
    bool SendScsiCommand(const std::string &path, const platform::ScsiRequest &r, int &error) override
    {
        return real->SendScsiCommand(path, r, error);
    }
    std::unique_ptr<platform::IDeviceMonitor> CreateMonitor() override { return real->CreateMonitor(); }
};

// Waits for a condition that another thread brings about.
template <class Predicate> bool WaitUntil(Predicate done, int seconds = 10)
{
    // Polls every 5 ms on the steady clock, so it still works while a test clock is installed. It
    // returns false once the deadline passes, 10 s by default.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The USB modem and interface 2 are always listed; the flags add interface 1 and a PCMCIA card row
// after them.
std::vector<platform::DeviceTableEntry> Table(bool withInterface1, bool withPcmcia)
{
    std::vector<platform::DeviceTableEntry> rows = {
        {"Modem", "USB\\VID_3A9C&PID_FFFE&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00\\7&1&0&0000", "/tmp/none/modem",
         "Velmar USB Modem FFFE", true, 0},
        {"Ports", "USB\\VID_3A9C&PID_FFFE&MI_02", "USB\\VID_3A9C&PID_FFFE&MI_02\\7&1&0&0002", "/tmp/none/if2",
         "Velmar USB Port 2", true, 0},
    };
    if (withInterface1)
        rows.push_back({"Ports", "USB\\VID_3A9C&PID_FFFE&MI_01", "USB\\VID_3A9C&PID_FFFE&MI_01\\7&1&0&0001",
                        "/tmp/none/if1", "Velmar USB Port 1", true, 0});
    if (withPcmcia)
        rows.push_back({"Ports", "PCMCIA\\CDMA1X-CARD-D5A4", "PCMCIA\\CDMA1X-CARD-D5A4\\1", "ttyS9", "PC card",
                        true, 0});
    return rows;
}

class Session : public ::testing::Test {
protected:
    // Points the device-table variable at a fresh file, so every enumerator the sessions create
    // reads this test's table.
    void SetUp() override
    {
        tablePath = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, tablePath);
    }
    platform_testing::TempEnvironment env;
    std::string tablePath;
    RecordingOwner owner;
};

} // namespace

TEST(SignalHistory, SmoothsOverFourReadings)
{
    struct Case {
        std::vector<int> levels, shown;
    } cases[] = {
        {{5, 5, 5, 0}, {5, 5, 5, 3}},
        {{0, 0, 0, 2}, {0, 0, 0, 1}},
        {{1, 1, 1, 1, 5}, {1, 1, 1, 1, 2}},
        {{4, 4, 4, 4, 0, 0, 0, 0}, {4, 4, 4, 4, 3, 2, 1, 0}},
    };
    for (const auto &c : cases) {
        CSignalHistory history;
        std::vector<int> shown;
        for (int level : c.levels) shown.push_back(history.Add(level));
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(Session, DevServiceTriesBothSpeedsForTwoWindowsWithAPcmciaRestartBetween)
{
    // No interface 1 is listed, so the session picks DevService on the modem port. The PCMCIA row
    // is the card switched off and on between the windows.
    ASSERT_TRUE(platform::WriteDeviceTable(tablePath, Table(false, true)));
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    auto library = std::make_unique<SilentLibrary>(clock);
    SilentLibrary *silent = library.get();
    RecordingDevices devices;
    // The session owns the library; silent stays usable because the session lives until the test
    // ends.
    CMobileManager session(owner, devices, std::move(library), nullptr);
    session.Settings().modemPort = "/tmp/none/modem";
    const uint64_t start = clock.NowMs();

    EXPECT_FALSE(session.LoadService());
    EXPECT_NE(silent->loaded.find("DevService.dll"), std::string::npos);
    // At least two service windows of test time pass, and less than 10 s more.
    EXPECT_GE(clock.NowMs() - start, 2u * kServiceWindowMs) << "two full windows";
    EXPECT_LT(clock.NowMs() - start, 2u * kServiceWindowMs + 10000);
    // At least four attempts: both speeds in each of the two windows.
    ASSERT_GE(silent->attempts.size(), 4u);
    for (size_t i = 0; i < silent->attempts.size(); ++i) {
        EXPECT_EQ(silent->attempts[i].first, "/tmp/none/modem");
        // Even attempts use 115200 and odd ones 230400, so each pass tries 115200 first; attempt
        // 3, for example, is at 230400.
        EXPECT_EQ(silent->attempts[i].second, i % 2 ? 230400 : 115200) << "115200 first in every pass";
    }
    EXPECT_EQ(session.ErrorText(), GetText(kTextPortNotOpened));
    // The PC card was switched off and on again between the windows.
    std::vector<std::pair<std::string, bool>> expected = {{"PCMCIA\\CDMA1X-CARD-D5A4\\1", false},
                                                          {"PCMCIA\\CDMA1X-CARD-D5A4\\1", true}};
    // Exactly one disable and then one enable, both of the PCMCIA instance.
    EXPECT_EQ(devices.switches, expected);
    // The last table row is the PCMCIA card, and problem 0 shows that the enable reached the
    // table.
    EXPECT_EQ(platform::ReadDeviceTable(tablePath).back().problem, 0) << "enabled again";
}

TEST_F(Session, RelayerIsChosenWhenInterfaceOneExists)
{
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    auto library = std::make_unique<SilentLibrary>(clock);
    SilentLibrary *silent = library.get();
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::move(library), nullptr);
    session.Settings().interface1Port = "/tmp/none/if1";
    // Setting interface 1 alone is enough to choose Relayer, before any library is loaded.
    EXPECT_TRUE(session.UsesRelayer());
    EXPECT_FALSE(session.LoadService());
    EXPECT_NE(silent->loaded.find("Relayer.dll"), std::string::npos);
    ASSERT_FALSE(silent->attempts.empty());
    // Every Relayer attempt goes to interface 1 at 230400; there is no 115200 pass as with
    // DevService.
    for (const auto &a : silent->attempts) EXPECT_EQ(a, (std::pair<std::string, int>("/tmp/none/if1", 230400)));
}

TEST_F(Session, NoCardGivesTheDetectionText)
{
    // An empty table makes detection fail, so OpenDevice reports text 235 and creates no service.
    ASSERT_TRUE(platform::WriteDeviceTable(tablePath, {}));
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    EXPECT_FALSE(session.OpenDevice());
    EXPECT_EQ(session.ErrorText(), GetText(235));
    EXPECT_EQ(session.Service(), nullptr);
}

namespace {
class CardSession : public Session {
protected:
    // Runs the program from the build's binary folder, from which the real libraries are loaded.
    // It starts a simulated card with no R-UIM that lists itself in the test's table and puts its
    // ports under runDir.
    void SetUp() override
    {
        Session::SetUp();
        inBuild = std::make_unique<platform_testing::ScopedProgramPath>(std::string(SUITE_BIN_DIR) + "/CardDash");
        cardsim::Options options;
        options.runDir = env.root + "/ports";
        options.deviceTablePath = tablePath;
        options.state.ruim = cardsim::RuimState::Absent;
        card = std::make_unique<cardsim::SimCard>(options);
        ASSERT_TRUE(card->Start()) << card->LastError();
    }
    void TearDown() override
    {
        // The card is stopped before the program path is restored, the reverse of SetUp.
        card.reset();
        inBuild.reset();
    }
    std::unique_ptr<platform_testing::ScopedProgramPath> inBuild;
    std::unique_ptr<cardsim::SimCard> card;
};
} // namespace

TEST_F(CardSession, OpensTheSimulatedCardThroughRelayerAndPollsTheNetwork)
{
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
    EXPECT_TRUE(session.UsesRelayer());
    // Interface 1 comes from detection and is the simulator's interface-1 port.
    EXPECT_EQ(session.Settings().interface1Port, card->PortPath(cardsim::Port::Interface1));
    EXPECT_TRUE(session.AudioPathAvailable()) << "the card reports the PC audio path";
    EXPECT_TRUE(session.LockQueryOk());

    card->SetSignal(31);
    // Five polls fill the four-reading history with the same signal, so the last Signal event
    // shows its level unsmoothed.
    for (int i = 0; i < 5; ++i) session.PollNetwork();
    auto signals = owner.events.Of<events::Signal>();
    ASSERT_FALSE(signals.empty());
    EXPECT_EQ(signals.back().level, 5);
    EXPECT_FALSE(signals.back().noService);
}

TEST_F(CardSession, WithoutSoundHardwareTheSessionRunsWithoutAPcAudioChannel)
{
    auto devices = platform::CreateDeviceEnumerator();
    auto sound = std::make_unique<CSoundKitLibrary>();
    CSoundKitLibrary *kit = sound.get();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), std::move(sound));
    ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
    // Meaningful only where no sound kit can be created; with a working kit the test is skipped.
    if (kit->Kit()) GTEST_SKIP() << "this machine can play audio";
    EXPECT_EQ(kit->Channel(), nullptr);
    // The interface-2 port was not kept by the sound object.
    platform::SerialDevice port;
    // Open returning 0 on interface 2 shows the port is free after OpenDevice.
    EXPECT_EQ(port.Open(card->PortPath(cardsim::Port::Interface2)), 0);
}

TEST_F(CardSession, DialsThroughTheModemPortAndStoresTheRecordOnHangUp)
{
    // Selects the direct dial-up back end through the environment.
    env.Set("CARDDASH_RAS", "direct");
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
    ASSERT_TRUE(session.StartDialThread());
    ASSERT_TRUE(owner.WaitForDialState(platform::kRasConnected)) << "the connected state reached the window";
    EXPECT_EQ(session.DialState(), kDialConnected);
    EXPECT_TRUE(session.WasConnected());
    EXPECT_NE(session.Service(), nullptr) << "with Relayer the service stays open during the connection";
    // A record needs at least a second of connection.
    ASSERT_TRUE(WaitUntil([&] { return session.Connection().Meter().Update().elapsed >= 1; }));

    // Disconnect must lead to a DialEnded event and the idle state. The stored count shows one
    // record was made for this connection.
    session.Disconnect();
    ASSERT_TRUE(owner.events.WaitFor<events::DialEnded>());
    EXPECT_TRUE(WaitUntil([&] { return session.DialState() == kDialIdle; }));
    EXPECT_EQ(session.Records().Count(), 1u) << "the connection's record was stored";
}

TEST_F(CardSession, ShutdownEndsAConnectedDialThread)
{
    env.Set("CARDDASH_RAS", "direct");
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
    ASSERT_TRUE(session.StartDialThread());
    ASSERT_TRUE(owner.WaitForDialState(platform::kRasConnected));
    // Shutdown returns with the dial thread ended and sends no DialEnded, unlike Disconnect. The
    // count is read under the owner's mutex.
    session.Shutdown();
    EXPECT_EQ(session.DialState(), kDialIdle);
    std::lock_guard<std::mutex> lock(owner.mutex);
    EXPECT_EQ(owner.events.Count<events::DialEnded>(), 0u) << "no report after Shutdown";
}

TEST_F(CardSession, ACardReportingAnRuimIsRefused)
{
    // The card now reports a ready R-UIM, which OpenDevice refuses with the remove-R-UIM text.
    card->SetRuim(cardsim::RuimState::Ready);
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    EXPECT_FALSE(session.OpenDevice());
    EXPECT_EQ(session.ErrorText(), GetText(kTextRemoveRuim));
}

TEST_F(CardSession, StoredNetworkNameSurvivesTheSession)
{
    {
        auto devices = platform::CreateDeviceEnumerator();
        CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
        // The first session is destroyed at the closing brace; the second reads the name back, so
        // the name is stored outside the session object.
        session.SetNetworkName("China Telecom");
    }
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    EXPECT_EQ(session.NetworkName(), "China Telecom");
}

namespace {
class CardKinds : public Session {
protected:
    // Starts a simulated card of the given kind and face that lists itself in the test's table. A
    // failed start is reported, but the card is still returned.
    std::unique_ptr<cardsim::SimCard> Start(cardsim::CardKind kind, cardsim::CardFace face)
    {
        cardsim::Options options;
        options.runDir = env.root + "/ports";
        options.deviceTablePath = tablePath;
        options.kind = kind;
        options.face = face;
        options.state.ruim = cardsim::RuimState::Absent;
        auto card = std::make_unique<cardsim::SimCard>(options);
        EXPECT_TRUE(card->Start()) << card->LastError();
        return card;
    }
};
} // namespace

TEST_F(CardKinds, EachCardKindIsDetectedAfterTheSwitchFromItsCdromFace)
{
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    // A PC card's identifiers carry no interface number, so its ports are
    // never taken for the card's interfaces: the session cannot use it.
    struct Case {
        cardsim::CardKind kind;
        bool usable, interface1;
    } cases[] = {{cardsim::CardKind::Usb, true, true},
                 {cardsim::CardKind::UsbInterface2, true, false},
                 {cardsim::CardKind::Pcmcia, false, false}};
    for (const auto &c : cases) {
        // Each kind starts with its CD-ROM face, so detection fails until SwitchCardToModem makes
        // it show its modem face.
        auto card = Start(c.kind, cardsim::CardFace::Cdrom);
        auto devices = platform::CreateDeviceEnumerator();
        CConnectionSettings settings;
        std::string error;
        EXPECT_FALSE(DetectDevice(*devices, settings, error)) << "only the CD-ROM shows before the switch";

        SwitchCardToModem(*devices);
        ASSERT_TRUE(card->WaitFace(cardsim::CardFace::Modem, 5000)) << cardsim::CardKindName(c.kind);
        // A PC card is never usable: detection still fails after the switch, and the loop goes on
        // to the next kind.
        if (!c.usable) {
            EXPECT_FALSE(DetectDevice(*devices, settings, error)) << cardsim::CardKindName(c.kind);
            continue;
        }
        ASSERT_TRUE(DetectDevice(*devices, settings, error)) << cardsim::CardKindName(c.kind) << ": " << error;
        EXPECT_EQ(settings.modemPort, card->PortPath(cardsim::Port::Modem)) << cardsim::CardKindName(c.kind);
        // A UsbInterface2 card leaves interface 1 empty, while interface 2 is found for every
        // usable kind.
        EXPECT_EQ(settings.interface1Port.empty(), !c.interface1) << cardsim::CardKindName(c.kind);
        EXPECT_FALSE(settings.interface2Port.empty()) << cardsim::CardKindName(c.kind);
        // Stops this card before the next kind starts on the same table.
        card.reset();
    }
}

TEST_F(CardKinds, WithoutInterfaceOneTheSessionUsesDevServiceOnTheModemPort)
{
    platform_testing::ScopedProgramPath inBuild(std::string(SUITE_BIN_DIR) + "/CardDash");
    // This card has no interface 1, so the session uses DevService. The bytes the card receives on
    // its modem port show where the service talks.
    auto card = Start(cardsim::CardKind::UsbInterface2, cardsim::CardFace::Modem);
    {
        auto devices = platform::CreateDeviceEnumerator();
        CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
        ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
        EXPECT_FALSE(session.UsesRelayer());
        ASSERT_NE(session.Service(), nullptr);
        auto received = card->Received(cardsim::Port::Modem);
        EXPECT_FALSE(received.empty()) << "the service talks on the modem port";
    }
}

TEST_F(CardKinds, WithDevServiceTheServiceMakesWayForTheConnectionAndComesBack)
{
    env.Set("CARDDASH_RAS", "direct");
    platform_testing::ScopedProgramPath inBuild(std::string(SUITE_BIN_DIR) + "/CardDash");
    auto card = Start(cardsim::CardKind::UsbInterface2, cardsim::CardFace::Modem);
    {
        auto devices = platform::CreateDeviceEnumerator();
        CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
        ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
        ASSERT_TRUE(session.StartDialThread());
        ASSERT_TRUE(owner.WaitForDialState(platform::kRasConnected));
        // While connected through DevService the service is released, and it is created again
        // after the hang-up.
        EXPECT_EQ(session.Service(), nullptr) << "released: the modem port belongs to the connection";
        EXPECT_EQ(card->State().baud, 230400) << "the card was set to 230400 first";

        session.Disconnect();
        ASSERT_TRUE(owner.events.WaitFor<events::DialEnded>());
        EXPECT_NE(session.Service(), nullptr) << "reopened after the hang-up";
    }
}

TEST_F(CardSession, ADroppedConnectionIsRedialledAfterFiveSeconds)
{
    env.Set("CARDDASH_RAS", "direct");
    // The 20 and the 40 here match the Advance(20) and Advance(40) steps below.
    card->SetDialTiming(20, 40);
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    ASSERT_TRUE(session.OpenDevice()) << session.ErrorText();
    ASSERT_TRUE(session.Settings().reconnectAutomatically);
    ASSERT_TRUE(session.StartDialThread());
    ASSERT_TRUE(owner.WaitForDialState(platform::kRasConnected));
    ASSERT_TRUE(WaitUntil([&] { return session.Connection().Meter().Update().elapsed >= 1; }));
    // Clears earlier events so the waits below see only events from after the drop.
    owner.events.Clear();

    // From the drop on, the waits run on a test clock; the ones already
    // under way finish on the system clock.
    platform::TestClock clock;
    // Installed only now, so waits already under way keep the system clock.
    auto scoped = std::make_unique<platform::ScopedClock>(clock);
    const uint64_t dropped = clock.NowMs();
    ASSERT_TRUE(card->DropDataCall());
    // The dial thread sees the drop, stores the record, shows the
    // reconnecting display and waits five seconds on the test clock.
    ASSERT_TRUE(clock.WaitForDeadline(dropped + kReconnectDelayMs));
    {
        std::lock_guard<std::mutex> lock(owner.mutex);
        EXPECT_NE(std::find(owner.shown.begin(), owner.shown.end(), "reconnecting"), owner.shown.end());
    }
    EXPECT_EQ(session.Records().Count(), 1u) << "the dropped connection's record";
    // One millisecond before the delay nothing is redialled; the last millisecond starts the
    // second dial.
    clock.Advance(kReconnectDelayMs - 1);
    EXPECT_EQ(card->State().dataCall.dialled.size(), 1u) << "not redialled a millisecond early";
    clock.Advance(1);
    // Waits in real time for the simulator to see the redial once the test clock reaches the
    // delay.
    ASSERT_TRUE(card->WaitDataCall(cardsim::DataCallState::Dialling, 5000));
    clock.Advance(20); // the network's answer
    ASSERT_TRUE(owner.WaitForDialState(platform::kRasConnected)) << "connected again";
    EXPECT_EQ(card->State().dataCall.dialled.size(), 2u);

    // Program end: the hang-up's silence before "+++" (the back end's
    // default second) and the card's after it pass on the test clock.
    // The back end's idle fill is due a second after the connection; one
    // millisecond on, the hang-up's silence cannot be mistaken for it.
    card->SetDataRate(0);
    EXPECT_TRUE(clock.WaitForDeadline(clock.NowMs() + platform::DirectRasOptions().idleFillMs));
    clock.Advance(1);
    const uint64_t start = clock.NowMs();
    // Shutdown runs on its own thread because it blocks on the test clock, which only this thread
    // advances.
    auto shutdown = std::async(std::launch::async, [&] { session.Shutdown(); });
    // Each WaitForDeadline confirms the back end is blocked at that deadline before the clock
    // moves: first the guard silence before "+++", then 40 ms more for the card.
    EXPECT_TRUE(clock.WaitForDeadline(start + platform::DirectRasOptions().guardMs));
    clock.Advance(platform::DirectRasOptions().guardMs);
    EXPECT_TRUE(clock.WaitForDeadline(start + platform::DirectRasOptions().guardMs + 40));
    clock.Advance(40);
    // The ten-second real wait bounds the shutdown, so a hang fails the test instead of blocking
    // it.
    EXPECT_EQ(shutdown.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(card->WaitDataCall(cardsim::DataCallState::Idle, 5000));
}

TEST_F(Session, AMissingServiceLibraryGivesTheSilentCardText)
{
    // The program path points into an empty folder, so no service library is found and LoadService
    // reports the port-not-opened text.
    platform_testing::ScopedProgramPath nowhere(env.root + "/nowhere/CardDash");
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
    session.Settings().modemPort = "/tmp/none/modem";
    EXPECT_FALSE(session.LoadService());
    EXPECT_EQ(session.ErrorText(), GetText(kTextPortNotOpened));
}

namespace {
// A root service whose R-UIM query never succeeds; each query costs 1000 ms
// on the test clock, as a silent card's does.
struct FailingCommon : IDMCommon, IDMService {
    // Also the service itself: GetCommonService returns this, so one object answers both
    // interfaces.
    platform::ManualClock &clock;
    int ruimQueries = 0;
    bool baudAnswered = true; // false: a card that answers nothing at all
    explicit FailingCommon(platform::ManualClock &c) : clock(c) {}
    // Each query costs 1000 ms on the test clock and fails with result 2, so a thirty-second wait
    // makes about thirty queries.
    bool IsRUIMPresent(int *res) override
    {
        ++ruimQueries;
        clock.Advance(1000);
        *res = 2;
        return false;
    }
    bool IsRUIMSupported(int *res) override { return *res = 0, true; }
    bool IsRUIMLocked(int *res) override { return *res = 0, false; }
    int InputPin(const std::string &, int *res) override { return *res = 1, 0; }
    int QueryPinCount(int *res) override { return *res = 1, 0; }
    int QueryPukCount(int *res) override { return *res = 1, 0; }
    int UnlockPuk(const std::string &, const std::string &, int *res) override { return *res = 1, 0; }
    int ModifyPin(const std::string &, const std::string &, int *res) override { return *res = 1, 0; }
    int EnablePin(const std::string &, int, int *res) override { return *res = 1, 0; }
    bool Reserved9(int *res) override { return *res = 3, false; }
    TCDMATime QueryCDMATime(int *res) override { return *res = 1, TCDMATime{}; }
    int QuerySignalLevel(int *res) override { return *res = 1, 0; }
    int QuerySystemMode(int *res) override { return *res = 1, 0; }
    const char *QueryVersion(int *res) override { return *res = 1, ""; }
    bool Reserved14(int *res) override { return *res = 3, false; }
    void Reserved15(int, int *res) override { *res = 3; }
    // Answers 115200 at once when baudAnswered is set; otherwise the query costs 1000 ms and fails
    // with result 2.
    int QueryBaud(int *res) override
    {
        if (baudAnswered) return *res = 0, 115200;
        clock.Advance(1000);
        return *res = 2, 0;
    }
    int SetBaud(int, int *res) override { return *res = 0, 0; }
    bool IsCallLocked(int, int *res) override { return *res = 0, false; }
    int SetCallLock(int, bool, int *res) override { return *res = 0, 0; }
    void PowerOff(bool, int *res) override { *res = 0; }
    void QueryAudioPath(int32_t *value, int *res) override { *value = 0, *res = 0; }
    int QueryNetworkMode(int *res) override { return *res = 3, 0; }
    void SetNetworkMode(int, int *res) override { *res = 3; }
    void Reserved24(int32_t *, int *res) override { *res = 3; }
    uint16_t Reserved25(int) override { return 0; }
    int Reserved26(int, void *, int) override { return 0; }
    void SetEventHandler(void *) override {}
    IDMCommon *GetCommonService() override { return this; }
    IVoiceService *GetVoiceService() override { return nullptr; }
    ISMS *GetSMSService() override { return nullptr; }
    IPhonebookService *GetPhonebookService() override { return nullptr; }
    void EnableLog(bool) override {}
};

// Hands out the one given service for every port and speed and never frees it; the test owns the
// service object.
struct OneServiceLibrary : IServiceLibrary {
    IDMService *service;
    explicit OneServiceLibrary(IDMService *s) : service(s) {}
    bool Load(const std::string &) override { return true; }
    bool IsLoaded() const override { return true; }
    IDMService *Create(const std::string &, int) override { return service; }
    void Release(IDMService *) override {}
    void Free() override {}
};
} // namespace

TEST_F(Session, AnRuimQueryThatKeepsFailingGivesUpAfterThirtySeconds)
{
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    FailingCommon service(clock);
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<OneServiceLibrary>(&service), nullptr);
    session.Settings().modemPort = "/tmp/none/modem";
    // Loading succeeds because QueryBaud answers; only the R-UIM wait fails.
    ASSERT_TRUE(session.LoadService());
    const uint64_t start = clock.NowMs();
    EXPECT_FALSE(session.WaitForCard());
    EXPECT_EQ(session.ErrorText(), GetText(kTextCardNotAnswering)) << "the port opened: the card is off or silent";
    // The wait lasts at least kCardWaitMs of test time and ends within 2 s more, a query's cost
    // plus margin.
    EXPECT_GE(clock.NowMs() - start, kCardWaitMs);
    EXPECT_LT(clock.NowMs() - start, kCardWaitMs + 2000);
    EXPECT_GT(service.ruimQueries, 10) << "asked again and again";
}

TEST_F(Session, APortThatOpensOnACardThatNeverAnswersIsToldAsACardThatIsOff)
{
    // A card switched off when the last program ended: its ports open, it
    // answers nothing, on either speed, in either window.
    platform::ManualClock clock;
    platform::ScopedClock scope(clock);
    FailingCommon service(clock);
    // With the baud query also failing, LoadService spends both windows and then fails with the
    // not-answering text rather than port-not-opened.
    service.baudAnswered = false;
    auto devices = platform::CreateDeviceEnumerator();
    CMobileManager session(owner, *devices, std::make_unique<OneServiceLibrary>(&service), nullptr);
    session.Settings().modemPort = "/tmp/none/modem";
    const uint64_t start = clock.NowMs();
    EXPECT_FALSE(session.LoadService());
    EXPECT_GE(clock.NowMs() - start, 2u * kServiceWindowMs) << "within the two windows, not before";
    EXPECT_LT(clock.NowMs() - start, 2u * kServiceWindowMs + 5000);
    EXPECT_EQ(session.ErrorText(), GetText(kTextCardNotAnswering));
    EXPECT_NE(GetText(kTextCardNotAnswering), GetText(kTextPortNotOpened));
}
