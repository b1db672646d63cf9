// The udev source against a umockdev testbed: a composite USB card in its
// modem face (three ttys and one interface without a driver), a plain USB
// serial adapter, a non-USB serial port, and the card's CD-ROM face with a
// SCSI generic node that answers SG_IO. Runs under umockdev-wrapper.
#include "platform/DeviceEnumerator.h"

#include <gtest/gtest.h>
#include <umockdev.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <scsi/sg.h>
#include <thread>

using namespace platform;

namespace {

// The card's modem face in umockdev's record format. Interfaces 0 to 2 each have an option driver
// link and one tty under them; interface 3 has no driver link. The serial attribute is lower case
// here, while the expected instance ids carry VLM0001, so the source upper-cases it.
const char *kCard =
    "P: /devices/pci0000:00/usb1/1-1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
    "A: idVendor=3a9c\nA: idProduct=fffe\nA: serial=vlm0001\nA: product=Velmar CDMA 1X\n"
    "L: driver=../../../bus/usb/drivers/usb\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=00\nL: driver=../../../../bus/usb/drivers/option\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0\nN: ttyUSB0\nE: DEVNAME=/dev/ttyUSB0\nE: SUBSYSTEM=tty\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.1\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=01\nL: driver=../../../../bus/usb/drivers/option\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.1/ttyUSB1/tty/ttyUSB1\nN: ttyUSB1\nE: DEVNAME=/dev/ttyUSB1\nE: SUBSYSTEM=tty\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.2\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=02\nL: driver=../../../../bus/usb/drivers/option\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.2/ttyUSB2/tty/ttyUSB2\nN: ttyUSB2\nE: DEVNAME=/dev/ttyUSB2\nE: SUBSYSTEM=tty\n\n"
    "P: /devices/pci0000:00/usb1/1-1/1-1:1.3\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=03\n\n";

// A USB serial adapter without a serial attribute, with one tty under its interface 0. It is
// followed by ttyS0, which sits under a platform device and has no USB parent.
const char *kAdapterAndSerial =
    "P: /devices/pci0000:00/usb1/1-2\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
    "A: idVendor=0403\nA: idProduct=6001\nL: driver=../../../bus/usb/drivers/usb\n\n"
    "P: /devices/pci0000:00/usb1/1-2/1-2:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=00\nL: driver=../../../../bus/usb/drivers/ftdi_sio\n\n"
    "P: /devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB3/tty/ttyUSB3\nN: ttyUSB3\nE: DEVNAME=/dev/ttyUSB3\nE: SUBSYSTEM=tty\n\n"
    "P: /devices/platform/serial8250/tty/ttyS0\nN: ttyS0\nE: DEVNAME=/dev/ttyS0\nE: SUBSYSTEM=tty\n\n";

// The card's CD-ROM face has its own product id and an upper-case serial. Its SCSI device has type
// 5 and space-padded vendor and model strings, and the sg0 node under it is the path that
// SendScsiCommand opens.
const char *kCdromFace =
    "P: /devices/pci0000:00/usb1/1-4\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n"
    "A: idVendor=3a9c\nA: idProduct=f000\nA: serial=VLM0001\nL: driver=../../../bus/usb/drivers/usb\n\n"
    "P: /devices/pci0000:00/usb1/1-4/1-4:1.0\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_interface\n"
    "A: bInterfaceNumber=00\nL: driver=../../../../bus/usb/drivers/usb-storage\n\n"
    "P: /devices/pci0000:00/usb1/1-4/1-4:1.0/host0/target0:0:0/0:0:0:0\nE: SUBSYSTEM=scsi\n"
    "E: DEVTYPE=scsi_device\nA: type=5\nA: vendor=Velmar  \nA: model=CDMA1X Disk     \nA: rev=1.00\n\n"
    "P: /devices/pci0000:00/usb1/1-4/1-4:1.0/host0/target0:0:0/0:0:0:0/scsi_generic/sg0\nN: sg0=00\n"
    "E: DEVNAME=/dev/sg0\nE: SUBSYSTEM=scsi_generic\n\n";

// Each test gets a new testbed. The enumerator is created on the first Devices() call, which every
// test makes after its first Add.
struct UdevFixture : ::testing::Test {
    UMockdevTestbed *testbed = nullptr;
    std::unique_ptr<IDeviceEnumerator> devices;

