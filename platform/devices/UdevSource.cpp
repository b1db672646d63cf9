// The udev source of the device search. What Windows calls device nodes are
// found in sysfs through libudev:
//   USB device              class Other, "USB\VID_v&PID_p\<serial>"
//   USB interface with tty  the card's modem interface: class Modem, its
//                           tty as attached port, "Velmar USB Modem <PID>";
//                           any other: class Ports, its tty as port name
//   USB interface, no tty   class Other; problem 28 while no driver is bound
//   SCSI CD-ROM (type 5)    class Cdrom, "USBSTOR\CDROM&VEN_..&PROD_..&REV_..",
//                           its /dev/sg* node (else its block node) as path
// Instance identifiers are rebuilt the same way at every scan, so they stay
// stable while a device stays plugged in.
#include "platform/AsciiCase.h"
#include "platform/DeviceEnumerator.h"
#include "platform/ScsiGeneric.h"
#include "platform/UsbIdentity.h"

#include <libudev.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <poll.h>

namespace platform {
namespace {

// udev getters return null for an absent value, and that becomes an empty string so callers can
// compare and concatenate it.
std::string Text(const char *value)
{
    return value ? std::string(value) : std::string();
}

// Strips spaces, tabs and line ends at both ends, e.g. "  1.00\n" gives "1.00"; an empty or
// all-blank text gives an empty string.
std::string Trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// sysfs values can end in a newline, hence the trim; a missing attribute reads as empty.
std::string Attribute(udev_device *device, const char *name)
{
    return Trimmed(Text(udev_device_get_sysattr_value(device, name)));
}

// Parses the attribute as hexadecimal, e.g. "3a9c" gives 0x3A9C; an empty or non-hex value gives
// 0.
unsigned HexAttribute(udev_device *device, const char *name)
{
    return static_cast<unsigned>(std::strtoul(Attribute(device, name).c_str(), nullptr, 16));
}

// The parts of a USB device that its hardware and instance identifiers are built from.
struct UsbIdentityOfDevice {
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string key;         // serial number, else bus position
    std::string productName; // the device's product string
};

UsbIdentityOfDevice IdentityOf(udev_device *usbDevice)
{
    UsbIdentityOfDevice id;
    id.vendor = static_cast<uint16_t>(HexAttribute(usbDevice, "idVendor"));
    id.product = static_cast<uint16_t>(HexAttribute(usbDevice, "idProduct"));
    id.key = Attribute(usbDevice, "serial");
    // Without a serial number the device's sysfs name is used, so the key then depends on where
    // the device is plugged in.
    if (id.key.empty()) id.key = Text(udev_device_get_sysname(usbDevice));
    id.productName = Attribute(usbDevice, "product");
    return id;
}

// A scan result: the node and the sysfs path whose events concern it.
struct ScannedNode {
    // The syspath that later add and remove events carry for this node: the tty's path for an
    // interface with a tty, otherwise the device's own path.
    std::string eventPath;
    DeviceNode node;
};

// Runs one udev scan at construction, matched on the subsystem and, when given, the parent; if
// udev_enumerate_new fails, the object is left empty instead of failing.
class UdevEnumeration {
public:
    UdevEnumeration(udev *context, const char *subsystem, udev_device *parent = nullptr)
        : m_enumerate(udev_enumerate_new(context))
    {
        if (!m_enumerate) return;
        if (subsystem) udev_enumerate_add_match_subsystem(m_enumerate, subsystem);
        if (parent) udev_enumerate_add_match_parent(m_enumerate, parent);
        udev_enumerate_scan_devices(m_enumerate);
    }
    ~UdevEnumeration()
    {
        if (m_enumerate) udev_enumerate_unref(m_enumerate);
    }
    UdevEnumeration(const UdevEnumeration &) = delete;
    UdevEnumeration &operator=(const UdevEnumeration &) = delete;

    // Copies the names out, because the list entries belong to the enumeration and go away when it
    // is unreferenced.
    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        if (!m_enumerate) return paths;
        udev_list_entry *entry;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(m_enumerate))
            paths.push_back(udev_list_entry_get_name(entry));
        return paths;
    }

private:
    udev_enumerate *m_enumerate;
};

