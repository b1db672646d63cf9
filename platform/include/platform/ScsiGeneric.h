// The SCSI pass-through of the udev source: a request in Windows terms
// mapped onto the sg driver's SG_IO request, sent to a /dev/sg* (or
// /dev/sr*) node as usb_modeswitch does.
#pragma once

#include "platform/DeviceEnumerator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <scsi/sg.h>
#include <string>

namespace platform {

// The sg_io_hdr of a request: the same command block and length, the data
// direction, the data and sense lengths, and the time-out in milliseconds.
// cdb, data and sense are the caller's buffers (the command block, and
// request.dataLength and request.senseLength bytes). Path, target and unit
// of the Windows request have no place here: the node names the device.
sg_io_hdr_t MakeSgIoHeader(const ScsiRequest &request, unsigned char *cdb, void *data, unsigned char *sense);

// The card's storage-to-modem switch: the vendor command 0x9F and two bytes
// that depend on the system (a code of GetOsCode).
std::array<uint8_t, 3> ModeSwitchBytes(int osCode);
// The pass-through request that carries switch command bytes (at most 16)
// to the card's CD-ROM face: target 1, a six-byte command block, 192 bytes
// of data in, 32 bytes of sense, 2 seconds.
ScsiRequest ModeSwitchRequest(const uint8_t *bytes, size_t length);

// Opens the node for reading and writing (an existing node only) and sends
// the request; see IDeviceEnumerator::SendScsiCommand for the result.
bool SendSgIoRequest(const std::string &path, const ScsiRequest &request, int &systemError);

} // namespace platform