    void SetUp() override
    {
        // umockdev serves its testbed only to processes running with its preload library, so
        // without it the test is skipped.
        const char *preload = std::getenv("LD_PRELOAD");
        if (!preload || !std::strstr(preload, "umockdev-preload")) GTEST_SKIP() << "needs umockdev-wrapper";
        // A skipped test leaves testbed null, which is why TearDown checks it before unreffing.
        testbed = umockdev_testbed_new();
    }
    void TearDown() override
    {
        // The enumerator is destroyed first, while the testbed it was reading still exists.
        devices.reset();
        if (testbed) g_object_unref(testbed);
    }
    void Add(const char *description)
    {
        GError *error = nullptr;
        // An ASSERT inside a void helper returns only from Add. The test is still marked failed,
        // with umockdev's message when it set one.
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed, description, &error))
            << (error ? error->message : "");
    }
    IDeviceEnumerator &Devices()
    {
        // Created once and reused, so every call within a test goes to the same enumerator.
        if (!devices) devices = CreateUdevEnumerator();
        return *devices;
    }
};

// Exact, case-sensitive match on the instance id. The returned pointer points into nodes and is
// valid only while that vector lives; it is null when no node matches.
const DeviceNode *Find(const std::vector<DeviceNode> &nodes, const std::string &instanceId)
{
    for (const DeviceNode &node : nodes)
        if (node.instanceId == instanceId) return &node;
    return nullptr;
}

