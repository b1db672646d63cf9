// DrvSetup: installs and removes the drivers of one INF file. On Linux the
// drivers are the kernel's and no INF file exists: the library knows the
// USB interfaces each of the card's two INF files covers by the file's name
// ("velmarmtmdm.inf": the modem interfaces, "velmarmtser.inf": the serial
// ports), whatever folder the installer looks in. Installing a driver means
// binding the interface to the kernel's USB serial driver: the card's udev
// rules are put in place (CardRules.h) and the product is handed to the
// option driver's new_id.
// With a device table (CARDDASH_DEVICE_TABLE) the table is the machine: a
// row without a driver (problem 28) gets one; a row that cannot start
// (problem 10) refuses it.
#pragma once

#include <string>
#include <vector>

class IDriverInstaller {
public:
    // Removes the INF's drivers (the card's rules go with the port INF).
    virtual void Uninstall() = 0;
    // any = 1 and an empty id: any device of the INF; any = 0: the device
    // with that hardware identifier.
    virtual bool IsDevicePresent(int any, const std::string &hardwareId) = 0;
    // Installs the driver for the present device with that identifier; on
    // failure errno holds the system error.
    virtual bool UpdateDriver(const std::string &hardwareId, bool &needsReboot) = 0;

protected:
    virtual ~IDriverInstaller() = default;
};

// Null when the file name is not one of the card's INF files.
IDriverInstaller *CreateInstaller(const std::string &infPath);
// Also called with null.
void ReleaseInstaller(IDriverInstaller *installer);

namespace drvsetup {

// The hardware identifiers the INF file of that name covers, upper-cased;
// empty for a name that is not one of the card's INF files.
std::vector<std::string> InfIds(const std::string &infPath);

} // namespace drvsetup
