// The port names of the PCMCIA serial multiplexer: read from the device
// parameters of the physical card and of its two virtual ports, published
// in a volatile registry key for the multiplexer's other users, and shown
// in the devices' friendly names.
#include "card/DeviceDetection.h"

#include "platform/AsciiCase.h"
#include "platform/Registry.h"

namespace carddash {
namespace {

// Hardware identifier of the physical card. RenamePorts upper-cases both sides before comparing
// it, so "PCMCIA\CDMA1X-Card-3EA2" still matches. PublishSerMuxPorts puts it into the enum-key
// path exactly as spelled here.
constexpr const char *kPhysicalId = "PCMCIA\\CDMA1X-CARD-3EA2";
// Virtual-port identifier. RenamePorts compares it against the node's hardware identifier without
// changing case, so "VELMARIT\SERMUX_VIRTSER" does not match and that node keeps its name.
constexpr const char *kVirtualId = "Velmarit\\sermux_virtser";
constexpr const char *kEnumKey = "SYSTEM\\CurrentControlSet\\Enum\\";
constexpr const char *kSerMuxKey = "SOFTWARE\\Velmarit\\SerMuxDrv";
// Same order as the parameters and found arrays in PublishSerMuxPorts: index 0 is the physical
// port, 1 is channel 1 and 2 is channel 2.
constexpr const char *kValueNames[3] = {"PhysicalPort", "Channel1", "Channel2"};
constexpr const char *kValuePortName = "PortName";
// Longer port names are cut to this many characters before they are stored and published.
constexpr size_t kPortNameLength = 255;

bool Contains(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// Walks every device once. A node can get the multiplexer name, and a virtual node is named by the
// suffix of its upper-cased instance id: "\1&0" becomes the data-service port and "\1&1" the
// diagnostics port, each with its channel port in parentheses, e.g. "(COM6)".
void RenamePorts(platform::IDeviceEnumerator &devices, const TSerMuxPorts &ports)
{
    const std::string physical = platform::UpperAscii(kPhysicalId);
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Any)) {
        if (Contains(platform::UpperAscii(node.hardwareId), physical))
            devices.SetFriendlyName(node.instanceId, "Velmar Serial Multiplexer");
        if (!Contains(node.hardwareId, kVirtualId)) continue;
        const std::string instance = platform::UpperAscii(node.instanceId);
        if (Contains(instance, "&0"))
            devices.SetFriendlyName(node.instanceId, "Virtual Data Service Port (" + ports.channel1 + ")");
        if (Contains(instance, "&1"))
            devices.SetFriendlyName(node.instanceId, "Virtual Diagnostics Port (" + ports.channel2 + ")");
    }
}

} // namespace

TSerMuxPorts PublishSerMuxPorts(platform::IDeviceEnumerator &devices)
{
    const std::string parameters[3] = {
        std::string(kEnumKey) + kPhysicalId + "\\1\\Device Parameters",
        std::string(kEnumKey) + kVirtualId + "\\1&0\\Device Parameters",
        std::string(kEnumKey) + kVirtualId + "\\1&1\\Device Parameters",
    };
    TSerMuxPorts ports;
    std::string *found[3] = {&ports.physicalPort, &ports.channel1, &ports.channel2};

    platform::RegistryKey published;
    // The third argument makes the key volatile; the test finds the key in the volatile hive file.
    // If creation fails, the ports are still read and returned, but nothing is published.
    const bool publish = published.Create(platform::RegHive::LocalMachine, kSerMuxKey, true);
    // All three values are cleared first, so a port that is no longer found reads as empty instead
    // of keeping a value from an earlier call.
    if (publish)
        for (const char *name : kValueNames) published.SetString(name, "");

    for (int i = 0; i < 3; ++i) {
        platform::RegistryKey key;
        std::string portName;
        // A missing key or PortName value leaves that field empty and its published value cleared,
        // and the loop goes on to the next index.
        if (!key.Open(platform::RegHive::LocalMachine, parameters[i]) || !key.QueryString(kValuePortName, portName))
            continue;
        *found[i] = portName.substr(0, kPortNameLength);
        if (publish) published.SetString(kValueNames[i], *found[i]);
    }

    // Renaming needs both channel names. With only one known, as in the test's second call, every
    // friendly name stays as it was.
    if (!ports.channel1.empty() && !ports.channel2.empty()) RenamePorts(devices, ports);
    return ports;
}

} // namespace carddash
