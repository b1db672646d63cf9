// The device search over device tables: the supported-device markers, the
// modem and interface ports of each card model, the modem name, the
// multiplexer's port names, the system code and the model tests.
#include "card/CoreNames.h"
#include "card/DeviceDetection.h"
#include "card/TextTable.h"
#include "card_testing/DetectionTrace.h"
#include "platform/DeviceTable.h"
#include "platform/Registry.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using platform::DeviceTableEntry;
using platform_testing::TempEnvironment;

namespace {

// Builds a Modem-class row for interface mi of the given product id. The instance id is the
// hardware id plus a fixed suffix ending in the interface digit, and the friendly name defaults to
// a text ending in the product id.
DeviceTableEntry Modem(const std::string &pid, const std::string &port, int mi = 0, const std::string &name = "")
{
    // Only single-digit interface numbers are formed: mi 3 gives "&MI_03".
    std::string hw = "USB\\VID_3A9C&PID_" + pid + "&MI_0" + std::to_string(mi);
    return {"Modem", hw, hw + "\\7&1A2B3C&0&000" + std::to_string(mi), port,
            name.empty() ? "Velmar USB Modem " + pid : name, true, 0};
}

// Same identifiers as Modem, but in the Ports class and with a fixed friendly name, so a card's
// modem row and interface rows differ only in class, port and name.
DeviceTableEntry Port(const std::string &pid, int mi, const std::string &port)
{
    std::string hw = "USB\\VID_3A9C&PID_" + pid + "&MI_0" + std::to_string(mi);
    return {"Ports", hw, hw + "\\7&1A2B3C&0&000" + std::to_string(mi), port, "Velmar USB Port", true, 0};
}

// Each test gets a temporary environment and an enumerator reading devices.txt in it. Write
// replaces the table's rows, and the case loops rewrite it between calls on the same enumerator.
struct DetectionFixture : ::testing::Test {
    TempEnvironment env;
    std::string table = env.root + "/devices.txt";
    std::unique_ptr<platform::IDeviceEnumerator> devices = platform::CreateDeviceTableEnumerator(table);
    CConnectionSettings settings;
    std::string error;

    void Write(const std::vector<DeviceTableEntry> &rows) { ASSERT_TRUE(platform::WriteDeviceTable(table, rows)); }
};

} // namespace

// Indices 0 to 19 name entries of the known-id table; index 20 and anything larger give an empty
// string.
TEST(DeviceDetection, KnownIdentifierTable)
{
    EXPECT_STREQ(KnownDeviceId(0), "PCMCIA\\CDMA1X-CARD-D5A4");
    EXPECT_STREQ(KnownDeviceId(4), "Velmarit\\SERMUX_VIRTSER");
    EXPECT_STREQ(KnownDeviceId(8), "USB\\VID_3A9C&PID_FFFE&MI_00");
    EXPECT_STREQ(KnownDeviceId(19), "USB\\VID_3A9C&PID_FFF1&MI_03");
    EXPECT_STREQ(KnownDeviceId(20), "");
    EXPECT_STREQ(KnownDeviceId(1000), "");
}

TEST(DeviceDetection, SupportedIdentifiersAreLoggedWithTheirMarker)
{
    TempEnvironment env;
    // Collects the detection trace written under the temporary bin folder. Each found id is logged
    // upper-cased, followed by the marker it matched.
    card_testing::DetectionTrace trace(env.root + "/bin/");
    struct Case {
        const char *id;
        bool supported;
    } cases[] = {
        {"USB\\VID_3A9C&PID_FFFE&MI_01\\7&1", true},
        {"usb\\vid_3a9c&pid_fff1&mi_00\\x", true}, // compared in upper case
        {"USB\\VID_3A9C&PID_FFF6&MI_02\\x", true},
        {"USB\\VID_3A9C&PID_FFF7\\x", true},
        {"USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X\\1", true},
        {"USBSTOR\\CdRom&Ven_Velmar&Prod_X\\1", true},
        {"USB\\VID_3A9C&PID_FFF8&MI_00\\x", false},
        {"USB\\VID_05C6&PID_6000&MI_00\\x", false},
        {"PCMCIA\\CDMA1X-CARD-3EA2\\1", false},
        {"", false},
    };
    // Ids are upper-cased before matching, so the lower-case second case is found. An FFF8
    // product, another vendor id, the multiplexer's physical card and the empty id are not
    // supported.
    for (const Case &c : cases) EXPECT_EQ(IsSupportedDeviceId(c.id), c.supported) << c.id;
    const std::string text = trace.Text();
    EXPECT_NE(text.find("IsSupportedID Found OK :USB\\VID_3A9C&PID_FFF1&MI_00\\X  VID_3A9C&PID_FFF1\r\n"),
              std::string::npos)
        << text;
    // The id is logged upper-cased, but the storage marker after it keeps its own mixed case.
    EXPECT_NE(text.find("IsSupportedID Found OK :USBSTOR\\CDROM&VEN_VELMAR&PROD_X\\1  &VEN_Velmar&\r\n"),
              std::string::npos);
    // The markers are tried in their order: FFFF before FFFE.
    IsSupportedDeviceId("USB\\VID_3A9C&PID_FFFE&X&VID_3A9C&PID_FFFF");
    // Both the FFFE and the FFFF marker occur in this id. The trace names FFFF, so the first
    // marker in table order wins, not the first one in the text.
    EXPECT_NE(trace.Text().find("PID_FFFF  VID_3A9C&PID_FFFF\r\n"), std::string::npos);
}

