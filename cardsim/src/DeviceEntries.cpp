// Device table rows of the simulated card.
#include "DeviceEntries.h"

#include "platform/FileLock.h"
#include "platform/Registry.h"

#include <algorithm>
#include <filesystem>

namespace cardsim {
namespace {

// Joins the fixed vendor part with pid and a one-digit interface suffix; for pid "1234" and
// interface 2 it gives "USB\VID_3A9C&PID_1234&MI_02". Only interfaces 0 to 2 are passed, so the
// "MI_0" prefix always ends in that digit.
std::string HardwareId(const std::string &pid, int interface)
{
    return "USB\\VID_3A9C&PID_" + pid + "&MI_0" + std::to_string(interface);
}

// A fixed serial part, as Windows builds it for a composite device's children.
std::string InstanceId(const std::string &pid, int interface)
{
    // The interface number also ends the suffix, so the instance ids of one card's interfaces
    // differ. UpdateDeviceTable matches rows by this id, so it must come out the same each time
    // the card is added.
    return HardwareId(pid, interface) + "\\7&1A2B3C&0&000" + std::to_string(interface);
}

// Keeps only the last path component, so the friendly names show the port's own name and not the
// folder it lives in.
std::string LinkName(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

// PcmciaEntries and PublishPcmciaPortNames both build on these ids, so the registry keys point at
// the instances in the table.
constexpr const char *kPcmciaCard = "PCMCIA\\CDMA1X-CARD-3EA2";
constexpr const char *kSerMuxPort = "Velmarit\\SERMUX_VIRTSER";

// Writes one row per interface 0 to 2, with paths indexed by interface number. Interface 0 is the
// modem and the others are "Ports" rows.
std::vector<platform::DeviceTableEntry> UsbEntries(CardKind kind, const std::string &pid,
                                                   const std::array<std::string, 3> &paths, bool present)
{
    std::vector<platform::DeviceTableEntry> entries;
    for (int interface = 0; interface < 3; ++interface) {
        // A UsbInterface2 card gets two rows (interfaces 0 and 2), and its paths[1] is never read;
        // the other USB kinds get three.
        if (interface == 1 && kind == CardKind::UsbInterface2) continue;
        platform::DeviceTableEntry e;
        e.hardwareId = HardwareId(pid, interface);
        e.instanceId = InstanceId(pid, interface);
        e.portName = paths[static_cast<size_t>(interface)];
        if (interface == 0) {
            e.deviceClass = "Modem";
            e.friendlyName = "Velmar USB Modem " + pid;
        } else {
            e.deviceClass = "Ports";
            e.friendlyName =
                "Velmar USB Port " + std::to_string(interface) + " (" + LinkName(e.portName) + ")";
        }
        e.present = present;
        entries.push_back(std::move(e));
    }
    return entries;
}

// Builds the rows in the field order of DeviceTableEntry; the trailing 0 is the problem code.
// paths[1] and paths[2] become channels 1 and 2.
std::vector<platform::DeviceTableEntry> PcmciaEntries(const std::array<std::string, 3> &paths, bool present)
{
    return {
        {"Modem", kPcmciaCard, std::string(kPcmciaCard) + "\\1", paths[0], "Velmar CDMA1X PC Card", present, 0},
        {"Ports", kSerMuxPort, std::string(kSerMuxPort) + "\\1&0", paths[1],
         "Velmar Multiplexer Channel 1 (" + LinkName(paths[1]) + ")", present, 0},
        {"Ports", kSerMuxPort, std::string(kSerMuxPort) + "\\1&1", paths[2],
         "Velmar Multiplexer Channel 2 (" + LinkName(paths[2]) + ")", present, 0},
    };
}

} // namespace

std::vector<platform::DeviceTableEntry> CardDeviceEntries(CardKind kind, const std::string &pid,
                                                          const std::array<std::string, 3> &paths, bool present)
{
    // Only Pcmcia takes the PCMCIA rows; every other kind goes to UsbEntries, which checks
    // UsbInterface2 itself.
    return kind == CardKind::Pcmcia ? PcmciaEntries(paths, present) : UsbEntries(kind, pid, paths, present);
}

platform::DeviceTableEntry CdromDeviceEntry(const std::string &interfacePath, bool present)
{
    return {"CDROM",
            "USBSTOR\\CdRomVelmar_CDMA1X",
            "USBSTOR\\CDROM&VEN_VELMAR&PROD_CDMA1X&REV_1.00\\7&1A2B3C&0",
            interfacePath,
            "Velmar CDMA1X USB Device",
            present,
            0};
}

// Key i receives paths[i]: the physical card gets the modem path and the two channels get the port
// paths. A key that cannot be created is skipped without any report.
void PublishPcmciaPortNames(const std::array<std::string, 3> &paths)
{
    const std::string keys[3] = {
        std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kPcmciaCard + "\\1\\Device Parameters",
        std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kSerMuxPort + "\\1&0\\Device Parameters",
        std::string("SYSTEM\\CurrentControlSet\\Enum\\") + kSerMuxPort + "\\1&1\\Device Parameters",
    };
    for (size_t i = 0; i < 3; ++i) {
        platform::RegistryKey key;
        if (key.Create(platform::RegHive::LocalMachine, keys[i])) key.SetString("PortName", paths[i]);
    }
}

bool UpdateDeviceTable(const std::string &path, const std::vector<std::string> &replacedIds,
                       const std::vector<platform::DeviceTableEntry> &entries)
{
    // Matching on the new entries too means a card added again replaces its old rows instead of
    // duplicating them.
    auto isReplaced = [&](const platform::DeviceTableEntry &row) {
        if (std::find(replacedIds.begin(), replacedIds.end(), row.instanceId) != replacedIds.end())
            return true;
        return std::any_of(entries.begin(), entries.end(), [&](const platform::DeviceTableEntry &e) {
            return e.instanceId == row.instanceId;
        });
    };
    // The programs change the table too (enabling, the storage switch).
    platform::ScopedFolderLock folderLock(platform::FolderOf(path));
    std::vector<platform::DeviceTableEntry> rows = platform::ReadDeviceTable(path);
    // This is a copy, because the problem codes of the old rows are written into it before
    // anything is appended.
    std::vector<platform::DeviceTableEntry> fresh = entries;
    // A device someone disabled stays disabled when the card comes back, as
    // the device manager remembers it per instance.
    for (auto &entry : fresh)
        for (const auto &row : rows)
            if (row.instanceId == entry.instanceId) entry.problem = row.problem;
    // The old rows are erased only after their problem codes have been copied, since the erase
    // removes the rows that carry them.
    rows.erase(std::remove_if(rows.begin(), rows.end(), isReplaced), rows.end());
    rows.insert(rows.end(), fresh.begin(), fresh.end());
    return platform::WriteDeviceTable(path, rows);
}

} // namespace cardsim
