// The operating-system version the programs see. The platform reports
// Windows XP (5.1, NT family) unless CARDDASH_OSVERSION names another
// version ("6.0", "5.0", "4.10"), so that each version-dependent branch can
// be exercised. 4.10 and 4.90 (98 and Me) belong to the 9x family, every
// other version to the NT family.
#pragma once

namespace platform {

struct OsVersion {
    int major = 5;
    int minor = 1;
    bool ntPlatform = true;
};

// Read from the environment at each call.
OsVersion GetOsVersion();

} // namespace platform
