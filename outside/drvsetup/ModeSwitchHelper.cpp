// velmarit-modeswitch: the privileged helper that udev runs on the card's
// CD-ROM face. It sends the storage-to-modem switch (three bytes, 0x9F and
// the system's two bytes) as one SG_IO request to the SCSI generic node it
// is given, and nothing else: it takes no other input, so running it as
// root gives a caller no more than the switch.
#include "platform/ScsiGeneric.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t kSwitchOpcode = 0x9F;
// The system reports itself as Windows XP: its switch bytes.
constexpr uint8_t kSwitchSystemBytes[2] = {0x01, 0x00};

bool IsScsiGenericNode(const std::string &path)
{
    if (path.rfind("/dev/sg", 0) != 0 && path.rfind("/dev/sr", 0) != 0) return false;
    if (path.size() == 7) return false;
    for (size_t i = 7; i < path.size(); ++i)
        if (path[i] < '0' || path[i] > '9') return false;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || !IsScsiGenericNode(argv[1])) {
        std::fprintf(stderr, "Usage: velmarit-modeswitch /dev/sg<N>\n");
        return 2;
    }
    platform::ScsiRequest request;
    request.targetId = 1;
    request.cdbLength = 6;
    request.senseLength = 32;
    request.dataIn = true;
    request.dataLength = 192;
    request.timeoutSeconds = 2;
    request.cdb[0] = kSwitchOpcode;
    std::memcpy(request.cdb + 1, kSwitchSystemBytes, sizeof kSwitchSystemBytes);
    int error = 0;
    if (!platform::SendSgIoRequest(argv[1], request, error)) {
        std::fprintf(stderr, "velmarit-modeswitch: %s: %s\n", argv[1], std::strerror(error));
        return 1;
    }
    // The card answers by leaving: an error of the request itself is usual.
    return 0;
}