TEST_F(DetectionFixture, EnumerationsGiveTheClassViews)
{
    // A 300-character friendly name comes back as 255 characters, the most a 256-byte buffer holds
    // with its terminator.
    DeviceTableEntry longName = Port("FFFE", 1, "/dev/pts/7");
    longName.friendlyName = std::string(300, 'n');
    Write({Modem("FFFE", "/tmp/c/modem"), longName});
    // EnumModemDevices lists only the Modem-class row, and EnumPortDevices below lists only the
    // Ports row.
    auto modems = EnumModemDevices(*devices);
    ASSERT_EQ(modems.size(), 1u);
    EXPECT_EQ(modems[0].attachedTo, "/tmp/c/modem");
    EXPECT_EQ(modems[0].friendlyName, "Velmar USB Modem FFFE");
    EXPECT_EQ(modems[0].hardwareId, "USB\\VID_3A9C&PID_FFFE&MI_00");
    auto ports = EnumPortDevices(*devices);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].portName, "/dev/pts/7");
    EXPECT_EQ(ports[0].friendlyName.size(), 255u); // the property buffers held 256 bytes
}

// Interfaces 1 and 2 are filled independently, and interface 0 in the Ports class fills neither.
// Success needs a modem and at least one interface. A PC card or lower-case instance id gives no
// USB modem, and an unknown model fills nothing at all.
TEST_F(DetectionFixture, PortsOfEachCardModel)
{
    struct Case {
        const char *name;
        std::vector<DeviceTableEntry> rows;
        bool found;
        const char *modem, *if1, *if2;
    } cases[] = {
        {"FFFE with interfaces 1 and 2",
         {Modem("FFFE", "m"), Port("FFFE", 1, "p1"), Port("FFFE", 2, "p2")}, true, "m", "p1", "p2"},
        {"FFFF", {Modem("FFFF", "m"), Port("FFFF", 1, "p1"), Port("FFFF", 2, "p2")}, true, "m", "p1", "p2"},
        {"FFF1 with interface 3 as well",
         {Modem("FFF1", "m"), Port("FFF1", 1, "p1"), Port("FFF1", 2, "p2"), Port("FFF1", 3, "p3")}, true, "m", "p1",
         "p2"},
        {"FFFD, interface 1 only", {Modem("FFFD", "m"), Port("FFFD", 1, "p1")}, true, "m", "p1", ""},
        {"only interface 2", {Modem("FFFE", "m"), Port("FFFE", 2, "p2")}, true, "m", "", "p2"},
        {"only interface 0 as a port", {Modem("FFFE", "m"), Port("FFFE", 0, "p0")}, false, "m", "", ""},
        {"no modem", {Port("FFFE", 1, "p1"), Port("FFFE", 2, "p2")}, false, "", "p1", "p2"},
        {"unknown model", {Modem("FFF8", "m"), Port("FFF8", 1, "p1")}, false, "", "", ""},
        {"PCMCIA card",
         {{"Modem", "PCMCIA\\CDMA1X-CARD-D5A4", "PCMCIA\\CDMA1X-CARD-D5A4\\1", "COM3", "Velmar CDMA Modem", true, 0},
          {"Ports", "PCMCIA\\CDMA1X-SMUX-D15A", "PCMCIA\\CDMA1X-SMUX-D15A\\1", "COM4", "Port", true, 0}},
         false, "COM3", "", ""},
        {"lower-case identifiers do not match",
         {{"Modem", "x", "usb\\vid_3a9c&pid_fffe&mi_00\\1", "m", "n", true, 0}, Port("FFFE", 1, "p1")}, false, "",
         "p1", ""},
        {"later modem wins", {Modem("FFFE", "m1"), Modem("FFF1", "m2"), Port("FFFE", 1, "p1")}, true, "m2", "p1", ""},
        {"nothing", {}, false, "", "", ""},
    };
    for (const Case &c : cases) {
        Write(c.rows);
        // Stale values are written before each case. The expectations show that detection clears
        // all three ports before filling them, even when it fails.
        settings.modemPort = "stale";
        settings.interface1Port = "stale";
        settings.interface2Port = "stale";
        error.clear();
        EXPECT_EQ(DetectDevice(*devices, settings, error), c.found) << c.name;
        EXPECT_EQ(settings.modemPort, c.modem) << c.name;
        EXPECT_EQ(settings.interface1Port, c.if1) << c.name;
        EXPECT_EQ(settings.interface2Port, c.if2) << c.name;
        // Any failure sets the no-card-ports text; success leaves error empty.
        EXPECT_EQ(error, c.found ? "" : GetText(kTextNoCardPorts)) << c.name;
    }
}

