// The card's udev rules: its serial interfaces bound to the kernel's USB
// serial driver (option, through new_id), its ports handed to the logged-in
// user (uaccess) with stable names (/dev/velmarit-if<nn>, the modem
// interface also /dev/velmarit-modem) and kept from ModemManager
// (ID_MM_DEVICE_IGNORE), and the storage-to-modem switch run by the
// privileged helper on the CD-ROM face. The package ships them in
// /usr/lib/udev/rules.d; from a built tree the installer writes them to
// /etc/udev/rules.d. Every path lies under a root folder ("/" on a real
// machine) so that tests run in a scratch folder.
#pragma once

#include "platform/CardSetup.h"

#include <string>
#include <vector>

namespace drvsetup {

using platform::cardsetup::kRootVariable;
// The rules the installer writes where the package's are missing.
constexpr const char *kRulesFile = platform::cardsetup::kLocalRulesFile;
constexpr const char *kPackagedRulesFile = platform::cardsetup::kPackagedRulesFile;
using platform::cardsetup::kModeSwitchHelper;
constexpr const char *kModemLink = "/dev/velmarit-modem";

// $VELMARIT_ROOT, else "/"; always ends without a separator unless "/".
std::string SystemRoot();
// root joined with an absolute-looking relative path.
std::string UnderRoot(const std::string &root, const std::string &path);

struct CardProduct {
    const char *vendor;  // lower-case hex, as udev shows idVendor
    const char *product; // lower-case hex
    const char *modemInterface; // two digits
    // The USB manufacturer string (a shell pattern) that must go with the
    // numbers: set for the chipset maker's vendor number, under which other
    // makers' modules ship too; null for the card's own vendor number.
    const char *manufacturer;
};
// The card's products in modem mode and the interface of their modem.
const std::vector<CardProduct> &CardProducts();
// True when a USB device of these numbers and manufacturer string is the
// card (what the rules claim): any product of its maker's own vendor number
// (the CD-ROM face too), or the chipset maker's numbers with the card's
// manufacturer string.
bool IsCardUsbDevice(const std::string &vendor, const std::string &product, const std::string &manufacturer);
// The card's USB devices plugged in now (found in <root>/sys/bus/usb/devices),
// by their own sysfs folders, sorted: what the package asks udev to look at
// again after it installed the rules.
std::vector<std::string> PluggedCardDevices(const std::string &root);

std::string RulesText(const std::string &helperPath = kModeSwitchHelper);

// Puts the rules in place: nothing to do where the package's are; otherwise
// writes them (root-owned, 0644). True when rules are in place.
bool InstallRules(const std::string &root);
// Deletes the rules the installer wrote (never the package's, nor a copy
// the administrator changed); true also when they were not there.
bool RemoveRules(const std::string &root);

// Hands vendor and product to the option driver's new_id under root (what
// the rules also do at every plug); false with errno when it cannot.
bool BindToSerialDriver(const std::string &root, const std::string &vendor, const std::string &product);

} // namespace drvsetup