// Owns one udev_device reference.
struct DeviceRef {
    // Takes over the reference it is given; a null device is allowed and nothing is released for
    // it.
    explicit DeviceRef(udev_device *d) : device(d) {}
    ~DeviceRef()
    {
        if (device) udev_device_unref(device);
    }
    DeviceRef(const DeviceRef &) = delete;
    DeviceRef &operator=(const DeviceRef &) = delete;
    udev_device *device;
};

// The first tty below an interface (syspath and name), if any.
bool TtyOf(udev *context, udev_device *interface, std::string &path, std::string &name)
{
    // Enumeration order decides which tty comes first, and a candidate that cannot be opened is
    // skipped rather than ending the search.
    for (const std::string &candidate : UdevEnumeration(context, "tty", interface).Paths()) {
        DeviceRef tty(udev_device_new_from_syspath(context, candidate.c_str()));
        if (!tty.device) continue;
        path = candidate;
        name = Text(udev_device_get_sysname(tty.device));
        return true;
    }
    return false;
}

// The node to send SCSI commands to: the generic node, else the block node.
std::string CommandNodeOf(udev *context, udev_device *scsiDevice)
{
    // Every generic device is tried before any block device, and only a device with a device node
    // counts; when there is neither, the result is empty.
    for (const char *subsystem : {"scsi_generic", "block"}) {
        for (const std::string &candidate : UdevEnumeration(context, subsystem, scsiDevice).Paths()) {
            DeviceRef device(udev_device_new_from_syspath(context, candidate.c_str()));
            if (device.device && udev_device_get_devnode(device.device)) return udev_device_get_devnode(device.device);
        }
    }
    return std::string();
}

DeviceNode InterfaceNode(udev_device *interface, const std::string &ttyName)
{
    DeviceNode node;
    // This call does not reference the parent; the parent lives as long as the interface device,
    // so it is not released here.
    udev_device *usbDevice = udev_device_get_parent_with_subsystem_devtype(interface, "usb", "usb_device");
    // Without a USB parent, the vendor and product are 0 and the key is empty.
    UsbIdentityOfDevice id = usbDevice ? IdentityOf(usbDevice) : UsbIdentityOfDevice{};
    // sysfs gives the number in hex, e.g. "01" gives 1.
    int number = static_cast<int>(HexAttribute(interface, "bInterfaceNumber"));
    node.hardwareId = UsbInterfaceHardwareId(id.vendor, id.product, number);
    node.instanceId = UsbInterfaceInstanceId(id.vendor, id.product, number, id.key);
    // With no tty, the interface is marked with the no-driver problem for as long as it has no
    // bound driver.
    if (ttyName.empty()) {
        node.deviceClass = DeviceClass::Other;
        node.friendlyName = id.productName.empty() ? "USB Device" : id.productName;
        node.problem = udev_device_get_driver(interface) ? 0 : kProblemNoDriver;
    } else if (IsModemInterface(id.vendor, id.product, number)) {
        // Reached only for a tty on an interface listed in the modem table; any other tty falls
        // through to the ports case.
        node.deviceClass = DeviceClass::Modem;
        node.portName = ttyName; // the modem is attached to its own port
        node.friendlyName = ModemFriendlyName(id.product);
    } else {
        node.deviceClass = DeviceClass::Ports;
        node.portName = ttyName;
        // With no product string and tty ttyUSB0, the name is "USB Serial Port (ttyUSB0)".
        node.friendlyName = (id.productName.empty() ? "USB Serial Port" : id.productName) + " (" + ttyName + ")";
    }
    return node;
}

// The device class is left at DeviceNode's default.
DeviceNode UsbDeviceNode(udev_device *usbDevice)
{
    UsbIdentityOfDevice id = IdentityOf(usbDevice);
    DeviceNode node;
    node.hardwareId = UsbHardwareId(id.vendor, id.product);
    node.instanceId = UsbDeviceInstanceId(id.vendor, id.product, id.key);
    node.friendlyName = id.productName.empty() ? "USB Device" : id.productName;
    // The problem is set while no driver is bound to the USB device itself.
    node.problem = udev_device_get_driver(usbDevice) ? 0 : kProblemNoDriver;
    return node;
}

bool IsCdrom(udev_device *scsiDevice)
{
    // SCSI type 5 is a CD-ROM; the devtype test keeps out the hosts and targets that the scsi
    // subsystem also lists.
    return Text(udev_device_get_devtype(scsiDevice)) == "scsi_device" && Attribute(scsiDevice, "type") == "5";
}

