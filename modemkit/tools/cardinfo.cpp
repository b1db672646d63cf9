// cardinfo: asks a card (real or simulated) for its signal, firmware version
// and network time through ModemKit and prints them.
// Usage: cardinfo <port> [baud]
#include "ModemKit.h"

#include <cstdio>
#include <cstdlib>

// Opens the card on the given port, asks it for its signal, firmware version and network time in
// that order, and prints each answer. The queries run only after Module_Start returns 1, and the
// handle is destroyed on both exits that follow its creation. A failed signal or version query
// sets the exit code to 1 but does not stop the queries after it.
int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <port> [baud]\n", argv[0]);
        return 2;
    }
    const int baud = argc > 2 ? std::atoi(argv[2]) : 115200;
    MODULE_HANDLE h = Module_Create();
    if (!h) return 1;
    int rc = Module_Start(h, argv[1], baud);
    if (rc != 1) {
        std::fprintf(stderr, "cannot open %s (result %d)\n", argv[1], rc);
        Module_Destroy(h);
        return 1;
    }
    int exitCode = 0;
    int signal = 0;
    rc = Module_QuerySignal(h, &signal);
    if (rc == 1)
        std::printf("Signal:           %d%s\n", signal, signal == 99 ? " (not known)" : " (0-31)");
    else {
        std::printf("Signal:           no answer (result %d)\n", rc);
        exitCode = 1;
    }
    char version[64] = {0};
    // One byte short of the buffer, so the zero-filled last byte is left for the terminator.
    rc = Module_QueryVersion(h, version, sizeof version - 1);
    if (rc == 1)
        std::printf("Firmware version: %s\n", version);
    else {
        std::printf("Firmware version: no answer (result %d)\n", rc);
        exitCode = 1;
    }
    TModuleTime t{};
    Module_QueryCDMATime(h, &t);
    std::printf("Network time:     %04d-%02d-%02d %02d:%02d:%02d\n", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
    Module_Destroy(h);
    return exitCode;
}
