// Device table rows of the simulated card.
#include "DeviceEntries.h"

#include <algorithm>
#include <filesystem>

namespace cardsim {
namespace {

std::string HardwareId(const std::string &pid, int interface)
{
    return "USB\\VID_3A9C&PID_" + pid + "&MI_0" + std::to_string(interface);
}

// A fixed serial part, as Windows builds it for a composite device's children.
std::string InstanceId(const std::string &pid, int interface)
{
    return HardwareId(pid, interface) + "\\7&1A2B3C&0&000" + std::to_string(interface);
}

} // namespace

std::vector<platform::DeviceTableEntry>
CardDeviceEntries(const std::string &pid, const std::array<std::string, 3> &paths, bool present)
{
    std::vector<platform::DeviceTableEntry> entries;
    for (int interface = 0; interface < 3; ++interface) {
        platform::DeviceTableEntry e;
        e.hardwareId = HardwareId(pid, interface);
        e.instanceId = InstanceId(pid, interface);
        e.portName = paths[static_cast<size_t>(interface)];
        if (interface == 0) {
            e.deviceClass = "Modem";
            e.friendlyName = "Velmar USB Modem " + pid;
        } else {
            e.deviceClass = "Ports";
            e.friendlyName = "Velmar USB Port " + std::to_string(interface) + " (" +
                             std::filesystem::path(e.portName).filename().string() + ")";
        }
        e.present = present;
        entries.push_back(std::move(e));
    }
    return entries;
}

bool UpdateDeviceTable(const std::string &path, const std::vector<std::string> &replacedIds,
                       const std::vector<platform::DeviceTableEntry> &entries)
{
    auto isReplaced = [&](const platform::DeviceTableEntry &row) {
        if (std::find(replacedIds.begin(), replacedIds.end(), row.instanceId) != replacedIds.end())
            return true;
        return std::any_of(entries.begin(), entries.end(), [&](const platform::DeviceTableEntry &e) {
            return e.instanceId == row.instanceId;
        });
    };
    std::vector<platform::DeviceTableEntry> rows = platform::ReadDeviceTable(path);
    std::vector<platform::DeviceTableEntry> fresh = entries;
    // A device someone disabled stays disabled when the card comes back, as
    // the device manager remembers it per instance.
    for (auto &entry : fresh)
        for (const auto &row : rows)
            if (row.instanceId == entry.instanceId) entry.problem = row.problem;
    rows.erase(std::remove_if(rows.begin(), rows.end(), isReplaced), rows.end());
    rows.insert(rows.end(), fresh.begin(), fresh.end());
    return platform::WriteDeviceTable(path, rows);
}

} // namespace cardsim
