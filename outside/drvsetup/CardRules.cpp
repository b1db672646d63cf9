// The card's udev rules and the binding of its interfaces to the USB serial
// driver.
#include "drvsetup/CardRules.h"

#include "platform/FileUtil.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace drvsetup {

std::string SystemRoot()
{
    const char *root = std::getenv(kRootVariable);
    std::string text = root && *root ? root : "/";
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string UnderRoot(const std::string &root, const std::string &path)
{
    std::string relative = path;
    while (!relative.empty() && relative.front() == '/')
        relative.erase(relative.begin());
    if (root == "/") return "/" + relative;
    return root + "/" + relative;
}

const std::vector<CardProduct> &CardProducts()
{
    // The modem interface of each product, as the installer's interface
    // table has it: FFF6 carries its modem on interface 1, the others on 0.
    static const std::vector<CardProduct> products = {
        {"05c6", "3197", "00"}, {"05c6", "6000", "00"}, {"3a9c", "fffe", "00"}, {"3a9c", "fffd", "00"},
        {"3a9c", "ffff", "00"}, {"3a9c", "fffa", "00"}, {"3a9c", "fff9", "00"}, {"3a9c", "fff8", "00"},
        {"3a9c", "fff7", "00"}, {"3a9c", "fff6", "01"}, {"3a9c", "fff1", "00"},
    };
    return products;
}

std::string RulesText(const std::string &helperPath)
{
    std::string out;
    out += "# The Velmarit CDMA data card: written by its installer, removed with it.\n";
    out += "ACTION==\"remove\", GOTO=\"velmarit_end\"\n\n";
    out += "# CD-ROM face: the storage-to-modem switch, sent by a small privileged helper.\n";
    out += "ACTION==\"add\", SUBSYSTEM==\"scsi_generic\", ATTRS{idVendor}==\"3a9c\", "
           "RUN+=\"" + helperPath + " /dev/%k\"\n\n";
    out += "# Modem face: bind every interface to the USB serial driver for such cards.\n";
    for (const CardProduct &p : CardProducts()) {
        out += std::string("ACTION==\"add\", SUBSYSTEM==\"usb\", ENV{DEVTYPE}==\"usb_device\", ATTR{idVendor}==\"") +
               p.vendor + "\", ATTR{idProduct}==\"" + p.product + "\", RUN+=\"/sbin/modprobe -b option\", " +
               "RUN+=\"/bin/sh -c 'echo " + p.vendor + " " + p.product +
               " > /sys/bus/usb-serial/drivers/option1/new_id'\"\n";
    }
    out += "\n# Its ports: the dialout group and names by interface number.\n";
    out += "SUBSYSTEM!=\"tty\", GOTO=\"velmarit_end\"\n";
    out += "IMPORT{builtin}=\"usb_id\"\n";
    for (const CardProduct &p : CardProducts()) {
        const std::string match = std::string("ENV{ID_VENDOR_ID}==\"") + p.vendor + "\", ENV{ID_MODEL_ID}==\"" +
                                  p.product + "\"";
        out += match + ", GROUP=\"dialout\", MODE=\"0660\", SYMLINK+=\"velmarit-if$env{ID_USB_INTERFACE_NUM}\"\n";
        out += match + ", ENV{ID_USB_INTERFACE_NUM}==\"" + p.modemInterface + "\", SYMLINK+=\"velmarit-modem\"\n";
    }
    out += "LABEL=\"velmarit_end\"\n";
    return out;
}

bool InstallRules(const std::string &root)
{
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
    std::error_code ec;
    std::filesystem::remove(UnderRoot(root, kRulesFile), ec);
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
