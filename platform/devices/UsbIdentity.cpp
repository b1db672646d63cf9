/*
 * Builds Windows-style hardware identifiers, instance identifiers and modem names from USB and
 * SCSI identity parts, and tells which USB interfaces are modems. Instance identifiers are
 * upper-cased, and their free-text parts are sanitized so the backslash-separated form holds.
 */
#include "platform/UsbIdentity.h"

#include "platform/AsciiCase.h"

#include <cstdio>

namespace platform {
namespace {

// Instance identifiers keep letters, digits and a few marks; the rest would
// break the backslash-separated form.
std::string Sanitized(const std::string &text)
{
    std::string out;
    for (char c : text) {
        bool keep = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
                    c == '-' || c == '_';
        // Every other character, including spaces and backslashes, becomes an underscore, e.g.
        // "A1:B" gives "A1_B".
        out += keep ? c : '_';
    }
    return out;
}

std::string Trimmed(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string Blanks(const std::string &text)
{
    // Trims first, so " AB CD " gives "AB_CD" rather than a result with underscores at the ends.
    std::string out = Trimmed(text);
    for (char &c : out)
        if (c == ' ') c = '_';
    return Sanitized(out);
}

std::string Format(const char *format, unsigned a, unsigned b, unsigned c = 0)
{
    char buffer[64];
    // Output longer than the 64-byte buffer is cut off, and arguments the format does not use are
    // ignored.
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

struct ModemInterface {
    uint16_t vendor;
    uint16_t product;
    int interfaceNumber;
};

// The modem rows of the driver installer's interface table.
constexpr ModemInterface kModemInterfaces[] = {
    {0x05C6, 0x3197, 0}, {0x05C6, 0x6000, 0}, {0x3A9C, 0xFFFE, 0}, {0x3A9C, 0xFFFD, 0},
    {0x3A9C, 0xFFFF, 0}, {0x3A9C, 0xFFFA, 0}, {0x3A9C, 0xFFF9, 0}, {0x3A9C, 0xFFF8, 0},
    {0x3A9C, 0xFFF7, 0}, {0x3A9C, 0xFFF6, 1}, {0x3A9C, 0xFFF1, 0},
};

} // namespace

std::string UsbHardwareId(uint16_t vendor, uint16_t product)
{
    return Format("USB\\VID_%04X&PID_%04X", vendor, product);
}

std::string UsbInterfaceHardwareId(uint16_t vendor, uint16_t product, int interfaceNumber)
{
    // Only the low byte of the number is shown, e.g. 1 gives "MI_01".
    return Format("USB\\VID_%04X&PID_%04X&MI_%02X", vendor, product, static_cast<unsigned>(interfaceNumber) & 0xFFu);
}

std::string UsbDeviceInstanceId(uint16_t vendor, uint16_t product, const std::string &key)
{
    // The whole identifier, key included, is upper-cased.
    return UpperAscii(UsbHardwareId(vendor, product) + "\\" + Sanitized(key));
}

std::string UsbInterfaceInstanceId(uint16_t vendor, uint16_t product, int interfaceNumber, const std::string &key)
{
    char suffix[16];
    // The suffix repeats the number in four digits, e.g. 1 gives "&0001".
    std::snprintf(suffix, sizeof suffix, "&%04X", static_cast<unsigned>(interfaceNumber) & 0xFFFFu);
    return UpperAscii(UsbInterfaceHardwareId(vendor, product, interfaceNumber) + "\\" + Sanitized(key) + suffix);
}

bool IsModemInterface(uint16_t vendor, uint16_t product, int interfaceNumber)
{
    // Requires an exact match on vendor, product and interface number, so the other interfaces of
    // a modem product are not modems.
    for (const ModemInterface &m : kModemInterfaces)
        if (m.vendor == vendor && m.product == product && m.interfaceNumber == interfaceNumber) return true;
    return false;
}

std::string ModemFriendlyName(uint16_t product)
{
    // Shows the product in four upper-case hex digits, e.g. 0xFFFE ends the name in "FFFE"; the
    // second argument is unused.
    return Format("Velmar USB Modem %04X", product, 0);
}

std::string CdromInstanceId(bool onUsb, const std::string &vendor, const std::string &model,
                            const std::string &revision, const std::string &key)
{
    // On USB, vendor "AB CD", model "X1", revision "1.0" and key "k" give
    // "USBSTOR\CDROM&VEN_AB_CD&PROD_X1&REV_1.0\K&0".
    return UpperAscii(std::string(onUsb ? "USBSTOR" : "SCSI") + "\\CDROM&VEN_" + Blanks(vendor) + "&PROD_" +
                 Blanks(model) + "&REV_" + Blanks(revision) + "\\" + Sanitized(key) + "&0");
}

std::string CdromHardwareId(bool onUsb, const std::string &vendor, const std::string &model)
{
    // Not upper-cased, so the same parts give "USBSTOR\CdRomAB_CD_X1".
    return std::string(onUsb ? "USBSTOR" : "SCSI") + "\\CdRom" + Blanks(vendor) + "_" + Blanks(model);
}

} // namespace platform