// An exact port match picks the modem, and with no modem port set a single modem is taken. When
// several modems qualify, an FFF1 model's name is taken from anywhere in the enumeration; without
// one, the function fails with the no-name text.
TEST_F(DetectionFixture, ModemNameOfTheDetectedPort)
{
    struct Case {
        const char *name;
        std::vector<DeviceTableEntry> rows;
        const char *modemPort;
        bool found;
        const char *modemName;
    } cases[] = {
        {"one modem on the port", {Modem("FFFE", "a"), Modem("FFFF", "b")}, "b", true, "Velmar USB Modem FFFF"},
        {"no modem port: the only modem", {Modem("FFFE", "a")}, "", true, "Velmar USB Modem FFFE"},
        {"no modem port and two modems, none FFF1", {Modem("FFFE", "a"), Modem("FFFF", "b")}, "", false, ""},
        {"two on one port, none FFF1", {Modem("FFFE", "a"), Modem("FFFF", "a")}, "a", false, ""},
        {"two on one port, one FFF1", {Modem("FFFE", "a"), Modem("FFF1", "a")}, "a", true, "Velmar USB Modem FFF1"},
        // The preferred name is looked for in the whole enumeration.
        {"FFF1 elsewhere", {Modem("FFF1", "z"), Modem("FFFE", "a"), Modem("FFFF", "a")}, "a", true,
         "Velmar USB Modem FFF1"},
        {"no modem on the port", {Modem("FFFE", "a")}, "b", false, ""},
        {"port compared exactly", {Modem("FFFE", "/dev/ttyUSB0")}, "/dev/ttyusb0", false, ""},
    };
    for (const Case &c : cases) {
        Write(c.rows);
        settings.modemPort = c.modemPort;
        // Reset to stale so each case shows that the name is overwritten, with an empty string on
        // failure.
        settings.modemDeviceName = "stale";
        error.clear();
        EXPECT_EQ(FindModemName(*devices, settings, error), c.found) << c.name;
        EXPECT_EQ(settings.modemDeviceName, c.modemName) << c.name;
        EXPECT_EQ(error, c.found ? "" : GetText(kTextNoModemName)) << c.name;
    }
}

