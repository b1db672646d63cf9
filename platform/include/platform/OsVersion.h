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

// The system codes that choose the card's switch bytes, the driver folders
// and the tray pictures.
constexpr int kOsCodeOther = 0;
constexpr int kOsCode98 = 1;
constexpr int kOsCodeMe = 2;
constexpr int kOsCode2000 = 3;
constexpr int kOsCodeXp = 4;
constexpr int kOsCode2003 = 5;
constexpr int kOsCodeVista = 6; // 6.x, Vista and later

// The code of the version GetOsVersion reports.
int GetOsCode();

} // namespace platform
