// The device table: a text file, named by CARDDASH_DEVICE_TABLE, that lists
// the card's devices when they do not come from udev (the simulated card
// writes it; tests build it). One device per line, fields separated by tabs:
//
//   class  hardware-id  instance-id  port  friendly-name  present  problem
//
// class is "Modem", "Ports" or "CDROM"; present is 0 or 1; problem is the
// device node's problem number (0 when it works, 22 when disabled). Lines
// starting with '#' and blank lines are ignored.
#pragma once

#include <string>
#include <vector>

namespace platform {

struct DeviceTableEntry {
    std::string deviceClass;
    std::string hardwareId;
    std::string instanceId;
    std::string portName;
    std::string friendlyName;
    bool present = true;
    int problem = 0;

    bool operator==(const DeviceTableEntry &) const = default;
};

constexpr const char *kDeviceTableVariable = "CARDDASH_DEVICE_TABLE";

// The path named by CARDDASH_DEVICE_TABLE, or empty.
std::string DeviceTablePath();

// Reads the table; a missing or unreadable file gives an empty list, and a
// malformed line is skipped.
std::vector<DeviceTableEntry> ReadDeviceTable(const std::string &path);
// Replaces the table atomically (temporary file, then rename). False on failure.
bool WriteDeviceTable(const std::string &path, const std::vector<DeviceTableEntry> &entries);

} // namespace platform
