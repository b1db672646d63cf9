// The card's udev rules, written once as root: its serial interfaces bound
// to the kernel's USB serial driver (option, through new_id), its ports in
// the dialout group with stable names (/dev/velmarit-if<nn>, the modem
// interface also /dev/velmarit-modem), and the storage-to-modem switch run
// by the privileged helper on the CD-ROM face. Every path lies under a root
// folder ("/" on a real machine) so that tests run in a scratch folder.
#pragma once

#include <string>
#include <vector>

namespace drvsetup {

constexpr const char *kRootVariable = "VELMARIT_ROOT";
constexpr const char *kRulesFile = "etc/udev/rules.d/61-velmarit-card.rules";
// Where the package puts the mode-switch helper.
constexpr const char *kModeSwitchHelper = "/usr/lib/velmarit/velmarit-modeswitch";
constexpr const char *kModemLink = "/dev/velmarit-modem";

// $VELMARIT_ROOT, else "/"; always ends without a separator unless "/".
std::string SystemRoot();
// root joined with an absolute-looking relative path.
std::string UnderRoot(const std::string &root, const std::string &path);

struct CardProduct {
    const char *vendor;  // lower-case hex, as udev shows idVendor
    const char *product; // lower-case hex
    const char *modemInterface; // two digits
};
// The card's products in modem mode and the interface of their modem.
const std::vector<CardProduct> &CardProducts();

std::string RulesText(const std::string &helperPath = kModeSwitchHelper);

// Writes the rules (root-owned, 0644); true when they are in place.
bool InstallRules(const std::string &root);
// Deletes them; true also when they were not there.
bool RemoveRules(const std::string &root);

// Hands vendor and product to the option driver's new_id under root (what
// the rules also do at every plug); false with errno when it cannot.
bool BindToSerialDriver(const std::string &root, const std::string &vendor, const std::string &product);

} // namespace drvsetup
