// The quick-connect program's rules without a window or a card: the card it
// accepts, the status texts, the after-connect address and the opener that
// receives it, the lock-code question, the removal check, the tray menu and
// the acceleration client.
#include "quickdial/QuickDialRules.h"
#include "QuickDialFakes.h"
#include "quickdial/QuickDialNames.h"

#include "card/CoreNames.h"
#include "card/LockCodeStore.h"
#include "card/TextTable.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "platform/DeviceTable.h"
#include "platform/Processes.h"
#include "platform/Ras.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

extern char **environ;

using namespace quickdial;

namespace {

using quickdial_testing::RecordingOpener;

// Plays the address dialog without a window: it keeps every address it was shown, and only on OK
// overwrites the caller's address with the typed one. On Cancel the caller's string is left as it
// was.
struct ScriptedAddressDialog : IAddressDialog {
    bool ok = true;
    std::string typed;
    std::vector<std::string> shown;
    // Returns the scripted answer, so callers can tell OK from Cancel by the result alone.
    bool EditAddress(std::string &address) override
    {
        shown.push_back(address);
        if (ok) address = typed;
        return ok;
    }
};

// The USB card's three rows share one id stem and differ only in the trailing interface part: the
// modem row and two port rows.
const platform::DeviceTableEntry kUsbModem{"Modem",
                                           "USB\\VID_3A9C&PID_FFFE&MI_00",
                                           "USB\\VID_3A9C&PID_FFFE&MI_00\\7&1&0&0000",
                                           "/dev/sim-modem",
                                           "Velmar USB Modem FFFE",
                                           true,
                                           0};
const platform::DeviceTableEntry kUsbPort1{"Ports",
                                           "USB\\VID_3A9C&PID_FFFE&MI_01",
                                           "USB\\VID_3A9C&PID_FFFE&MI_01\\7&1&0&0001",
                                           "/dev/sim-if1",
                                           "Velmar USB Port 1",
                                           true,
                                           0};
const platform::DeviceTableEntry kUsbPort2{"Ports",
                                           "USB\\VID_3A9C&PID_FFFE&MI_02",
                                           "USB\\VID_3A9C&PID_FFFE&MI_02\\7&1&0&0002",
                                           "/dev/sim-if2",
                                           "Velmar USB Port 2",
                                           true,
                                           0};
// The PCMCIA rows use the same modem device path as the USB modem, so the rule that rejects them
// cannot depend on the path.
const platform::DeviceTableEntry kPcmciaModem{
    "Modem", "PCMCIA\\CDMA1X-CARD-3EA2", "PCMCIA\\CDMA1X-CARD-3EA2\\1", "/dev/sim-modem", "PC Card Modem", true, 0};
const platform::DeviceTableEntry kPcmciaPort{
    "Ports", "PCMCIA\\CDMA1X-SMUX-D15A", "PCMCIA\\CDMA1X-SMUX-D15A\\1", "/dev/sim-mux1", "Multiplexer channel 1", true,
    0};

// SetUp points the device-table variable at a file in the temporary root before the enumerator is
// created. Each test can then rewrite that file with WriteDeviceTable and the same enumerator
// reads the new rows.
class QuickDialRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        table = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, table);
        devices = platform::CreateDeviceEnumerator();
    }
    platform_testing::TempEnvironment env;
    std::string table;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
};

} // namespace

