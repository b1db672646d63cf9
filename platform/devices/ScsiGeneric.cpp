/*
 * Builds SCSI requests for the mode switch and sends them through the Linux SG_IO ioctl:
 * ModeSwitchRequest fills in fixed addressing and sizes, MakeSgIoHeader maps a request onto an
 * sg_io_hdr_t, and SendSgIoRequest opens the node, runs the ioctl and reports errno.
 */
#include "platform/ScsiGeneric.h"

#include "platform/OsVersion.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace platform {

// OS codes not listed get zero bytes after the opcode.
std::array<uint8_t, 3> ModeSwitchBytes(int osCode)
{
    constexpr uint8_t kOpcode = 0x9F;
    switch (osCode) {
    case kOsCodeXp: return {kOpcode, 0x01, 0x00};
    case kOsCode2000: return {kOpcode, 0x02, 0x02};
    case kOsCodeVista: return {kOpcode, 0x03, 0x00};
    default: return {kOpcode, 0x00, 0x00};
    }
}

ScsiRequest ModeSwitchRequest(const uint8_t *bytes, size_t length)
{
    ScsiRequest request;
    request.pathId = 0;
    request.targetId = 1;
    request.lun = 0;
    request.cdbLength = 6;
    request.senseLength = 32;
    request.dataIn = true;
    request.dataLength = 192;
    request.timeoutSeconds = 2;
    // A null pointer leaves the command bytes at ScsiRequest's default, and longer input is cut to
    // the size of the cdb array.
    if (bytes) std::memcpy(request.cdb, bytes, std::min(length, sizeof request.cdb));
    return request;
}

sg_io_hdr_t MakeSgIoHeader(const ScsiRequest &request, unsigned char *cdb, void *data, unsigned char *sense)
{
    sg_io_hdr_t header;
    std::memset(&header, 0, sizeof header);
    header.interface_id = 'S';
    // Clamped so the kernel never reads past the cdb array, even when cdbLength is larger.
    header.cmd_len = std::min<uint8_t>(request.cdbLength, sizeof request.cdb);
    header.cmdp = cdb;
    header.mx_sb_len = request.senseLength;
    header.sbp = sense;
    header.dxfer_len = request.dataLength;
    // With no data length there is no buffer, and the direction has to be SG_DXFER_NONE.
    header.dxferp = request.dataLength ? data : nullptr;
    if (request.dataLength == 0)
        header.dxfer_direction = SG_DXFER_NONE;
    else
        header.dxfer_direction = request.dataIn ? SG_DXFER_FROM_DEV : SG_DXFER_TO_DEV;
    // SG_IO takes milliseconds, so 2 seconds become 2000.
    header.timeout = request.timeoutSeconds * 1000u;
    return header;
}

bool SendSgIoRequest(const std::string &path, const ScsiRequest &request, int &systemError)
{
    systemError = 0;
    int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        systemError = errno;
        return false;
    }
    // A writable copy, because cmdp takes a non-const pointer and the request is const.
    unsigned char cdb[sizeof request.cdb];
    std::memcpy(cdb, request.cdb, sizeof cdb);
    std::vector<unsigned char> data(request.dataLength);
    std::vector<unsigned char> sense(request.senseLength);
    sg_io_hdr_t header = MakeSgIoHeader(request, cdb, data.data(), sense.data());
    const int rc = ioctl(fd, SG_IO, &header);
    // errno is read before close, which could overwrite it.
    const int error = rc != 0 ? errno : 0;
    close(fd);
    systemError = error;
    // The kernel refusing the request (no CAP_SYS_RAWIO for a vendor opcode,
    // a node that is not sg) means nothing reached the device. A device that
    // went away while answering did take it: the switch makes the card leave.
    return rc == 0 || error == ENODEV;
}

} // namespace platform
