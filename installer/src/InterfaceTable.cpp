// The interface table, the supported devices and the product codes.
#include "InterfaceTable.h"

namespace installer {

using enum RowInstaller;

// Rows are grouped by product, one per interface number (MI_xx), with the first interface given M
// and later ones P1 to P4; the PID_FFF6 group starts at MI_01 instead of MI_00.
const TInterfaceTableRow kInterfaceRows[kInterfaceRowCount] = {
    {"USB\\VID_05C6&PID_3197&MI_00", M, true},  {"USB\\VID_05C6&PID_3197&MI_01", P1, true},
    {"USB\\VID_05C6&PID_6000&MI_00", M, true},  {"USB\\VID_05C6&PID_6000&MI_01", P1, true},
    {"USB\\VID_05C6&PID_6000&MI_02", P2, true}, {"USB\\VID_3A9C&PID_FFFE&MI_00", M, true},
    {"USB\\VID_3A9C&PID_FFFE&MI_01", P1, true}, {"USB\\VID_3A9C&PID_FFFE&MI_02", P2, true},
    {"USB\\VID_3A9C&PID_FFFE&MI_03", P3, false}, {"USB\\VID_3A9C&PID_FFFD&MI_00", M, true},
    {"USB\\VID_3A9C&PID_FFFD&MI_01", P1, true}, {"USB\\VID_3A9C&PID_FFFD&MI_02", P2, false},
    {"USB\\VID_3A9C&PID_FFFF&MI_00", M, true},  {"USB\\VID_3A9C&PID_FFFF&MI_01", P1, true},
    {"USB\\VID_3A9C&PID_FFFF&MI_02", P2, true}, {"USB\\VID_3A9C&PID_FFFF&MI_03", P3, false},
    {"USB\\VID_3A9C&PID_FFFA&MI_00", M, true},  {"USB\\VID_3A9C&PID_FFF9&MI_00", M, true},
    {"USB\\VID_3A9C&PID_FFF9&MI_01", P1, true}, {"USB\\VID_3A9C&PID_FFF8&MI_00", M, true},
    {"USB\\VID_3A9C&PID_FFF8&MI_01", P1, true}, {"USB\\VID_3A9C&PID_FFF8&MI_02", P2, true},
    {"USB\\VID_3A9C&PID_FFF8&MI_03", P3, true}, {"USB\\VID_3A9C&PID_FFF7&MI_00", M, true},
    {"USB\\VID_3A9C&PID_FFF7&MI_01", P1, true}, {"USB\\VID_3A9C&PID_FFF7&MI_02", P2, true},
    {"USB\\VID_3A9C&PID_FFF7&MI_03", P3, true}, {"USB\\VID_3A9C&PID_FFF7&MI_04", P4, true},
    {"USB\\VID_3A9C&PID_FFF6&MI_01", M, true},  {"USB\\VID_3A9C&PID_FFF6&MI_02", P1, true},
    {"USB\\VID_3A9C&PID_FFF6&MI_03", P2, true}, {"USB\\VID_3A9C&PID_FFF6&MI_04", P3, false},
    {"USB\\VID_3A9C&PID_FFF1&MI_00", M, true},  {"USB\\VID_3A9C&PID_FFF1&MI_01", P1, true},
    {"USB\\VID_3A9C&PID_FFF1&MI_02", P2, true}, {"USB\\VID_3A9C&PID_FFF1&MI_03", P3, false},
    {"USB\\VID_3A9C&PID_FFF1&MI_04", P4, false},
};

// The same product identifiers without the interface part, with FFFC, FFFB and FFF5 as well, which
// have no rows in kInterfaceRows.
const char *const kSupportedUsbDevices[kSupportedUsbDeviceCount] = {
    "USB\\VID_05C6&PID_3197", "USB\\VID_05C6&PID_6000", "USB\\VID_3A9C&PID_FFFD", "USB\\VID_3A9C&PID_FFFE",
    "USB\\VID_3A9C&PID_FFFF", "USB\\VID_3A9C&PID_FFFC", "USB\\VID_3A9C&PID_FFFB", "USB\\VID_3A9C&PID_FFFA",
    "USB\\VID_3A9C&PID_FFF9", "USB\\VID_3A9C&PID_FFF8", "USB\\VID_3A9C&PID_FFF7", "USB\\VID_3A9C&PID_FFF6",
    "USB\\VID_3A9C&PID_FFF5", "USB\\VID_3A9C&PID_FFF1",
};

// The order matters: ProductCodeOf returns the first entry found anywhere in the identifier.
const char *const kProductCodes[kProductCodeCount] = {
    "_6000", "_3197", "_FFFE", "_FFFD", "_FFFF", "_FFFA", "_FFF9", "_FFF8", "_FFF7", "_FFF6", "_FFF1",
};

std::string ProductCodeOf(const std::string &hardwareId)
{
    // A case-sensitive substring search: for "USB\VID_3A9C&PID_FFF7&MI_02", "_FFF7" is the first
    // entry found, so it is returned; an identifier that contains none of the entries gives an
    // empty string.
    for (const char *code : kProductCodes)
        if (hardwareId.find(code) != std::string::npos) return code;
    return std::string();
}

} // namespace installer