// Only a USB modem together with at least one interface port counts as found. The "ports without
// modem" row shows the interface ports are still filled in when detection fails.
TEST_F(QuickDialRules, OnlyAUsbCardWithAnInterfacePortIsUsable)
{
    struct Case {
        const char *name;
        std::vector<platform::DeviceTableEntry> rows;
        bool found;
        const char *port1, *port2, *modemName;
    } cases[] = {
        {"usb card", {kUsbModem, kUsbPort1, kUsbPort2}, true, "/dev/sim-if1", "/dev/sim-if2", "Velmar USB Modem FFFE"},
        {"usb card with interface 2 only", {kUsbModem, kUsbPort2}, true, "", "/dev/sim-if2", "Velmar USB Modem FFFE"},
        {"pcmcia card", {kPcmciaModem, kPcmciaPort}, false, "", "", ""},
        {"modem without ports", {kUsbModem}, false, "", "", ""},
        {"ports without modem", {kUsbPort1, kUsbPort2}, false, "/dev/sim-if1", "/dev/sim-if2", ""},
        {"no card", {}, false, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(platform::WriteDeviceTable(table, c.rows));
        carddash::CConnectionSettings settings;
        // A non-empty starting name shows that a found card overwrites it with the modem row's
        // name.
        settings.modemDeviceName = "stale";
        std::string error;
        EXPECT_EQ(DetectQuickDialDevice(*devices, settings, error), c.found);
        // Every failed case reports the same no-card text, whether the card is PCMCIA, lacks ports
        // or is absent.
        EXPECT_EQ(error, c.found ? "" : carddash::GetText(kTextNoCard));
        EXPECT_EQ(settings.interface1Port, c.port1);
        EXPECT_EQ(settings.interface2Port, c.port2);
        // The modem fields are checked only for found cards; after a failure their values are not
        // part of the rule.
        if (c.found) {
            EXPECT_EQ(settings.modemPort, "/dev/sim-modem");
            EXPECT_EQ(settings.modemDeviceName, c.modemName);
        }
    }
}

TEST(QuickDialTexts, DialErrorNamesTheNumberAndItsTextInTheReadersLanguage)
{
    // The Chinese table's texts of 680, 691 and 629.
    carddash::TextTable().LoadFromText("704;;;no dial tone (zh)\n705;;;denied (zh)\n692;;;closed (zh)\n");
    // The status wins over the last dial result when both are set. For example, 629 with last dial
    // 680 shows "629 :…". A zero status falls back to the last dial, and two zeros give an empty
    // text.
    struct Case {
        uint32_t status, lastDial;
        const char *shown;
    } cases[] = {
        {680, 0, "680 :no dial tone (zh)"}, {0, 691, "691 :denied (zh)"}, {629, 680, "629 :closed (zh)"}, {0, 0, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(DialErrorText(c.status, c.lastDial), c.shown) << c.status << " " << c.lastDial;
    // A table without the dial-up errors: the system's text.
    carddash::TextTable().LoadFromText("");
    // With no table entry, the system's RAS text follows the same "number :" prefix.
    EXPECT_EQ(DialErrorText(680, 0), "680 :" + platform::RasErrorText(680));
}

// Bytes and bytes per second are divided by 1024 and printed with three decimals. For example,
// 10752 received becomes 10.500 KB and a rate of 512 becomes 0.500 KBPS.
TEST(QuickDialTexts, TrafficShowsBothDirectionsInKilobytes)
{
    carddash::TTrafficBlock block;
    block.sent = 2048;
    block.sendRate = 1024;
    block.received = 10752;
    block.receiveRate = 512;
    EXPECT_EQ(TrafficText(block), carddash::GetText(kTextSent) + ":\r\n2.000 KB / 1.000 KBPS\r\n" +
                                      carddash::GetText(kTextReceived) + ":\r\n10.500 KB / 0.500 KBPS\r\n");
}

// A stored address is opened in preference to the command line, and the command-line address is
// written only when nothing was stored. With neither address, nothing is opened and the call
// returns an empty string.
TEST_F(QuickDialRules, StoredAddressWinsAndACommandLineAddressIsStored)
{
    struct Case {
        const char *stored;
        const char *commandLine;
        std::vector<std::string> opened;
        const char *storedAfter;
    } cases[] = {
        {"", "", {}, ""},
        {"", "http://portal.example/start", {"http://portal.example/start"}, "http://portal.example/start"},
        {"http://stored.example/", "http://portal.example/start", {"http://stored.example/"}, "http://stored.example/"},
        {"http://stored.example/", "", {"http://stored.example/"}, "http://stored.example/"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " | " + c.commandLine);
        // Deleting the configuration key gives every case a clean start with no stored address.
        platform::RegistryKey::DeleteKey(platform::RegHive::LocalMachine, carddash::kConfigKey);
        if (*c.stored) {
            ASSERT_TRUE(WriteStoredAddress(c.stored));
        }
        RecordingOpener opener;
        // The return value is the address handed to the opener, or empty when none was opened.
        EXPECT_EQ(OpenAfterConnectAddress(c.commandLine, opener), c.opened.empty() ? "" : c.opened.front());
        EXPECT_EQ(opener.Opened(), c.opened);
        EXPECT_EQ(ReadStoredAddress(), c.storedAfter);
    }
    // A second run without a command line opens the address stored by the first.
    platform::RegistryKey::DeleteKey(platform::RegHive::LocalMachine, carddash::kConfigKey);
    RecordingOpener first, second;
    OpenAfterConnectAddress("http://portal.example/start", first);
    OpenAfterConnectAddress("", second);
    EXPECT_EQ(second.Opened(), std::vector<std::string>{"http://portal.example/start"});
}

// Reading returns at most 1023 bytes: 1500 bytes written come back as the first 1023.
TEST_F(QuickDialRules, AnOverlongStoredAddressReadsAsItsFirst1023Bytes)
{
    ASSERT_TRUE(WriteStoredAddress(std::string(1500, 'a')));
    EXPECT_EQ(ReadStoredAddress(), std::string(1023, 'a'));
}

TEST_F(QuickDialRules, TheAddressReachesTheOpenerAsOneArgumentWithoutAShell)
{
    // A stand-in xdg-open first on PATH reports its arguments through a FIFO.
    const std::string bin = env.root + "/fakebin", fifo = env.root + "/args.fifo";
    std::filesystem::create_directories(bin);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    {
        std::ofstream script(bin + "/xdg-open");
        // The script writes its argument count and first argument into the FIFO, so the test sees
        // exactly how the opener split the address.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << fifo << "'\n";
    }
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    env.Set("PATH", bin + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"));
    const std::string marker = env.root + "/shell-ran";
    // The address holds a space, a semicolon and a command substitution. A shell would split it or
    // run touch and create the marker file.
    const std::string address = "http://portal.example/a b;touch " + marker + "&x=$(touch " + marker + ")";

    CDesktopOpener opener;
    ASSERT_TRUE(opener.OpenTarget(address));
    // Opening the FIFO for reading blocks until the script opens it for writing, and reading to
    // the end waits for the script to finish.
    std::ifstream in(fifo);
    std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "1|" proves the whole address arrived as a single argument.
    EXPECT_EQ(seen, "1|" + address);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(QuickDialRules, AddressSettingsWriteTheEditedOrTheStoredAddress)
{
    ASSERT_TRUE(WriteStoredAddress("http://old.example/"));
    ScriptedAddressDialog dialog;
    dialog.typed = "http://new.example/";
    EXPECT_EQ(EditStoredAddress(dialog), "http://new.example/");
    EXPECT_EQ(dialog.shown, std::vector<std::string>{"http://old.example/"});
    EXPECT_EQ(ReadStoredAddress(), "http://new.example/");

    // Cancel leaves the stored address as it was and returns it, ignoring what was typed.
    dialog.ok = false;
    dialog.typed = "http://ignored.example/";
    EXPECT_EQ(EditStoredAddress(dialog), "http://new.example/");
    EXPECT_EQ(ReadStoredAddress(), "http://new.example/");

    // Without the key, Cancel still creates it with the (empty) address.
    ASSERT_TRUE(platform::RegistryKey::DeleteKey(platform::RegHive::LocalMachine, carddash::kConfigKey));
    // Even on Cancel, a missing configuration key is created, and the returned address is empty.
    EXPECT_EQ(EditStoredAddress(dialog), "");
    platform::RegistryKey key;
    EXPECT_TRUE(key.Open(platform::RegHive::LocalMachine, carddash::kConfigKey));
}

// Only lock type 1 asks for the code. Type 0 and type 2 start without asking, even when a code is
// stored. The code is compared case-sensitively, so "ABCD" does not match "abcd".
TEST_F(QuickDialRules, OnlyTheFullLockAsksForTheCode)
{
    struct Case {
        const char *name;
        int lockType;
        const char *stored;
        std::optional<std::string> answer; // nullopt: Cancel
        bool asked, allowed;
    } cases[] = {
        {"no lock", 0, "", "1234", false, true},
        {"voice lock", 2, "1234", "4321", false, true},
        {"full lock, right code", 1, "1234", "1234", true, true},
        {"full lock, wrong code", 1, "1234", "4321", true, false},
        {"full lock, code in another case", 1, "abcd", "ABCD", true, false},
        {"full lock, cancelled", 1, "1234", std::nullopt, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case keeps its code in a file in the temporary root, so the cases cannot see one
        // another's codes.
        carddash::CLockCodeStore store(env.root + "/CardShim.dll");
        ASSERT_TRUE(store.SetCode(c.stored, c.lockType));
        card_pin_testing::ScriptedPasswordDialog dialog;
        if (c.answer)
            dialog.AnswerOk(*c.answer);
        else
            dialog.AnswerCancel();
        EXPECT_EQ(LockAllowsStart(dialog, store), c.allowed);
        EXPECT_EQ(dialog.Asked(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(dialog.captions.front(), "") << "the dialog's own caption, text 327";
        }
    }
}

TEST_F(QuickDialRules, OnlyTheCardsDepartureEndsTheConnectionAndOnlyOnce)
{
    ASSERT_TRUE(platform::WriteDeviceTable(table, {kUsbModem, kUsbPort1, kUsbPort2}));
    int stops = 0;
    // The callback counts how many times the connection would have been stopped.
    CDeviceChangeCheck check(*devices, [&] { ++stops; });
    // Another device goes or comes: the card is still there.
    EXPECT_TRUE(check.OnDeviceChange(kDbtDeviceRemoveComplete, ""));
    EXPECT_TRUE(check.OnDeviceChange(kDbtDevNodesChanged, "ttyUSB7"));
    EXPECT_TRUE(check.OnDeviceChange(kDbtDeviceArrival, "ttyUSB7"));
    EXPECT_TRUE(check.OnDeviceChange(0x8006, "")); // another broadcast
    EXPECT_EQ(stops, 0);
    EXPECT_FALSE(check.Fired());

    // The card's ports are gone: its removal ends the connection, once.
    platform::DeviceTableEntry gone1 = kUsbPort1, gone2 = kUsbPort2;
    gone1.present = gone2.present = false;
    ASSERT_TRUE(platform::WriteDeviceTable(table, {kUsbModem, gone1, gone2}));
    // An arrival that names no port is not examined, even though the ports are now absent.
    EXPECT_TRUE(check.OnDeviceChange(kDbtDeviceArrival, "")); // names no port: not looked at
    EXPECT_EQ(stops, 0);
    // A removal that names the card's port while its ports are absent fires the stop once. Later
    // events do not fire it again.
    EXPECT_TRUE(check.OnDeviceChange(kDbtDeviceRemoveComplete, "/dev/sim-if1"));
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(check.Fired());
    EXPECT_TRUE(check.OnDeviceChange(kDbtDevNodesChanged, ""));
    EXPECT_EQ(stops, 1);
}

// The menu has five entries, with a separator at index 2. Restore and Minimise are enabled by
// whether the window is shown; Disconnect and Address settings are enabled in either case.
TEST(QuickDialTray, MenuHasRestoreMinimiseDisconnectAndSettings)
{
    // Restore for a window out of sight, Minimise for one in sight; the
    // others always.
    for (bool shown : {true, false}) {
        const std::vector<TrayMenuItem> items = TrayMenuItems(shown);
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].enabled, !shown);
        EXPECT_EQ(items[1].enabled, shown);
        EXPECT_TRUE(items[3].enabled);
        EXPECT_TRUE(items[4].enabled);
    }
    const std::vector<TrayMenuItem> items = TrayMenuItems(false);
    ASSERT_EQ(items.size(), 5u);
    // Restore and Minimise carry fixed command numbers, and their texts end with an accelerator
    // suffix added to the table text.
    EXPECT_EQ(items[0].command, 0xF120u);
    EXPECT_EQ(items[0].text, carddash::GetText(kTextRestore) + "(&R)");
    EXPECT_EQ(items[1].command, 0xF020u);
    EXPECT_EQ(items[1].text, carddash::GetText(kTextMinimise) + "(&N)");
    EXPECT_EQ(items[2].command, 0u);
    EXPECT_EQ(items[3].command, kCmdDisconnect);
    EXPECT_EQ(items[3].text, carddash::GetText(kTextDisconnect));
    EXPECT_EQ(items[4].command, kCmdAddressSettings);
    EXPECT_EQ(items[4].text, carddash::GetText(kTextAddressSettings));
}

// Without the key, or with an empty install path, nothing is started and the call returns false.
// Otherwise, "/ventcfg.exe" is appended to the install path and started through the opener.
TEST_F(QuickDialRules, TheInstalledVenturiConfiguratorIsStarted)
{
    RecordingOpener opener;
    EXPECT_FALSE(StartVenturiConfigurator(opener)) << "not installed";
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kVenturiKey));
    ASSERT_TRUE(key.SetString(kVenturiInstallPath, ""));
    EXPECT_FALSE(StartVenturiConfigurator(opener)) << "empty path";
    EXPECT_TRUE(opener.Started().empty());
    ASSERT_TRUE(key.SetString(kVenturiInstallPath, "/opt/Venturi"));
    EXPECT_TRUE(StartVenturiConfigurator(opener));
    EXPECT_EQ(opener.Started(), std::vector<std::string>{"/opt/Venturi/ventcfg.exe"});
}

TEST_F(QuickDialRules, TheVenturiStandInIsStartedAndEndedByName)
{
    platform::RegistryKey key;
    ASSERT_TRUE(key.Create(platform::RegHive::LocalMachine, kVenturiKey));
    ASSERT_TRUE(key.SetString(kVenturiInstallPath, SUITE_BIN_DIR));
    EXPECT_TRUE(platform::FindProcessesByName("ventcfg.exe").empty());
    // The stand-in, started as the window starts it; it runs until ended.
    struct SpawnRecorder : IShellOpener {
        pid_t pid = -1;
        bool OpenTarget(const std::string &) override { return false; }
        bool StartProgram(const std::string &path) override
        {
            char *argv[] = {const_cast<char *>(path.c_str()), nullptr};
            return posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) == 0;
        }
    } opener;
    ASSERT_TRUE(StartVenturiConfigurator(opener));
    ASSERT_GT(opener.pid, 0);
    // The upper-case lookup still finds the process, so matching by name ignores case.
    EXPECT_EQ(platform::FindProcessesByName("VENTCFG.EXE"), std::vector<int>{opener.pid});
    // EndVenturiPrograms returns the names of the programs it ended.
    EXPECT_EQ(EndVenturiPrograms(), std::vector<std::string>{"ventcfg.exe"});
    int status = 0;
    ASSERT_EQ(waitpid(opener.pid, &status, 0), opener.pid);
    // Ended by the signal, or by its own handler of it.
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << status;
    EXPECT_TRUE(EndVenturiPrograms().empty());
}
