// The device-table source: the class views, node status, enabling and
// friendly names written back, the storage switch as a table change, and
// arrivals and removals seen by the monitor.
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace platform;
using platform_testing::TempEnvironment;

namespace {

// Rows use the table's field order: class, hardware id, instance id, port name, friendly name,
// present flag, problem.
const DeviceTableEntry kModem{"Modem", "USB\\VID_3A9C&PID_FFFE&MI_00", "USB\\VID_3A9C&PID_FFFE&MI_00\\7&1&0&0000",
                              "/tmp/card/modem", "Velmar USB Modem FFFE", true, 0};
const DeviceTableEntry kPort1{"Ports", "USB\\VID_3A9C&PID_FFFE&MI_01", "USB\\VID_3A9C&PID_FFFE&MI_01\\7&1&0&0001",
                              "/tmp/card/if1", "Velmar USB Port 1 (if1)", true, 0};
const DeviceTableEntry kPort2{"Ports", "USB\\VID_3A9C&PID_FFFE&MI_02", "USB\\VID_3A9C&PID_FFFE&MI_02\\7&1&0&0002",
                              "/tmp/card/if2", "Velmar USB Port 2 (if2)", true, 0};
// Marked not present, so every view and lookup has to pass over it.
const DeviceTableEntry kGone{"Ports", "USB\\VID_0403&PID_6001", "USB\\VID_0403&PID_6001\\A1", "/dev/ttyUSB9",
                             "USB Serial Port", false, 0};
// A CD-ROM row with no port name of its own.
const DeviceTableEntry kCdrom{"CDROM", "USBSTOR\\CdRomVelmar_CDMA1X",
                              "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1&0", "", "Velmar CDMA1X", true, 0};
// A class name the source has no class for; the Any view reports it as Other.
const DeviceTableEntry kHub{"USB", "USB\\ROOT_HUB20", "USB\\ROOT_HUB20\\4&1", "", "USB Root Hub", true, 0};

struct TableFixture : ::testing::Test {
    TempEnvironment env;
    std::string path = env.root + "/devices.txt";
    // Created before any table is written; each call sees the table as it is at that moment.
    std::unique_ptr<IDeviceEnumerator> devices = CreateDeviceTableEnumerator(path);

    // ASSERT_TRUE ends only this helper, not the test that called it.
    void Write(const std::vector<DeviceTableEntry> &rows) { ASSERT_TRUE(WriteDeviceTable(path, rows)); }
};

std::vector<std::string> Ids(const std::vector<DeviceNode> &nodes)
{
    std::vector<std::string> ids;
    for (const DeviceNode &node : nodes) ids.push_back(node.instanceId);
    return ids;
}

} // namespace

TEST_F(TableFixture, ClassViewsHoldThePresentDevicesOfTheirClass)
{
    // kGone sits between the ports to show that absent rows are skipped without changing the order
    // of the rest.
    Write({kModem, kPort1, kGone, kPort2, kCdrom, kHub});
    auto modems = devices->EnumerateDevices(DeviceClass::Modem);
    ASSERT_EQ(modems.size(), 1u);
    EXPECT_EQ(modems[0], (DeviceNode{DeviceClass::Modem, kModem.hardwareId, kModem.instanceId, kModem.portName,
                                     kModem.friendlyName, 0}));
    EXPECT_EQ(Ids(devices->EnumerateDevices(DeviceClass::Ports)),
              (std::vector<std::string>{kPort1.instanceId, kPort2.instanceId}));
    auto cdroms = devices->EnumerateDevices(DeviceClass::Cdrom);
    ASSERT_EQ(cdroms.size(), 1u);
    EXPECT_EQ(cdroms[0].portName, kCdrom.instanceId); // no path of its own: the instance id stands for it
    auto all = devices->EnumerateDevices(DeviceClass::Any);
    EXPECT_EQ(Ids(all), (std::vector<std::string>{kModem.instanceId, kPort1.instanceId, kPort2.instanceId,
                                                  kCdrom.instanceId, kHub.instanceId}));
    // The hub's unknown class comes back as Other.
    EXPECT_EQ(all.back().deviceClass, DeviceClass::Other);
}

TEST_F(TableFixture, MissingTableHasNoDevices)
{
    EXPECT_TRUE(devices->EnumerateDevices(DeviceClass::Any).empty());
    uint32_t status = 0;
    int problem = 0;
    EXPECT_FALSE(devices->GetNodeStatus(kModem.instanceId, status, problem));
}