TEST_F(DetectionFixture, SerMuxPortsArePublishedAndShownInTheNames)
{
    // Writes PortName under a device's Device Parameters key, where PublishSerMuxPorts reads it.
    auto setPort = [](const std::string &key, const std::string &port) {
        platform::RegistryKey k;
        ASSERT_TRUE(k.Create(platform::RegHive::LocalMachine, "SYSTEM\\CurrentControlSet\\Enum\\" + key));
        ASSERT_TRUE(k.SetString("PortName", port));
    };
    auto published = [](const char *name) {
        platform::RegistryKey k;
        // "missing" marks a key or value that could not be read, so an empty result shows the
        // value really was published empty.
        std::string value = "missing";
        if (k.Open(platform::RegHive::LocalMachine, "SOFTWARE\\Velmarit\\SerMuxDrv")) k.QueryString(name, value);
        return value;
    };
    // Row 0's hardware id differs in case from the physical identifier and is still renamed. Row
    // 3's upper-case hardware id fails the case-exact virtual-id test, so it stays "Old" even
    // though its instance holds "&1".
    const std::vector<DeviceTableEntry> rows = {
        {"Ports", "PCMCIA\\CDMA1X-Card-3EA2", "PCMCIA\\CDMA1X-CARD-3EA2\\1", "COM5", "Old", true, 0},
        {"Ports", "Velmarit\\sermux_virtser", "VELMARIT\\SERMUX_VIRTSER\\1&0", "COM6", "Old", true, 0},
        {"Ports", "Velmarit\\sermux_virtser", "VELMARIT\\SERMUX_VIRTSER\\1&1", "COM7", "Old", true, 0},
        {"Ports", "VELMARIT\\SERMUX_VIRTSER", "VELMARIT\\SERMUX_VIRTSER\\2&1", "COM8", "Old", true, 0},
    };
    Write(rows);

    // Nothing known yet: empty values, no renaming.
    TSerMuxPorts ports = PublishSerMuxPorts(*devices);
    EXPECT_EQ(ports.channel1, "");
    EXPECT_EQ(published("PhysicalPort"), "");
    EXPECT_EQ(published("Channel2"), "");
    // The table is unchanged because no friendly name was set.
    EXPECT_EQ(platform::ReadDeviceTable(table), rows);

    // Only the physical port and channel 1 get a PortName. Channel 2 stays empty, so renaming is
    // skipped.
    setPort("PCMCIA\\CDMA1X-CARD-3EA2\\1\\Device Parameters", "COM5");
    setPort("Velmarit\\sermux_virtser\\1&0\\Device Parameters", "COM6");
    ports = PublishSerMuxPorts(*devices);
    EXPECT_EQ(ports.physicalPort, "COM5");
    EXPECT_EQ(ports.channel1, "COM6");
    EXPECT_EQ(published("Channel1"), "COM6");
    EXPECT_EQ(published("Channel2"), "");
    EXPECT_EQ(platform::ReadDeviceTable(table), rows); // one channel is not enough

    setPort("Velmarit\\sermux_virtser\\1&1\\Device Parameters", "COM7");
    ports = PublishSerMuxPorts(*devices);
    EXPECT_EQ(ports.channel2, "COM7");
    EXPECT_EQ(published("PhysicalPort"), "COM5");
    EXPECT_EQ(published("Channel2"), "COM7");
    auto renamed = platform::ReadDeviceTable(table);
    EXPECT_EQ(renamed[0].friendlyName, "Velmar Serial Multiplexer");
    EXPECT_EQ(renamed[1].friendlyName, "Virtual Data Service Port (COM6)");
    EXPECT_EQ(renamed[2].friendlyName, "Virtual Diagnostics Port (COM7)");
    EXPECT_EQ(renamed[3].friendlyName, "Old"); // its hardware identifier is spelled otherwise

    // The key is volatile: it lives in the runtime folder's hive.
    std::string hive;
    // Reads the whole volatile hive file and looks for the key's name in it.
    ASSERT_TRUE(platform::ReadWholeFile(platform::RegistryKey::VolatileHiveFile(platform::RegHive::LocalMachine), hive));
    EXPECT_NE(hive.find("SerMuxDrv"), std::string::npos);
}

// In these rows only an upper-case KV210 not followed by "+" makes a model that does not power
// off; "kv210" in lower case does not. For the model names, "ic+c8c6c" gives KT660 and "a+c6c"
// gives KT660+, so the IC test comes before "+C", and "+C" comes before "6C".
TEST(DeviceDetection, ModelTestsOnTheFirmwareVersion)
{
    struct Case {
        const char *version;
        bool powerOff;
        const char *model;
    } cases[] = {
        {"KT640_V1.0", true, ""},     {"KV210+_B03", true, ""},    {"KV210_B03", false, ""},
        {"kv210 and kt140", true, ""}, {"QZ4-2", true, ""},         {"KT660_IC", true, "KT660"},
        {"KV210_IC", false, "KT660"},  {"X+C", true, "KT660+"},     {"V8C", true, "KV218+"},
        {"V6C", true, "KV216+"},       {"KT650_V2.0", true, ""},    {"", true, ""},
        {"ic+c8c6c", true, "KT660"},   {"a+c6c", true, "KT660+"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsPowerOffModel(c.version), c.powerOff) << c.version;
        EXPECT_EQ(ModelName(c.version), c.model) << c.version;
    }
}