DeviceNode CdromNode(udev *context, udev_device *scsiDevice)
{
    udev_device *usbDevice = udev_device_get_parent_with_subsystem_devtype(scsiDevice, "usb", "usb_device");
    // On USB the key comes from the USB device, so the CD-ROM shares the key of the other nodes of
    // that device; otherwise the SCSI device's sysfs name is used.
    std::string key = usbDevice ? IdentityOf(usbDevice).key : Text(udev_device_get_sysname(scsiDevice));
    std::string vendor = Attribute(scsiDevice, "vendor");
    std::string model = Attribute(scsiDevice, "model");
    DeviceNode node;
    node.deviceClass = DeviceClass::Cdrom;
    node.instanceId = CdromInstanceId(usbDevice != nullptr, vendor, model, Attribute(scsiDevice, "rev"), key);
    node.hardwareId = CdromHardwareId(usbDevice != nullptr, vendor, model);
    // Vendor "AB" and model "X1" on USB give "AB X1 USB Device".
    node.friendlyName = vendor + " " + model + (usbDevice ? " USB Device" : "");
    // Empty when neither a generic node nor a block node exists.
    node.portName = CommandNodeOf(context, scsiDevice);
    return node;
}

// Two passes, each with its own enumeration: every usb device and interface first, then every SCSI
// CD-ROM; other usb devtypes are skipped.
std::vector<ScannedNode> Scan(udev *context)
{
    std::vector<ScannedNode> nodes;
    for (const std::string &path : UdevEnumeration(context, "usb").Paths()) {
        DeviceRef device(udev_device_new_from_syspath(context, path.c_str()));
        if (!device.device) continue;
        std::string type = Text(udev_device_get_devtype(device.device));
        if (type == "usb_device") {
            nodes.push_back({path, UsbDeviceNode(device.device)});
        } else if (type == "usb_interface") {
            std::string ttyPath, ttyName;
            bool hasTty = TtyOf(context, device.device, ttyPath, ttyName);
            // An interface with a tty is filed under the tty's path because the monitor receives
            // tty events, not interface events.
            nodes.push_back({hasTty ? ttyPath : path, InterfaceNode(device.device, ttyName)});
        }
    }
    for (const std::string &path : UdevEnumeration(context, "scsi").Paths()) {
        DeviceRef device(udev_device_new_from_syspath(context, path.c_str()));
        if (device.device && IsCdrom(device.device)) nodes.push_back({path, CdromNode(context, device.device)});
    }
    return nodes;
}

class UdevMonitor : public IDeviceMonitor {
public:
    // Takes ownership of both the context and the monitor. Other-class nodes are left out of the
    // seed because their usb paths never appear in the tty and scsi events the monitor receives.
    UdevMonitor(udev *context, udev_monitor *monitor) : m_udev(context), m_monitor(monitor)
    {
        for (ScannedNode &scanned : Scan(m_udev))
            if (scanned.node.deviceClass != DeviceClass::Other) m_known[scanned.eventPath] = scanned.node;
    }
    ~UdevMonitor() override
    {
        udev_monitor_unref(m_monitor);
        udev_unref(m_udev);
    }

