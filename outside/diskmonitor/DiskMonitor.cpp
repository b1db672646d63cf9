// The background service stand-in "DiskMonitor.exe": "-r" registers it,
// "-u" unregisters it. Registration is a line in its state file
// <system root>/DiskMonitor.state ("registered" or "unregistered"), appended
// so that the order of calls can be seen.
#include "platform/Paths.h"

#include <cstdio>
#include <cstring>
#include <fstream>

int main(int argc, char **argv)
{
    if (argc != 2 || (std::strcmp(argv[1], "-r") != 0 && std::strcmp(argv[1], "-u") != 0)) {
        std::fprintf(stderr, "Usage: DiskMonitor -r|-u\n");
        return 2;
    }
    const std::string root = platform::Paths::SystemRoot();
    platform::Paths::EnsureFolder(root);
    std::ofstream state(root + "/DiskMonitor.state", std::ios::app);
    state << (argv[1][1] == 'r' ? "registered" : "unregistered") << "\n";
    return state ? 0 : 1;
}
