// The SCSI pass-through of the udev source: a request in Windows terms
// mapped onto the sg driver's SG_IO request, sent to a /dev/sg* (or
// /dev/sr*) node as usb_modeswitch does.
#pragma once

#include "platform/DeviceEnumerator.h"

#include <scsi/sg.h>
#include <string>

namespace platform {

// The sg_io_hdr of a request: the same command block and length, the data
// direction, the data and sense lengths, and the time-out in milliseconds.
// cdb, data and sense are the caller's buffers (the command block, and
// request.dataLength and request.senseLength bytes). Path, target and unit
// of the Windows request have no place here: the node names the device.
sg_io_hdr_t MakeSgIoHeader(const ScsiRequest &request, unsigned char *cdb, void *data, unsigned char *sense);

// Opens the node for reading and writing (an existing node only) and sends
// the request; see IDeviceEnumerator::SendScsiCommand for the result.
bool SendSgIoRequest(const std::string &path, const ScsiRequest &request, int &systemError);

} // namespace platform
