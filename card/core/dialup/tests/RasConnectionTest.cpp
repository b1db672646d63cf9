// The dial-up connection over a scripted dial-up layer: the entry written
// from the settings (options, addresses, encryption, the call order), the
// dial and its events routed to the listener, the status, the repeated
// hang-up, the statistics behind the meter, and the state texts.
#include "card/RasConnection.h"
#include "card/TextTable.h"
#include "card_testing/FakeRas.h"
#include "card/CoreNames.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

using namespace carddash;
using card_testing::FakeRas;
using card_testing::ScopedRas;
using platform_testing::TempEnvironment;

namespace {

// Records each event's message, state and error under a lock and wakes any waiter, so a test can
// wait for events delivered from another thread; the fourth argument is ignored.
struct RecordingListener : IRasListener {
    void OnRasEvent(uint32_t message, uint32_t state, uint32_t error, uint32_t) override
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back({message, state, error});
        changed.notify_all();
    }
    // Returns false if fewer than count events arrived within five seconds; the predicate form
    // also covers events recorded before the wait began and spurious wakeups.
    bool WaitCount(size_t count)
    {
        std::unique_lock<std::mutex> guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(5), [&] { return events.size() >= count; });
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::array<uint32_t, 3>> events;
};

// The phone number and user name here are what the fake's recorded "Dial #777 card" call is
// checked against.
CConnectionSettings Settings()
{
    CConnectionSettings settings;
    settings.phoneNumber = "#777";
    settings.userName = "card";
    settings.password = "secret";
    settings.modemDeviceName = "Velmar USB Modem FFFE";
    return settings;
}

} // namespace

