#include "platform/OsVersion.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

OsVersion GetOsVersion()
{
    OsVersion version;
    const char *value = std::getenv("CARDDASH_OSVERSION");
    int major = 0;
    int minor = 0;
    if (value && std::sscanf(value, "%d.%d", &major, &minor) == 2 && major > 0 && minor >= 0) {
        version.major = major;
        version.minor = minor;
        version.ntPlatform = !(major == 4 && (minor == 10 || minor == 90));
    }
    return version;
}

} // namespace platform