// Answers SG_IO on a device node from its own thread, as the card would,
// and keeps what it was sent.
class ScsiGenericDevice {
public:
    // The handler is connected before it is attached, and the loop thread starts only after the
    // attach call, so no ioctl can arrive before OnIoctl is wired up.
    ScsiGenericDevice(UMockdevTestbed *testbed, const char *node)
        : m_context(g_main_context_new()), m_loop(g_main_loop_new(m_context, FALSE)),
          m_handler(umockdev_ioctl_base_new())
    {
        // OnIoctl gets this object as its user data, so the object must outlive any call to the
        // handler; the destructor's join ensures this.
        g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(&ScsiGenericDevice::OnIoctl), this);
        // The handler runs in the main context that is current when it is attached.
        g_main_context_push_thread_default(m_context);
        // The result is kept for the test to assert, rather than checked here.
        attached = umockdev_testbed_attach_ioctl(testbed, node, m_handler, nullptr);
        g_main_context_pop_thread_default(m_context);
        // The loop runs m_context on its own thread, so ioctls made by the code under test are
        // answered while the test thread is blocked inside SendScsiCommand.
        m_thread = std::thread([this] { g_main_loop_run(m_loop); });
    }
    ~ScsiGenericDevice()
    {
        // Quit from inside the loop, so that a loop not yet running still ends.
        g_main_context_invoke(
            m_context,
            [](gpointer loop) -> gboolean {
                g_main_loop_quit(static_cast<GMainLoop *>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // After join no OnIoctl call can still be running, so the handler and the fields it writes
        // can be released.
        m_thread.join();
        g_object_unref(m_handler);
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    // Set by the constructor from the attach call.
    bool attached = false;
    // Not 0: the system refuses the request with this error, as the kernel
    // does for a vendor opcode from a caller without CAP_SYS_RAWIO.
    std::atomic<int> refuseWith{0};
    // Written on the loop thread in OnIoctl; the test reads it only after SendScsiCommand has
    // returned.
    sg_io_hdr_t header{};
    // The command bytes as sent, cmd_len of them, fetched through the header's cmdp pointer.
    std::vector<uint8_t> cdb;
    // Counts every SG_IO request that reaches the handler, refused ones included.
    int requests = 0;

private:
    static gboolean OnIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        auto *device = static_cast<ScsiGenericDevice *>(self);
        // Returning FALSE leaves any other ioctl unanswered by this handler.
        if (umockdev_ioctl_client_get_request(client) != SG_IO) return FALSE;
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        // The ioctl argument is a pointer in the caller's memory; resolving it at offset 0 fetches
        // the sg_io_hdr_t it points to.
        UMockdevIoctlData *header = umockdev_ioctl_data_resolve(arg, 0, sizeof(sg_io_hdr_t), nullptr);
        if (!header) return FALSE;
        // A copy is kept for the test. h still points at the caller's header, so the status
        // written below goes back to the caller.
        auto *h = reinterpret_cast<sg_io_hdr_t *>(header->data);
        device->header = *h;
        // cmdp is itself a pointer inside the header, so it is resolved from the header's data,
        // cmd_len bytes long.
        UMockdevIoctlData *cdb = umockdev_ioctl_data_resolve(header, offsetof(sg_io_hdr_t, cmdp), h->cmd_len, nullptr);
        if (cdb) device->cdb.assign(cdb->data, cdb->data + cdb->data_len);
        ++device->requests;
        // A nonzero error makes the ioctl return -1 with that errno. The request has already been
        // counted and recorded at this point.
        if (int error = device->refuseWith.load()) {
            umockdev_ioctl_client_complete(client, -1, error);
            return TRUE;
        }
        // A zero status reports success. Nothing is written to the data buffer.
        h->status = 0;
        umockdev_ioctl_client_complete(client, 0, 0);
        return TRUE;
    }

    GMainContext *m_context;
    GMainLoop *m_loop;
    UMockdevIoctlBase *m_handler;
    std::thread m_thread;
};

} // namespace

// Interface 0's tty becomes the modem, and the other two option ttys and the adapter's tty become
// ports. ttyS0 has no USB parent and is in neither list.
TEST_F(UdevFixture, CardInModemModeGivesItsModemAndPorts)
{
    Add(kCard);
    Add(kAdapterAndSerial);
    auto modems = Devices().EnumerateDevices(DeviceClass::Modem);
    ASSERT_EQ(modems.size(), 1u);
    // The instance id is the interface hardware id, then the upper-cased serial and a four-digit
    // interface number (interface 0 gives &0000). The last field, the problem, is 0 for an
    // interface with a driver.
    EXPECT_EQ(modems[0], (DeviceNode{DeviceClass::Modem, "USB\\VID_3A9C&PID_FFFE&MI_00",
                                     "USB\\VID_3A9C&PID_FFFE&MI_00\\VLM0001&0000", "ttyUSB0",
                                     "Velmar USB Modem FFFE", 0}));

    auto ports = Devices().EnumerateDevices(DeviceClass::Ports);
    ASSERT_EQ(ports.size(), 3u); // the card's interfaces 1 and 2, the adapter; not ttyS0
    const DeviceNode *if1 = Find(ports, "USB\\VID_3A9C&PID_FFFE&MI_01\\VLM0001&0001");
    ASSERT_TRUE(if1);
    EXPECT_EQ(if1->portName, "ttyUSB1");
    EXPECT_EQ(if1->hardwareId, "USB\\VID_3A9C&PID_FFFE&MI_01");
    EXPECT_EQ(if1->friendlyName, "Velmar CDMA 1X (ttyUSB1)");
    ASSERT_TRUE(Find(ports, "USB\\VID_3A9C&PID_FFFE&MI_02\\VLM0001&0002"));
    // Without a serial number the bus position names the device.
    const DeviceNode *adapter = Find(ports, "USB\\VID_0403&PID_6001&MI_00\\1-2&0000");
    ASSERT_TRUE(adapter);
    // The adapter gets a generic name with the port in parentheses, while the card's ports use the
    // device's product attribute.
    EXPECT_EQ(adapter->friendlyName, "USB Serial Port (ttyUSB3)");
    // The modem face has no SCSI device, so no CD-ROM is listed.
    EXPECT_TRUE(Devices().EnumerateDevices(DeviceClass::Cdrom).empty());
}

// DeviceClass::Any lists nodes of every class.
TEST_F(UdevFixture, EveryNodeWithItsStatus)
{
    Add(kCard);
    auto all = Devices().EnumerateDevices(DeviceClass::Any);
    // The device node itself has neither an MI_ part nor an interface suffix, and it is classed
    // Other.
    const DeviceNode *composite = Find(all, "USB\\VID_3A9C&PID_FFFE\\VLM0001");
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->deviceClass, DeviceClass::Other);
    const DeviceNode *bare = Find(all, "USB\\VID_3A9C&PID_FFFE&MI_03\\VLM0001&0003");
    ASSERT_TRUE(bare);
    // Interface 3 has no driver link, so it carries kProblemNoDriver.
    EXPECT_EQ(bare->problem, kProblemNoDriver);
    // Five nodes: the composite device and its four interfaces. The ttys show up only as the port
    // names of their interfaces.
    EXPECT_EQ(all.size(), 5u);

    uint32_t status = 0;
    int problem = 0;
    // The lookup ignores case, so a lower-cased instance id finds the same interface.
    ASSERT_TRUE(Devices().GetNodeStatus("usb\\vid_3a9c&pid_fffe&mi_03\\vlm0001&0003", status, problem));
    EXPECT_NE(status & kNodeHasProblem, 0u);
    EXPECT_EQ(problem, kProblemNoDriver);
    ASSERT_TRUE(Devices().GetNodeStatus("USB\\VID_3A9C&PID_FFFE&MI_00\\VLM0001&0000", status, problem));
    EXPECT_EQ(status & kNodeHasProblem, 0u);
    // An id that names no device gives false.
    EXPECT_FALSE(Devices().GetNodeStatus("USB\\VID_3A9C&PID_FFFF&MI_00\\X&0000", status, problem));

    // The system owns device properties and driver state here.
    EXPECT_FALSE(Devices().SetDeviceEnabled(composite->instanceId, false));
    // Both changes are refused on this source, and false reports that nothing was changed.
    EXPECT_FALSE(Devices().SetFriendlyName(composite->instanceId, "x"));
}

