// The card's udev rules and the binding of its interfaces to the USB serial
// driver.
#include "drvsetup/CardRules.h"

#include "platform/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <unistd.h>

namespace drvsetup {
namespace {

// The card maker's own USB vendor number, and what the card's firmware
// reports as its USB manufacturer string.
constexpr const char *kCardVendor = "3a9c";
constexpr const char *kCardManufacturer = "Velmar*";

} // namespace

std::string SystemRoot()
{
    return platform::cardsetup::Root();
}

std::string UnderRoot(const std::string &root, const std::string &path)
{
    return platform::cardsetup::UnderRoot(root, path);
}

const std::vector<CardProduct> &CardProducts()
{
    // The modem interface of each product, as the installer's interface
    // table has it: FFF6 carries its modem on interface 1, the others on 0.
    // 05c6 is the chipset maker's number, and the hardware database names
    // 6000 and 3197 as other makers' modules: the card is the one whose
    // firmware reports "Velmar" as its manufacturer.
    static const std::vector<CardProduct> products = {
        {"05c6", "3197", "00", kCardManufacturer}, {"05c6", "6000", "00", kCardManufacturer},
        {"3a9c", "fffe", "00", nullptr}, {"3a9c", "fffd", "00", nullptr}, {"3a9c", "ffff", "00", nullptr},
        {"3a9c", "fffa", "00", nullptr}, {"3a9c", "fff9", "00", nullptr}, {"3a9c", "fff8", "00", nullptr},
        {"3a9c", "fff7", "00", nullptr}, {"3a9c", "fff6", "01", nullptr}, {"3a9c", "fff1", "00", nullptr},
    };
    return products;
}

bool IsCardUsbDevice(const std::string &vendor, const std::string &product, const std::string &manufacturer)
{
    // The card's own vendor number: every product, its CD-ROM face too.
    if (vendor == kCardVendor) return true;
    for (const CardProduct &p : CardProducts())
        if (vendor == p.vendor && product == p.product)
            return !p.manufacturer || fnmatch(p.manufacturer, manufacturer.c_str(), 0) == 0;
    return false;
}

std::vector<std::string> PluggedCardDevices(const std::string &root)
{
    std::vector<std::string> found;
    const auto read = [](const std::filesystem::path &file) {
        std::string text;
        platform::ReadWholeFile(file.string(), text);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    };
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(UnderRoot(root, "sys/bus/usb/devices"), ec)) {
        const std::filesystem::path device = entry.path();
        if (!IsCardUsbDevice(read(device / "idVendor"), read(device / "idProduct"), read(device / "manufacturer")))
            continue;
        // The device's own folder under /sys/devices, as udevadm names it.
        const std::filesystem::path real = std::filesystem::canonical(device, ec);
        found.push_back(ec ? device.string() : real.string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

std::string RulesText(const std::string &helperPath)
{
    std::string out;
    out += "# The Velmar CDMA data card (package velmarit).\n"
           "#\n"
           "# Its CD-ROM face gets the storage-to-modem switch from a small privileged\n"
           "# helper; its serial interfaces are bound to the kernel's option driver; its\n"
           "# ports go to the user logged in at the seat (uaccess), get the names\n"
           "# /dev/velmarit-if<nn> and /dev/velmarit-modem, and ModemManager leaves them\n"
           "# alone (ID_MM_DEVICE_IGNORE), so that the card's own programs talk to it and\n"
           "# dial through pppd. To hand the card to ModemManager instead, copy this file\n"
           "# to /etc/udev/rules.d/ (same name), delete its lines that set\n"
           "# ID_MM_DEVICE_IGNORE, run \"udevadm control --reload\" and plug the card in again.\n";
    out += "ACTION==\"remove\", GOTO=\"velmarit_end\"\n\n";
    out += "# CD-ROM face: a SCSI generic node of the card whose SCSI type is CD-ROM (5).\n"
           "# (All ATTRS of one rule must match on one device: the vendor is looked at\n"
           "# on the USB device, the type on the SCSI device.)\n";
    out += "SUBSYSTEM==\"scsi_generic\", ATTRS{idVendor}==\"3a9c\", ENV{VELMARIT_CARD}=\"1\"\n";
    out += "SUBSYSTEM==\"scsi_generic\", ATTRS{vendor}==\"Velmar*\", ENV{VELMARIT_CARD}=\"1\"\n";
    out += "ACTION==\"add\", SUBSYSTEM==\"scsi_generic\", ENV{VELMARIT_CARD}==\"1\", ATTRS{type}==\"5\", "
           "RUN+=\"" + helperPath + " /dev/%k\"\n\n";
    out += "# Modem face: ModemManager keeps off the whole device; every interface goes to\n"
           "# the USB serial driver for such cards. Under the chipset maker's vendor\n"
           "# number 05c6 other makers' modules ship too: only a device whose\n"
           "# manufacturer string is the card's is claimed.\n";
    for (const CardProduct &p : CardProducts()) {
        std::string match = std::string("SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"") +
                            p.vendor + "\", ATTR{idProduct}==\"" + p.product + "\"";
        if (p.manufacturer) match += std::string(", ATTR{manufacturer}==\"") + p.manufacturer + "\"";
        out += match + ", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
        out += "ACTION==\"add\", " + match + ", RUN+=\"/sbin/modprobe -b option\", " +
               "RUN+=\"/bin/sh -c 'echo " + p.vendor + " " + p.product +
               " > /sys/bus/usb-serial/drivers/option1/new_id'\"\n";
    }
    out += "\n# Its ports: the logged-in user's, with names by interface number.\n";
    out += "SUBSYSTEM!=\"tty\", GOTO=\"velmarit_end\"\n";
    out += "IMPORT{builtin}=\"usb_id\"\n";
    for (const CardProduct &p : CardProducts()) {
        std::string match = std::string("ENV{ID_VENDOR_ID}==\"") + p.vendor + "\", ENV{ID_MODEL_ID}==\"" + p.product + "\"";
        if (p.manufacturer) match += std::string(", ATTRS{manufacturer}==\"") + p.manufacturer + "\"";
        out += match + ", TAG+=\"uaccess\", ENV{ID_MM_DEVICE_IGNORE}=\"1\", "
                       "SYMLINK+=\"velmarit-if$env{ID_USB_INTERFACE_NUM}\"\n";
        out += match + ", ENV{ID_USB_INTERFACE_NUM}==\"" + p.modemInterface + "\", SYMLINK+=\"velmarit-modem\"\n";
    }
    out += "LABEL=\"velmarit_end\"\n";
    return out;
}

bool InstallRules(const std::string &root)
{
    // The package's rules serve the card; a second copy in /etc would hide them.
    if (platform::cardsetup::Exists(UnderRoot(root, kPackagedRulesFile))) return true;
    const std::string path = UnderRoot(root, kRulesFile);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    if (!platform::WriteFileAtomically(path, RulesText(), 0644)) return false;
    // Written by root on a real machine; a test run keeps its own user.
    if (geteuid() == 0 && chown(path.c_str(), 0, 0) != 0) return false;
    return true;
}

bool RemoveRules(const std::string &root)
{
    // Only what the installer wrote: an administrator's own copy there (one
    // that hands the card to ModemManager, say) differs and stays.
    const std::string path = UnderRoot(root, kRulesFile);
    std::string text;
    if (!platform::ReadWholeFile(path, text) || text != RulesText()) return true;
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return !ec;
}

bool BindToSerialDriver(const std::string &root, const std::string &vendor, const std::string &product)
{
    const std::string newId = UnderRoot(root, "sys/bus/usb-serial/drivers/option1/new_id");
    if (!std::filesystem::exists(std::filesystem::path(newId).parent_path())) {
        errno = ENODEV; // the option driver is not loaded; the rules load it at the next plug
        return false;
    }
    std::ofstream out(newId, std::ios::app);
    out << vendor << " " << product << "\n";
    out.flush();
    // The kernel answers EEXIST for an identifier it already has: bound.
    if (!out && errno != EEXIST) return false;
    return true;
}

} // namespace drvsetup
