// The installer's tables: the 37 interface rows of the card's products, the
// supported USB devices and the product codes that group rows.
#pragma once

#include <cstddef>
#include <string>

class IDriverInstaller;

namespace installer {

// Which driver installer serves a row: the modem INF's or one of the four
// made from the port INF.
enum class RowInstaller { M, P1, P2, P3, P4 };
constexpr size_t kDriverInstallerCount = 5;

struct TInterfaceTableRow {
    const char *hardwareId;
    RowInstaller installer;
    bool required;
};

constexpr size_t kInterfaceRowCount = 37;
extern const TInterfaceTableRow kInterfaceRows[kInterfaceRowCount];

// One line of the interface table used by Install.
struct TInterfaceRow {
    IDriverInstaller *installer = nullptr; // null when dropped or done
    std::string hardwareId;
    const char16_t *progressKey = u"";
    const char16_t *failureKey = u"";
    bool required = false;
};

constexpr size_t kSupportedUsbDeviceCount = 14;
extern const char *const kSupportedUsbDevices[kSupportedUsbDeviceCount];

constexpr size_t kProductCodeCount = 11;
extern const char *const kProductCodes[kProductCodeCount];

// The first product code the identifier contains; empty when none.
std::string ProductCodeOf(const std::string &hardwareId);

} // namespace installer