// Parsing is lenient: missing parts read as zero, parts past the fourth are dropped, and a part
// out of range or not a number reads as zero, so "256.x.7." gives 0, 0, 7, 0.
TEST(RasConnection, DottedQuadsAndStateTexts)
{
    struct Quad {
        const char *text;
        std::array<uint8_t, 4> bytes;
    } quads[] = {
        {"192.168.1.20", {192, 168, 1, 20}}, {"", {0, 0, 0, 0}},        {"10.1", {10, 1, 0, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},         {"256.x.7.", {0, 0, 7, 0}}, {"61.139.2.69", {61, 139, 2, 69}},
    };
    for (const Quad &q : quads)
        EXPECT_EQ(ParseDottedQuad(q.text), q.bytes) << q.text;

    // Several states may share a text (3 and 4 both give 126), and a state with no entry gives 0,
    // for which StateText is the empty string rather than a table lookup.
    const std::pair<uint32_t, int> texts[] = {
        {0, 123}, {1, 124}, {2, 125}, {3, 126}, {4, 126}, {5, 127},      {6, 261},      {10, 262},
        {12, 263}, {21, 265}, {0x2000, 129}, {0x2001, 252}, {7, 0}, {14, 0}, {0x1000, 0},
    };
    for (const auto &[state, number] : texts) {
        EXPECT_EQ(StateTextNumber(state), number) << state;
        EXPECT_EQ(StateText(state), number ? GetText(number) : std::string()) << state;
    }
}

TEST(RasConnection, EntryCarriesTheSettings)
{
    CRasEntryWriter writer("Velmar USB Modem FFFE");
    // The passed options are OR'ed onto a base of 0x05200010, and a static address or name servers
    // add low bits; for example PAP passes 0x00040000 and expects 0x05240010 with encryption type
    // 3.
    struct Case {
        const char *name;
        std::string staticIp, dns1, dns2;
        uint32_t options;
        uint32_t expectedOptions;
        uint32_t encryption;
    } cases[] = {
        {"plain", "", "", "", 0, 0x05200010, 0},
        {"CHAP and PAP", "", "", "", 0x08040000, 0x05240010 | 0x08000000, 3},
        {"PAP", "", "", "", 0x00040000, 0x05240010, 3},
        {"name servers", "", "", "10.0.0.2", 0, 0x05200014, 0},
        {"address", "10.0.0.9", "1.2.3.4", "", 0, 0x05200016, 0},
    };
    // These fields are the same in every case: the phone number as given, the device name from the
    // writer's constructor, and fixed protocol, framing, device and entry types.
    for (const Case &c : cases) {
        platform::RasEntry e = writer.BuildEntry("#777", c.staticIp, c.dns1, c.dns2, c.options);
        EXPECT_EQ(e.options, c.expectedOptions) << c.name;
        EXPECT_EQ(e.encryptionType, c.encryption) << c.name;
        EXPECT_EQ(e.localPhoneNumber, "#777");
        EXPECT_EQ(e.networkProtocols, 4u);
        EXPECT_EQ(e.framingProtocol, 1u);
        EXPECT_EQ(e.deviceType, "modem");
        EXPECT_EQ(e.deviceName, "Velmar USB Modem FFFE");
        EXPECT_EQ(e.entryType, 1u);
    }
    // With both name servers given, the second lands in dnsAddressAlt, and the static address
    // fills ipAddress in dotted order.
    platform::RasEntry e = writer.BuildEntry("#777", "10.0.0.9", "1.2.3.4", "5.6.7.8", 0);
    EXPECT_EQ(std::vector<uint8_t>(e.ipAddress, e.ipAddress + 4), (std::vector<uint8_t>{10, 0, 0, 9}));
    EXPECT_EQ(std::vector<uint8_t>(e.dnsAddressAlt, e.dnsAddressAlt + 4), (std::vector<uint8_t>{5, 6, 7, 8}));
}

TEST(RasConnection, WriteReplacesTheEntryThenItsDialParameters)
{
    TempEnvironment env;
    FakeRas fake;
    ScopedRas scoped(fake);
    CRasEntryWriter writer("Velmar USB Modem FFFE");
    // The entry is always named "High Speed Data", and the order is checked exactly: the old entry
    // is deleted before the name is validated, the properties are set, and the dial parameters
    // come last.
    EXPECT_TRUE(writer.Write("#777", "", "", "", "card", "secret", 0));
    EXPECT_EQ(fake.Calls(), (std::vector<std::string>{"DeleteEntry High Speed Data", "ValidateEntryName High Speed Data",
                                                     "SetEntryProperties High Speed Data",
                                                     "SetEntryDialParams High Speed Data keep"}));
    EXPECT_EQ(fake.dialParams.userName, "card");
    EXPECT_EQ(fake.dialParams.password, "secret");
    EXPECT_EQ(fake.dialParams.phoneNumber, "#777");

    // A failing properties call stops Write before the dial parameters, so it is the last call
    // recorded.
    fake.propertiesResult = platform::kRasErrorDeviceDoesNotExist;
    fake.calls.clear();
    EXPECT_FALSE(writer.Write("#777", "", "", "", "card", "secret", 0));
    EXPECT_EQ(fake.Calls().back(), "SetEntryProperties High Speed Data");
    fake.propertiesResult = 0;
    // A failure of the dial parameters or of the name check also makes Write return false.
    fake.dialParamsResult = platform::kRasErrorCannotFindEntry;
    EXPECT_FALSE(writer.Write("#777", "", "", "", "card", "secret", 0));
    fake.dialParamsResult = 0;
    fake.validateResult = platform::kRasErrorInvalidName;
    EXPECT_FALSE(writer.Write("#777", "", "", "", "card", "secret", 0));
}

TEST(RasConnection, DialRoutesEventsToTheListenerAndHangsUpUntilTheHandleIsGone)
{
    TempEnvironment env;
    FakeRas fake;
    ScopedRas scoped(fake);
    RecordingListener listener;
    CRasConnection connection;
    // The listener is set before Dial so that events reported during the dial have somewhere to
    // go.
    connection.SetListener(&listener);
    ASSERT_TRUE(connection.Dial(Settings(), 0));
    // The handle is nonzero only after a successful dial; a second Dial on the same connection is
    // refused while it is held.
    const platform::RasHandle handle = connection.Handle();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(fake.Calls().back(), "Dial #777 card");
    // Only one dial per connection at a time.
    EXPECT_FALSE(connection.Dial(Settings(), 0));

    // Events are routed by handle, so of these three deliveries only two are recorded; the second
    // carries the dial event message with state 0x2000 and no error.
    fake.Deliver(handle, platform::kRasOpenPort);
    fake.Deliver(handle + 100, platform::kRasOpenPort); // nobody's handle: dropped
    fake.Deliver(handle, platform::kRasConnected);
    ASSERT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(listener.events[1], (std::array<uint32_t, 3>{platform::kRasDialEventMessage, 0x2000, 0}));

    // The error is preset to 99 to show that GetStatus overwrites it, here with 0.
    uint32_t error = 99;
    EXPECT_EQ(connection.GetStatus(error), platform::kRasConnected);
    EXPECT_EQ(error, 0u);
    // The counters are 64-bit: 6000000000 does not fit in 32 bits and still comes back unchanged.
    fake.statistics.bytesXmited = 6000000000; // beyond 32 bits
    fake.statistics.bytesRcved = 1536;
    uint64_t sent = 0, received = 0;
    ASSERT_TRUE(connection.ReadCounters(sent, received));
    EXPECT_EQ(sent, 6000000000u);
    EXPECT_EQ(received, 1536u);

    // The handle lingers for three status queries after the hang-up.
    fake.statusQueriesBeforeGone = 3;
    // HangUp repeats the hang-up until the handle is gone, four calls with the fake holding it for
    // three queries, and then clears the handle.
    connection.HangUp();
    EXPECT_EQ(connection.Handle(), 0u);
    auto calls = fake.Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "HangUp " + std::to_string(handle)), 4);
    // After the hang-up the status is disconnected and the counters can no longer be read.
    EXPECT_EQ(connection.GetStatus(error), platform::kRasDisconnected);
    EXPECT_FALSE(connection.ReadCounters(sent, received));
    // Unregistered: events of the old handle reach nobody.
    fake.Deliver(handle, platform::kRasDisconnected);
    EXPECT_EQ(listener.events.size(), 2u);
}

