// velmarit-modeswitch: the privileged helper that udev runs on the card's
// CD-ROM face. It sends the storage-to-modem switch (three bytes, 0x9F and
// the system's two bytes) as one SG_IO request to the SCSI generic node it
// is given, and nothing else: it takes no other input, so running it as
// root gives a caller no more than the switch.
//
// It links nothing but the C and C++ run-time (the SG_IO request is compiled
// in), so that it starts from wherever the package puts it. A switch that
// fails is reported on the standard error (udev logs it) with its errno, and
// noted in /run/velmarit/modeswitch-<node> for the dashboard, which then
// says so at once; a switch that works removes the note.
//
//   velmarit-modeswitch /dev/sg<N>     exit 0 sent, 1 not sent, 2 usage
#include "platform/CardSetup.h"
#include "platform/OsVersion.h"
#include "platform/ScsiGeneric.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool IsScsiGenericNode(const std::string &path)
{
    if (path.rfind("/dev/sg", 0) != 0 && path.rfind("/dev/sr", 0) != 0) return false;
    if (path.size() == 7 || path.size() > 12) return false;
    for (size_t i = 7; i < path.size(); ++i)
        if (path[i] < '0' || path[i] > '9') return false;
    return true;
}

// The note of a failed switch, or its removal; best effort (udev's log has it too).
void Note(const std::string &node, int error)
{
    namespace setup = platform::cardsetup;
    const std::string root = setup::Root();
    const std::string path = setup::ModeSwitchNotePath(root, node);
    if (error == 0) {
        unlink(path.c_str());
        return;
    }
    // /run/velmarit (its parents too, under a scratch root).
    const std::string folder = setup::UnderRoot(root, setup::kModeSwitchNoteFolder);
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0755);
    mkdir(folder.c_str(), 0755);
    const std::string text = std::to_string(error) + " " + std::strerror(error) + "\n";
    const std::string temporary = path + ".new";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) unlink(temporary.c_str());
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2 || !IsScsiGenericNode(argv[1])) {
        std::fprintf(stderr, "Usage: velmarit-modeswitch /dev/sg<N>\n");
        return 2;
    }
    const std::string node = argv[1];
    // The system reports itself as Windows XP: its switch bytes.
    const std::array<uint8_t, 3> command = platform::ModeSwitchBytes(platform::kOsCodeXp);
    const platform::ScsiRequest request = platform::ModeSwitchRequest(command.data(), command.size());
    int error = 0;
    if (!platform::SendSgIoRequest(node, request, error)) {
        std::fprintf(stderr, "velmarit-modeswitch: cannot send the switch to %s: %s (errno %d)\n", node.c_str(),
                     std::strerror(error), error);
        Note(node, error != 0 ? error : EIO);
        return 1;
    }
    // The card answers by leaving; how the command itself ended is not looked at.
    Note(node, 0);
    return 0;
}
