// Finding the card: its CD-ROM face and the switch to its modem face, the
// wait for its serial interfaces, the modem and the two interface ports the
// programs use, the modem name of the dial-up entry, the port names of the
// PCMCIA serial multiplexer, and the model tests on the firmware version.
// Everything goes through the device search (platform/DeviceEnumerator.h);
// only the switch command reaches the card itself.
#pragma once

#include "card/ConnectionSettings.h"
#include "platform/DeviceEnumerator.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace carddash {

// One present device of the modem class.
struct TModemDevice {
    std::string hardwareId;
    std::string instanceId;
    std::string attachedTo; // "AttachedTo": the modem's port
    std::string friendlyName;
};

// One present device of the ports class.
struct TPortDevice {
    std::string hardwareId;
    std::string instanceId;
    std::string portName; // "PortName"
    std::string friendlyName;
};

// The known device identifiers in table order; past the end an empty text.
constexpr size_t kKnownDeviceIdCount = 20;
const char *KnownDeviceId(size_t index);

// The storage-to-modem switch waits this long for the serial interfaces,
// asking every kPortPollMs.
constexpr uint32_t kSwitchWaitMs = 30000;
constexpr uint32_t kPortPollMs = 500;

// True when the identifier carries one of the supported-device markers
// (compared without regard to case); logs the match.
bool IsSupportedDeviceId(const std::string &instanceId);
// The interface path of the card's CD-ROM face; false when there is none.
bool FindCardCdrom(platform::IDeviceEnumerator &devices, std::string &path);
// The three bytes of the switch command for the running system.
std::array<uint8_t, 3> ModeSwitchCommand();
// Sends the command bytes (at most 16) to the CD-ROM at path as one
// pass-through request; false when the device cannot be opened.
bool SendModeSwitchCommand(platform::IDeviceEnumerator &devices, const std::string &path, const uint8_t *bytes,
                           size_t length);
// True when more than two of the card's devices are present and none of
// them has a problem.
bool AreCardPortsReady(platform::IDeviceEnumerator &devices);
// Switches a card found in its CD-ROM face and waits up to kSwitchWaitMs
// (on the injectable clock) for its ports; false at once without a CD-ROM
// face, false when the ports did not come up in time. When the command
// cannot be sent and nobody else will switch the card (under $VELMARIT_ROOT,
// else /: no udev rules, no helper for them to run, or the helper's note
// that it failed on this CD-ROM), what to do goes to the logs and the
// standard error and the answer is false at once; a CD-ROM face still there
// after the wait is told the same way.
bool SwitchCardToModem(platform::IDeviceEnumerator &devices);
// What the user is told when the switch cannot run for want of the udev
// rules: the command that installs them.
const char *ModeSwitchAdvice();

std::vector<TModemDevice> EnumModemDevices(platform::IDeviceEnumerator &devices);
std::vector<TPortDevice> EnumPortDevices(platform::IDeviceEnumerator &devices);

// Fills the modem port and the interface-1 and interface-2 ports of the
// settings (cleared first). Needs a known modem and an interface port;
// otherwise errorText becomes text 235 and the answer is false.
bool DetectDevice(platform::IDeviceEnumerator &devices, CConnectionSettings &settings, std::string &errorText);
// Fills the modem device name of the settings from the modems on the
// detected modem port; otherwise errorText becomes text 243 and the answer
// is false (the name is then empty).
bool FindModemName(platform::IDeviceEnumerator &devices, CConnectionSettings &settings, std::string &errorText);

// What PublishSerMuxPorts found.
struct TSerMuxPorts {
    std::string physicalPort;
    std::string channel1;
    std::string channel2;
};
// Publishes the ports of the PCMCIA serial multiplexer in the volatile key
// "SOFTWARE\Velmarit\SerMuxDrv" and, when both channels are known, gives
// the multiplexer's devices their friendly names.
TSerMuxPorts PublishSerMuxPorts(platform::IDeviceEnumerator &devices);

// Whether a model of this firmware version is powered off when the
// program closes and after hanging up.
bool IsPowerOffModel(const std::string &firmwareVersion);
// The model name shown by the connect panel ("KT660", "KT660+", "KV218+",
// "KV216+"), or empty.
std::string ModelName(const std::string &firmwareVersion);

} // namespace carddash