// Events that the dial-up layer reports from its own thread before Dial has returned must still
// reach the listener.
TEST(RasConnection, EventsOfTheDialWaitForTheRegistration)
{
    TempEnvironment env;
    // A dial-up layer whose callback thread reports at once, while the dial
    // call has not returned yet.
    struct EagerRas : FakeRas {
        uint32_t Dial(const platform::RasDialParams &p, platform::RasDialCallback cb,
                      platform::RasHandle &h) override
        {
            // The handle is copied before the thread starts, because h refers to the caller's
            // variable and must not be read after Dial returns.
            uint32_t result = FakeRas::Dial(p, cb, h);
            const platform::RasHandle handle = h;
            reporter = std::thread([cb, handle] { cb(handle, platform::kRasDialEventMessage, 0, 0, 0); });
            return result;
        }
        std::thread reporter;
    } eager;
    ScopedRas scoped(eager);
    RecordingListener listener;
    CRasConnection connection;
    connection.SetListener(&listener);
    ASSERT_TRUE(connection.Dial(Settings(), 0));
    EXPECT_TRUE(listener.WaitCount(1));
    // The reporter is joined before the fake goes out of scope, since destroying a joinable
    // std::thread terminates the program.
    eager.reporter.join();
    connection.HangUp();
}

// A failed dial keeps the handle at 0, HangUp then makes no call, and GetStatus reports
// disconnected without touching the error, which stays 5.
TEST(RasConnection, FailedDialLeavesNoHandle)
{
    TempEnvironment env;
    FakeRas fake;
    ScopedRas scoped(fake);
    CRasConnection connection;
    fake.dialResult = platform::kRasErrorPortNotAvailable;
    EXPECT_FALSE(connection.Dial(Settings(), 0));
    EXPECT_EQ(connection.Handle(), 0u);
    connection.HangUp(); // nothing to hang up
    EXPECT_EQ(fake.Calls().back(), "Dial #777 card");
    uint32_t error = 5;
    EXPECT_EQ(connection.GetStatus(error), platform::kRasDisconnected);
    EXPECT_EQ(error, 5u);

    fake.dialResult = 0;
    fake.propertiesResult = platform::kRasErrorWrongInfo;
    // Dial writes the entry first, so a failing properties call stops it before any dial is made.
    EXPECT_FALSE(connection.Dial(Settings(), 0));
    EXPECT_EQ(fake.Calls().back(), "SetEntryProperties High Speed Data");
}

// Each required protocol adds its own bit: CHAP gives 0x08000000, and PAP adds 0x00040000.
TEST(RasConnection, OptionsOfTheSettings)
{
    TempEnvironment env;
    CConnectionSettings settings;
    EXPECT_EQ(DialOptions(settings), 0u);
    settings.requireChap = true;
    EXPECT_EQ(DialOptions(settings), 0x08000000u);
    settings.requirePap = true;
    EXPECT_EQ(DialOptions(settings), 0x08040000u);
}

TEST(RasConnection, BackEndSettingInTheConfigurationKey)
{
    TempEnvironment env;
    // A missing value, or one that is neither "direct" nor "pppd", gives the automatic back end.
    EXPECT_EQ(ConfiguredRasBackend(), platform::RasBackend::Automatic);
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kConfigKey));
    ASSERT_TRUE(key.SetString(kValueRasBackend, "direct"));
    EXPECT_EQ(ConfiguredRasBackend(), platform::RasBackend::Direct);
    ASSERT_TRUE(key.SetString(kValueRasBackend, "pppd"));
    EXPECT_EQ(ConfiguredRasBackend(), platform::RasBackend::Pppd);
    ASSERT_TRUE(key.SetString(kValueRasBackend, "carrier pigeon"));
    EXPECT_EQ(ConfiguredRasBackend(), platform::RasBackend::Automatic);
}
