// The device search of the programs: what the device-setup interfaces of
// Windows answered (present devices of a class with their hardware and
// instance identifiers, the modem's attached port, a port's name, friendly
// names, node status), device arrival and removal, enabling and disabling,
// and the one SCSI command sent to the card's CD-ROM face.
//
// Two sources stand behind the interface:
//   udev          the real devices (libudev): tty devices with a USB parent,
//                 USB devices and interfaces, and SCSI CD-ROMs; the switch
//                 command goes out as an SG_IO request.
//   device table  the file named by CARDDASH_DEVICE_TABLE (DeviceTable.h),
//                 which the simulated card writes and tests build.
#pragma once

#include "platform/Sync.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class DeviceClass {
    Any,   // every device node, whatever its class
    Modem, // the modem class: a card's modem interface
    Ports, // the ports class: serial ports
    Cdrom, // CD-ROM drives (device interfaces of the CD-ROM class)
    Other, // anything else (USB devices, interfaces without a port)
};

// One present device node.
struct DeviceNode {
    DeviceClass deviceClass = DeviceClass::Other;
    std::string hardwareId;   // the first hardware identifier
    std::string instanceId;   // the device instance identifier
    // Modem: its attached port ("AttachedTo"); ports: "PortName"; CD-ROM:
    // the interface path that SendScsiCommand takes. Empty otherwise.
    std::string portName;
    std::string friendlyName;
    int problem = 0; // the node's problem number; 0 when it works

    bool operator==(const DeviceNode &) const = default;
};

// Node status flags of the configuration manager that the programs test.
constexpr uint32_t kNodeDriverLoaded = 0x2;
constexpr uint32_t kNodeStarted = 0x8;
constexpr uint32_t kNodeHasProblem = 0x400;
// Problem numbers.
constexpr int kProblemNoDriver = 28;
constexpr int kProblemDisabled = 22;

// One SCSI command in the terms of a Windows SCSI pass-through request.
struct ScsiRequest {
    uint8_t pathId = 0;
    uint8_t targetId = 0;
    uint8_t lun = 0;
    uint8_t cdb[16] = {};
    uint8_t cdbLength = 0;
    uint8_t senseLength = 0;
    bool dataIn = true;      // data flows from the device
    uint32_t dataLength = 0; // bytes of data expected
    uint32_t timeoutSeconds = 0;
};

enum class DeviceChange { Arrival, Removal };

struct DeviceEvent {
    DeviceChange change = DeviceChange::Arrival;
    DeviceNode node;
};

// Device arrival and removal. Waitable: signalled when events may be
// pending (ReadEvents may still find none), so a thread can wait for it
// beside its stop event; the descriptor also suits a socket notifier of the
// window thread.
class IDeviceMonitor : public Waitable {
public:
    // Takes the pending events without blocking, oldest first.
    virtual std::vector<DeviceEvent> ReadEvents() = 0;
};

class IDeviceEnumerator {
public:
    virtual ~IDeviceEnumerator() = default;

    // The present devices of a class; Any gives every present device node.
    virtual std::vector<DeviceNode> EnumerateDevices(DeviceClass deviceClass) = 0;
    // Status flags and problem number of a present node, read afresh;
    // false when there is no such node.
    virtual bool GetNodeStatus(const std::string &instanceId, uint32_t &status, int &problem) = 0;
    // Writes a node's friendly-name property; false when the source cannot.
    virtual bool SetFriendlyName(const std::string &instanceId, const std::string &name) = 0;
    // Enables or disables a device (a disabled device has problem 22);
    // false when the node is unknown or the source cannot.
    virtual bool SetDeviceEnabled(const std::string &instanceId, bool enabled) = 0;
    // Sends one command to the CD-ROM at an interface path. False, with the
    // system error, when the device cannot be opened or the system refuses
    // the request; true once the device took the command (its answer is not
    // looked at; systemError is ENODEV when the device left while answering).
    virtual bool SendScsiCommand(const std::string &interfacePath, const ScsiRequest &request,
                                 int &systemError) = 0;
    // A monitor of arrivals and removals from now on; null when the source
    // cannot watch.
    virtual std::unique_ptr<IDeviceMonitor> CreateMonitor() = 0;
};

// The source the environment names: the device table when
// CARDDASH_DEVICE_TABLE is set, udev otherwise (read at each call).
std::unique_ptr<IDeviceEnumerator> CreateDeviceEnumerator();
std::unique_ptr<IDeviceEnumerator> CreateUdevEnumerator();
std::unique_ptr<IDeviceEnumerator> CreateDeviceTableEnumerator(const std::string &path);

} // namespace platform
