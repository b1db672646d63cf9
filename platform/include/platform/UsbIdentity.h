// How the devices of the udev source are named in the Windows style the
// programs expect: USB device and interface instance identifiers, the
// hardware identifiers, the CD-ROM face's identifiers, which interface of a
// card is its modem, and the friendly names.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// "USB\VID_3A9C&PID_FFFE", upper case.
std::string UsbHardwareId(uint16_t vendor, uint16_t product);
// "USB\VID_3A9C&PID_FFFE&MI_01", upper case.
std::string UsbInterfaceHardwareId(uint16_t vendor, uint16_t product, int interfaceNumber);
// "USB\VID_3A9C&PID_FFFE\<key>": key is the device's serial number, or its
// bus position when it has none; characters other than letters, digits,
// '.', '-' and '_' become '_'; upper case.
std::string UsbDeviceInstanceId(uint16_t vendor, uint16_t product, const std::string &key);
// "USB\VID_3A9C&PID_FFFE&MI_01\<key>&0001", upper case.
std::string UsbInterfaceInstanceId(uint16_t vendor, uint16_t product, int interfaceNumber, const std::string &key);

// True for the interface that the card's modem driver takes (interface 0 of
// the supported cards, interface 1 of model FFF6).
bool IsModemInterface(uint16_t vendor, uint16_t product, int interfaceNumber);
// "Velmar USB Modem FFFE".
std::string ModemFriendlyName(uint16_t product);

// A SCSI CD-ROM: "USBSTOR\CDROM&VEN_<vendor>&PROD_<model>&REV_<rev>\<key>&0"
// (prefix "SCSI" when it does not sit on USB), fields trimmed, blanks as
// '_', upper case; the hardware identifier "USBSTOR\CdRom<vendor>_<model>".
std::string CdromInstanceId(bool onUsb, const std::string &vendor, const std::string &model,
                            const std::string &revision, const std::string &key);
std::string CdromHardwareId(bool onUsb, const std::string &vendor, const std::string &model);

} // namespace platform
