// Stand-in for "ventcfg.exe", the configurator of the outside traffic-
// acceleration client Venturi. The quick-connect program starts it from
// the folder in the client's INSTALLPATH value and ends it by name when it
// closes; the stand-in only stays running until it is ended.
//   ventcfg.exe              waits until it is ended (SIGTERM, SIGINT)
//   ventcfg.exe --register   records its own folder as INSTALLPATH of
//                            HKEY_LOCAL_MACHINE "SOFTWARE\Venturi\Venturi Configurator"
#include "platform/Paths.h"
#include "platform/Registry.h"

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_ended = 0;
void End(int)
{
    g_ended = 1;
}
} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--register") == 0) {
        platform::RegistryKey key;
        std::string folder = platform::Paths::ProgramFolder();
        if (!folder.empty() && folder.back() == '/') folder.pop_back();
        if (!key.Create(platform::RegHive::LocalMachine, "SOFTWARE\\Venturi\\Venturi Configurator") ||
            !key.SetString("INSTALLPATH", folder)) {
            std::fprintf(stderr, "ventcfg.exe: cannot write the INSTALLPATH value\n");
            return 1;
        }
        return 0;
    }
    std::signal(SIGTERM, End);
    std::signal(SIGINT, End);
    while (!g_ended)
        pause();
    return 0;
}