    // The caller polls this descriptor for POLLIN; it becomes readable when udev has events
    // queued.
    int PollFd(short &events) const override
    {
        events = POLLIN;
        return udev_monitor_get_fd(m_monitor);
    }
    bool TryAcquire() override
    {
        // A zero timeout reports whether an event is pending, without waiting and without
        // consuming it.
        pollfd p{udev_monitor_get_fd(m_monitor), POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }

    std::vector<DeviceEvent> ReadEvents() override
    {
        std::vector<DeviceEvent> events;
        // Drains every queued device in one call, so a single wakeup can yield several events in
        // the order they arrived.
        while (udev_device *raw = udev_monitor_receive_device(m_monitor)) {
            DeviceRef device(raw);
            std::string action = Text(udev_device_get_action(raw));
            std::string path = Text(udev_device_get_syspath(raw));
            if (action == "add") {
                DeviceNode node;
                // An add that is neither a USB tty nor a CD-ROM produces no event.
                if (!NodeFor(raw, node)) continue;
                // A second add for a known path refreshes the stored node but is not reported
                // again.
                bool repeated = m_known.count(path) != 0;
                m_known[path] = node;
                if (!repeated) events.push_back({DeviceChange::Arrival, node});
            } else if (action == "remove") {
                // Only what was seen arrive can leave: the scan at the start
                // ran after receiving began, so nothing of ours is missed, and
                // a repeated removal is told once.
                auto known = m_known.find(path);
                if (known == m_known.end()) continue;
                events.push_back({DeviceChange::Removal, known->second});
                m_known.erase(known);
            }
        }
        return events;
    }

private:
    // A tty counts only when it sits below a USB interface, so ttys on other buses are ignored; a
    // scsi device counts only when it is a CD-ROM.
    bool NodeFor(udev_device *device, DeviceNode &node)
    {
        std::string subsystem = Text(udev_device_get_subsystem(device));
        if (subsystem == "tty") {
            udev_device *interface = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_interface");
            if (!interface) return false;
            node = InterfaceNode(interface, Text(udev_device_get_sysname(device)));
            return true;
        }
        if (subsystem == "scsi" && IsCdrom(device)) {
            node = CdromNode(m_udev, device);
            return true;
        }
        return false;
    }

    udev *m_udev;
    udev_monitor *m_monitor;
    // Entries are the nodes that later removals report, seeded by Scan and kept up to date by
    // received adds.
    std::map<std::string, DeviceNode> m_known; // by the sysfs path of their events
};

class UdevEnumerator : public IDeviceEnumerator {
public:
    // udev_new may fail; m_udev then stays null and every scan returns nothing.
    UdevEnumerator() : m_udev(udev_new()) {}
    ~UdevEnumerator() override
    {
        if (m_udev) udev_unref(m_udev);
    }

    std::vector<DeviceNode> EnumerateDevices(DeviceClass deviceClass) override
    {
        std::vector<DeviceNode> nodes;
        // The lock is held from before the null check through the whole scan, because every caller
        // shares the one udev context.
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_udev) return nodes;
        // Any keeps every class, Other included.
        for (ScannedNode &scanned : Scan(m_udev))
            if (deviceClass == DeviceClass::Any || scanned.node.deviceClass == deviceClass)
                nodes.push_back(std::move(scanned.node));
        return nodes;
    }

    bool GetNodeStatus(const std::string &instanceId, uint32_t &status, int &problem) override
    {
        // Each query runs a full scan and matches the instance id regardless of case; the status
        // is derived only from the problem code.
        for (const DeviceNode &node : EnumerateDevices(DeviceClass::Any)) {
            if (!EqualsNoCase(node.instanceId, instanceId)) continue;
            problem = node.problem;
            // A zero problem reads as driver loaded and started.
            status = node.problem ? kNodeHasProblem : (kNodeDriverLoaded | kNodeStarted);
            return true;
        }
        return false;
    }

    // Device properties and driver state belong to the system here.
    bool SetFriendlyName(const std::string &, const std::string &) override { return false; }
    bool SetDeviceEnabled(const std::string &, bool) override { return false; }

    bool SendScsiCommand(const std::string &interfacePath, const ScsiRequest &request, int &systemError) override
    {
        // The path is opened as given; for a CD-ROM from this source, that is the port name
        // CommandNodeOf found.
        return SendSgIoRequest(interfacePath, request, systemError);
    }

    std::unique_ptr<IDeviceMonitor> CreateMonitor() override
    {
        // The monitor gets its own udev context rather than m_udev, so its thread never takes
        // m_lock.
        udev *context = udev_new();
        if (!context) return nullptr;
        udev_monitor *monitor = udev_monitor_new_from_netlink(context, "udev");
        // Each failure releases what was created before it and returns no monitor.
        if (!monitor) {
            udev_unref(context);
            return nullptr;
        }
        // tty events of every devtype are accepted, but scsi events only for scsi devices, not for
        // hosts or targets.
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "tty", nullptr);
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "scsi", "scsi_device");
        // Receiving starts here, before UdevMonitor's constructor scans, so a change that happens
        // between the two still arrives as an event.
        if (udev_monitor_enable_receiving(monitor) < 0) {
            udev_monitor_unref(monitor);
            udev_unref(context);
            return nullptr;
        }
        return std::make_unique<UdevMonitor>(context, monitor);
    }

private:
    std::mutex m_lock; // one thread at a time in the udev context
    udev *m_udev;
};

} // namespace

std::unique_ptr<IDeviceEnumerator> CreateUdevEnumerator()
{
    // Construction never fails; if udev_new fails, the result is an enumerator that finds nothing.
    return std::make_unique<UdevEnumerator>();
}

} // namespace platform
