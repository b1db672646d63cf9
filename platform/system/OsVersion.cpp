/*
 * Reads a version only from CARDDASH_OSVERSION, written as "major.minor", and maps it to an OS
 * code. Without a valid value, OsVersion's defaults are returned.
 */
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
        // Only major 4 with minor 10 or 90 counts as not NT.
        version.ntPlatform = !(major == 4 && (minor == 10 || minor == 90));
    }
    return version;
}

int GetOsCode()
{
    const OsVersion v = GetOsVersion();
    if (v.major == 4 && v.minor == 10 && !v.ntPlatform) return kOsCode98;
    if (v.major == 4 && v.minor == 90 && !v.ntPlatform) return kOsCodeMe;
    if (v.major == 5 && v.minor == 0 && v.ntPlatform) return kOsCode2000;
    if (v.major == 5 && v.minor == 1 && v.ntPlatform) return kOsCodeXp;
    if (v.major == 5 && v.minor == 2 && v.ntPlatform) return kOsCode2003;
    // Major 6 matches with any minor and either platform flag; "5.1" gives kOsCodeXp.
    if (v.major == 6) return kOsCodeVista;
    return kOsCodeOther;
}

} // namespace platform