TEST_F(UdevFixture, CdromFaceTakesTheSwitchCommandAsSgIo)
{
    Add(kCdromFace);
    auto cdroms = Devices().EnumerateDevices(DeviceClass::Cdrom);
    ASSERT_EQ(cdroms.size(), 1u);
    // Built from the SCSI vendor, model and rev with the padding dropped, inner spaces as
    // underscores and letters upper-cased, followed by the USB serial and &0.
    EXPECT_EQ(cdroms[0].instanceId, "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X_DISK&REV_1.00\\VLM0001&0");
    EXPECT_EQ(cdroms[0].hardwareId, "USBSTOR\\CdRomVelmar_CDMA1X_Disk");
    // For a CD-ROM, the port name is the SCSI generic node path that SendScsiCommand takes.
    EXPECT_EQ(cdroms[0].portName, "/dev/sg0");

    // Must stay alive until the end of the test; its destructor stops the loop thread.
    ScsiGenericDevice sg(testbed, "/dev/sg0");
    ASSERT_TRUE(sg.attached);
    ScsiRequest request;
    request.targetId = 1;
    request.cdb[0] = 0x9F;
    request.cdb[1] = 0x01;
    request.cdbLength = 6;
    request.senseLength = 32;
    request.dataIn = true;
    request.dataLength = 192;
    request.timeoutSeconds = 2;
    int error = -1;
    // Blocks until the loop thread completes the ioctl. An error of 0 means the request was
    // accepted.
    ASSERT_TRUE(Devices().SendScsiCommand(cdroms[0].portName, request, error));
    EXPECT_EQ(error, 0);
    ASSERT_EQ(sg.requests, 1);
    EXPECT_EQ(sg.header.interface_id, 'S');
    EXPECT_EQ(sg.header.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(sg.header.cmd_len, 6);
    EXPECT_EQ(sg.header.mx_sb_len, 32);
    EXPECT_EQ(sg.header.dxfer_len, 192u);
    // The request's seconds reach the header in milliseconds: 2 becomes 2000.
    EXPECT_EQ(sg.header.timeout, 2000u);
    // Only cdbLength bytes are sent, here six of the sixteen.
    EXPECT_EQ(sg.cdb, (std::vector<uint8_t>{0x9F, 0x01, 0, 0, 0, 0}));

    // A node that does not exist fails with ENOENT, and the handler sees no request.
    EXPECT_FALSE(Devices().SendScsiCommand("/dev/sg7", request, error));
    EXPECT_EQ(error, ENOENT);

    // A request the system refuses reached nobody: a failure with its error.
    sg.refuseWith = EPERM;
    EXPECT_FALSE(Devices().SendScsiCommand(cdroms[0].portName, request, error));
    EXPECT_EQ(error, EPERM);
    // The card leaving while it answers is the switch working.
    sg.refuseWith = ENODEV;
    // ENODEV from the ioctl counts as success, but the error is still passed back so that the
    // caller can tell it apart.
    EXPECT_TRUE(Devices().SendScsiCommand(cdroms[0].portName, request, error));
    EXPECT_EQ(error, ENODEV);
}

TEST_F(UdevFixture, MonitorReportsPortsComingAndGoing)
{
    Add(kCard);
    // The monitor is created after the card was added, so the card's existing devices are never
    // reported as arrivals.
    auto monitor = Devices().CreateMonitor();
    ASSERT_TRUE(monitor);

    // The adapter's tty is the only arrival expected; ttyS0 has no USB parent.
    Add(kAdapterAndSerial); // the testbed announces the new devices (ttyS0 is not on USB)
    // A repeated announcement is not a second arrival.
    umockdev_testbed_uevent(testbed, "/sys/devices/pci0000:00/usb1/1-2/1-2:1.0/ttyUSB3/tty/ttyUSB3", "add");
    // The remove uevent is sent before the device is deleted. The event must still carry the class
    // and instance id known from before, since sysfs no longer has them.
    const char *modemTty = "/sys/devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0";
    umockdev_testbed_uevent(testbed, modemTty, "remove");
    umockdev_testbed_remove_device(testbed, modemTty);

    std::vector<DeviceEvent> events;
    // Waits up to 5000 ms each round and gathers whatever is pending, since the events may come in
    // one read or several. The loop stops at two events or on the first timeout.
    while (events.size() < 2 && WaitForObject(*monitor, 5000) == kWaitObject0)
        for (DeviceEvent &event : monitor->ReadEvents()) events.push_back(event);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].change, DeviceChange::Arrival);
    EXPECT_EQ(events[0].node.deviceClass, DeviceClass::Ports);
    EXPECT_EQ(events[0].node.portName, "ttyUSB3");
    // The removed modem is told with everything known of it before.
    EXPECT_EQ(events[1].change, DeviceChange::Removal);
    EXPECT_EQ(events[1].node.deviceClass, DeviceClass::Modem);
    EXPECT_EQ(events[1].node.instanceId, "USB\\VID_3A9C&PID_FFFE&MI_00\\VLM0001&0000");
    // The removed modem is gone from enumeration as well.
    EXPECT_TRUE(Devices().EnumerateDevices(DeviceClass::Modem).empty());
}
