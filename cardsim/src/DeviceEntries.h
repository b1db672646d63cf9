// The card's rows in the device table, named the way the card's drivers
// name them: the CD-ROM of its storage face, and for its modem face the
// modem and the serial ports of its kind (USB interfaces 0, 1 and 2, or the
// PCMCIA card with its two multiplexer channels).
#pragma once

#include "cardsim/DataCall.h"
#include "platform/DeviceTable.h"

#include <array>
#include <string>
#include <vector>

namespace cardsim {

// paths: the link paths of the modem, interface-1 and interface-2 ports.
// A USB card of kind UsbInterface2 has no interface-1 row.
std::vector<platform::DeviceTableEntry> CardDeviceEntries(CardKind kind, const std::string &pid,
                                                          const std::array<std::string, 3> &paths, bool present);

// The CD-ROM row; its port column holds the interface path the switch
// command is sent to (<runDir>/cdrom).
platform::DeviceTableEntry CdromDeviceEntry(const std::string &interfacePath, bool present);

// The PCMCIA card's drivers publish the port names of the physical card
// and of its two channels under their "Device Parameters" keys.
void PublishPcmciaPortNames(const std::array<std::string, 3> &paths);

// Rewrites the table at path under the lock of its folder: rows whose
// instance id is in replacedIds or among the new entries are dropped, the
// new entries are appended, every other row is kept as it was. False when
// the file cannot be written.
bool UpdateDeviceTable(const std::string &path, const std::vector<std::string> &replacedIds,
                       const std::vector<platform::DeviceTableEntry> &entries);

} // namespace cardsim
