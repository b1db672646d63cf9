// The card's rows in the device table: the modem (interface 0) and the two
// serial ports (interfaces 1 and 2), named the way the card's drivers name
// them.
#pragma once

#include "platform/DeviceTable.h"

#include <array>
#include <string>
#include <vector>

namespace cardsim {

// paths: the link paths of the modem, interface-1 and interface-2 ports.
std::vector<platform::DeviceTableEntry>
CardDeviceEntries(const std::string &pid, const std::array<std::string, 3> &paths, bool present);

// Rewrites the table at path: rows whose instance id is in replacedIds or
// among the new entries are dropped, the new entries are appended, every
// other row is kept as it was. False when the file cannot be written.
bool UpdateDeviceTable(const std::string &path, const std::vector<std::string> &replacedIds,
                       const std::vector<platform::DeviceTableEntry> &entries);

} // namespace cardsim