TEST_F(TableFixture, NodeStatusEnablingAndFriendlyNamesGoThroughTheTable)
{
    Write({kModem, kPort1, kGone});
    uint32_t status = 0;
    // problem starts at -1, so the check below proves the call wrote it.
    int problem = -1;
    ASSERT_TRUE(devices->GetNodeStatus(kPort1.instanceId, status, problem));
    EXPECT_EQ(problem, 0);
    EXPECT_EQ(status & kNodeHasProblem, 0u);
    EXPECT_NE(status & kNodeStarted, 0u);

    ASSERT_TRUE(devices->SetDeviceEnabled(kPort1.instanceId, false));
    // Row 1 is kPort1; disabling is stored as its problem code.
    EXPECT_EQ(ReadDeviceTable(path)[1].problem, kProblemDisabled);
    // Instance identifiers are compared without regard to case.
    std::string lower = kPort1.instanceId;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_TRUE(devices->GetNodeStatus(lower, status, problem));
    EXPECT_EQ(problem, kProblemDisabled);
    EXPECT_NE(status & kNodeHasProblem, 0u);
    ASSERT_TRUE(devices->SetDeviceEnabled(kPort1.instanceId, true));
    // Enabling it again clears the problem to 0.
    EXPECT_EQ(ReadDeviceTable(path)[1].problem, 0);

    ASSERT_TRUE(devices->SetFriendlyName(kModem.instanceId, "Renamed"));
    EXPECT_EQ(devices->EnumerateDevices(DeviceClass::Modem)[0].friendlyName, "Renamed");

    // Devices that are not present cannot be found, changed or asked.
    EXPECT_FALSE(devices->SetDeviceEnabled(kGone.instanceId, false));
    EXPECT_FALSE(devices->SetFriendlyName("USB\\NO\\SUCH", "x"));
    EXPECT_FALSE(devices->GetNodeStatus(kGone.instanceId, status, problem));
    // The failed calls left the absent row exactly as it was written.
    EXPECT_EQ(ReadDeviceTable(path)[2], kGone);
}

TEST_F(TableFixture, SwitchCommandTakesTheCdromFaceAway)
{
    // The CD-ROM gets a path so the command can name it.
    DeviceTableEntry cdromWithPath = kCdrom;
    cdromWithPath.portName = "/tmp/card/cdrom";
    Write({cdromWithPath, kModem});
    ScsiRequest request;
    request.cdb[0] = 0x9F;
    request.cdbLength = 6;
    int error = -1;
    EXPECT_FALSE(devices->SendScsiCommand(kModem.portName, request, error)); // not a CD-ROM
    // A present device that is not a CD-ROM fails, with ENOENT in the error out-parameter.
    EXPECT_EQ(error, ENOENT);
    // A path that matches no row also fails; its error code is not checked here.
    EXPECT_FALSE(devices->SendScsiCommand("/tmp/card/other", request, error));
    ASSERT_TRUE(devices->SendScsiCommand("/tmp/card/cdrom", request, error));
    EXPECT_EQ(error, 0);
    auto rows = ReadDeviceTable(path);
    // Success marks the CD-ROM row not present and leaves the modem row untouched.
    EXPECT_FALSE(rows[0].present);
    EXPECT_TRUE(rows[1].present);
    EXPECT_TRUE(devices->EnumerateDevices(DeviceClass::Cdrom).empty());
    // Once gone it takes no second command.
    EXPECT_FALSE(devices->SendScsiCommand("/tmp/card/cdrom", request, error));
}

TEST_F(TableFixture, MonitorReportsArrivalsAndRemovalsOfWorkingDevices)
{
    // This first table is the state the monitor starts from.
    Write({kCdrom});
    auto monitor = devices->CreateMonitor();
    ASSERT_TRUE(monitor);
    // Nothing has changed since the monitor was made, so the first read is empty.
    EXPECT_TRUE(monitor->ReadEvents().empty());

    DeviceTableEntry cdromGone = kCdrom;
    cdromGone.present = false;
    Write({cdromGone, kModem, kPort1});
    // The monitor can be waited on and is signalled once the table changes.
    ASSERT_EQ(WaitForObject(*monitor, 5000), kWaitObject0);
    auto events = monitor->ReadEvents();
    // Removals come before arrivals, and arrivals follow table order: the CD-ROM's removal, then
    // the modem, then the port.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].change, DeviceChange::Removal);
    EXPECT_EQ(events[0].node.instanceId, kCdrom.instanceId);
    EXPECT_EQ(events[1].change, DeviceChange::Arrival);
    EXPECT_EQ(events[1].node.portName, kModem.portName);
    EXPECT_EQ(events[2].node.deviceClass, DeviceClass::Ports);

    // Disabling a port removes it as far as its users are concerned.
    ASSERT_TRUE(devices->SetDeviceEnabled(kPort1.instanceId, false));
    ASSERT_EQ(WaitForObject(*monitor, 5000), kWaitObject0);
    events = monitor->ReadEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].change, DeviceChange::Removal);
    EXPECT_EQ(events[0].node.portName, kPort1.portName);
    // Once its events are read, the monitor is no longer signalled.
    EXPECT_FALSE(monitor->TryAcquire());
}

TEST(DeviceEnumerator, EnvironmentChoosesTheTable)
{
    TempEnvironment env;
    std::string path = env.root + "/devices.txt";
    ASSERT_TRUE(WriteDeviceTable(path, {kModem}));
    // CreateDeviceEnumerator picks the table source when this variable names a table.
    env.Set(kDeviceTableVariable, path);
    auto devices = CreateDeviceEnumerator();
    EXPECT_EQ(Ids(devices->EnumerateDevices(DeviceClass::Any)), std::vector<std::string>{kModem.instanceId});
}
