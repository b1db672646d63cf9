// The card's detection: the CD-ROM face and the storage-to-modem switch,
// the readiness of its interfaces, the modem and interface ports, the modem
// name, the system code and the model tests on the firmware version.
#include "card/DeviceDetection.h"

#include "card/AppLog.h"
#include "card/CoreNames.h"
#include "card/DetectionLog.h"
#include "card/TextTable.h"
#include "platform/AsciiCase.h"
#include "platform/CardSetup.h"
#include "platform/Clock.h"
#include "platform/FileUtil.h"
#include "platform/OsVersion.h"
#include "platform/ScsiGeneric.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace carddash {
namespace {

constexpr const char *kKnownDeviceIds[kKnownDeviceIdCount] = {
    "PCMCIA\\CDMA1X-CARD-D5A4",      "PCMCIA\\CF_CARD-GENERIC-A569",  "PCMCIA\\CDMA1X-CARD-3EA2",
    "PCMCIA\\CDMA1XXFFR-PC_PDA-C5BD", "Velmarit\\SERMUX_VIRTSER",      "PCMCIA\\CDMA1X-SMUX-D15A",
    "USB\\VID_3A9C&PID_FFFD&MI_00",  "USB\\VID_3A9C&PID_FFFD&MI_01",  "USB\\VID_3A9C&PID_FFFE&MI_00",
    "USB\\VID_3A9C&PID_FFFE&MI_01",  "USB\\VID_3A9C&PID_FFFE&MI_02",  "USB\\VID_3A9C&PID_FFFE&MI_03",
    "USB\\VID_3A9C&PID_FFFF&MI_00",  "USB\\VID_3A9C&PID_FFFF&MI_01",  "USB\\VID_3A9C&PID_FFFF&MI_02",
    "USB\\VID_3A9C&PID_FFFF&MI_03",  "USB\\VID_3A9C&PID_FFF1&MI_00",  "USB\\VID_3A9C&PID_FFF1&MI_01",
    "USB\\VID_3A9C&PID_FFF1&MI_02",  "USB\\VID_3A9C&PID_FFF1&MI_03",
};

// Markers of the devices the switch and the readiness check care about, in
// the order they are tested.
constexpr const char *kSupportedMarkers[] = {
    "VID_3A9C&PID_FFFF", "VID_3A9C&PID_FFFE", "VID_3A9C&PID_FFFD", "VID_3A9C&PID_FFF6",
    "VID_3A9C&PID_FFF7", "VID_3A9C&PID_FFF1", "&VEN_Velmar&",
};

constexpr const char *kCardCdromMark = "_Velmar&";
// Of several modems on one port, the one of this model is taken.
constexpr const char *kPreferredModemName = "Velmar USB Modem FFF1";

// The property buffers of the device search held 256 bytes.
constexpr size_t kPropertyLength = 255;

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

std::string Property(const std::string &value)
{
    return value.substr(0, kPropertyLength);
}

// On Linux the switch needs root (the kernel passes a vendor opcode only
// with CAP_SYS_RAWIO): the card's udev rules run a privileged helper that
// sends it when the CD-ROM face appears, and note in /run/velmarit when it
// failed. Empty when that helper will switch the card; otherwise what the
// user must do, since nobody else will.
std::string NobodySwitches(const std::string &cdromPath)
{
    namespace setup = platform::cardsetup;
    const std::string root = setup::Root();
    if (!setup::RulesInstalled(root)) return ModeSwitchAdvice();
    if (!setup::ModeSwitchHelperInstalled(root))
        return std::string("The card is in its CD-ROM face and the helper that switches it (") +
               setup::kModeSwitchHelper +
               ") is missing. Reinstall the velmarit package, then plug the card in again.";
    std::string note;
    if (platform::ReadWholeFile(setup::ModeSwitchNotePath(root, cdromPath), note)) {
        while (!note.empty() && (note.back() == '\n' || note.back() == '\r'))
            note.pop_back();
        return "The card's switch helper could not switch it to its modem face (error " + note +
               "). Plug the card in again; if it stays a CD-ROM, see the system log of systemd-udevd.";
    }
    return std::string();
}

void TellModeSwitchAdvice(const std::string &advice)
{
    DetectionLog("Mode switch not possible: %s\n", advice.c_str());
    WriteAppLog(advice.c_str());
    std::fprintf(stderr, "%s\n", advice.c_str());
}

} // namespace

const char *ModeSwitchAdvice()
{
    return "The card is in its CD-ROM face and this program may not switch it. Install the card's udev rules "
           "once as root (install the velmarit package, or sudo /usr/lib/velmarit/bin/velmarit-setup install "
           "from a built tree), then plug the card in again.";
}

const char *KnownDeviceId(size_t index)
{
    return index < kKnownDeviceIdCount ? kKnownDeviceIds[index] : "";
}

bool IsSupportedDeviceId(const std::string &instanceId)
{
    // The markers are compared in upper case too: "&VEN_Velmar&" could
    // never match an upper-case identifier otherwise.
    const std::string id = platform::UpperAscii(instanceId);
    for (const char *marker : kSupportedMarkers) {
        if (!Contains(id, platform::UpperAscii(marker).c_str())) continue;
        DetectionLog("IsSupportedID Found OK :%s  %s", id.c_str(), marker);
        return true;
    }
    return false;
}

bool FindCardCdrom(platform::IDeviceEnumerator &devices, std::string &path)
{
    int n = 0;
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Cdrom)) {
        ++n;
        DetectionLog("%d.1 SymblicName:\t %s \r\n", n, node.portName.c_str());
        DetectionLog("%d.2 InstanceID:\t %s \r\n", n, node.instanceId.c_str());
        const std::string id = platform::UpperAscii(node.instanceId);
        if (IsSupportedDeviceId(id) && Contains(id, platform::UpperAscii(kCardCdromMark).c_str())) {
            path = node.portName;
            return true;
        }
    }
    return false;
}

std::array<uint8_t, 3> ModeSwitchCommand()
{
    return platform::ModeSwitchBytes(platform::GetOsCode());
}

bool SendModeSwitchCommand(platform::IDeviceEnumerator &devices, const std::string &path, const uint8_t *bytes,
                           size_t length)
{
    DetectionLog("CreateFile: %s\n", path.c_str());
    // No privilege is needed to reach the device here (the debug privilege
    // of the Windows program always "succeeds").
    const platform::ScsiRequest request = platform::ModeSwitchRequest(bytes, length);
    int error = 0;
    if (!devices.SendScsiCommand(path, request, error)) {
        DetectionLog("Error CreateFile: %s, Error Code: %d\n", path.c_str(), error);
        return false;
    }
    return true; // the card's answer is not looked at
}

bool AreCardPortsReady(platform::IDeviceEnumerator &devices)
{
    int count = 0;
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Any)) {
        if (!IsSupportedDeviceId(node.instanceId)) continue;
        uint32_t status = 0;
        int problem = 0;
        if (!devices.GetNodeStatus(node.instanceId, status, problem) || (status & platform::kNodeHasProblem))
            return false;
        ++count;
    }
    return count > 2;
}

bool SwitchCardToModem(platform::IDeviceEnumerator &devices)
{
    std::string path;
    if (!FindCardCdrom(devices, path)) return false; // already in modem mode, or no card
    const std::array<uint8_t, 3> command = ModeSwitchCommand();
    if (!SendModeSwitchCommand(devices, path, command.data(), command.size())) {
        // Nobody will switch the card: say why and how to mend it, at once.
        const std::string advice = NobodySwitches(path);
        if (!advice.empty()) {
            TellModeSwitchAdvice(advice);
            return false;
        }
    }
    const uint32_t start = platform::GetTickCount();
    for (;;) {
        if (AreCardPortsReady(devices)) return true;
        platform::Sleep(kPortPollMs);
        if (platform::GetTickCount() - start > kSwitchWaitMs) break;
    }
    // Still a CD-ROM after the whole wait: the helper's note may say why now.
    std::string stillThere;
    if (FindCardCdrom(devices, stillThere)) {
        std::string advice = NobodySwitches(stillThere);
        TellModeSwitchAdvice(!advice.empty() ? advice
                                             : "The card stayed in its CD-ROM face. Plug it in again; if it "
                                               "stays a CD-ROM, see the system log of systemd-udevd.");
    }
    return false;
}

std::vector<TModemDevice> EnumModemDevices(platform::IDeviceEnumerator &devices)
{
    std::vector<TModemDevice> modems;
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Modem))
        modems.push_back({Property(node.hardwareId), Property(node.instanceId), node.portName,
                          Property(node.friendlyName)});
    return modems;
}

std::vector<TPortDevice> EnumPortDevices(platform::IDeviceEnumerator &devices)
{
    std::vector<TPortDevice> ports;
    for (const platform::DeviceNode &node : devices.EnumerateDevices(platform::DeviceClass::Ports))
        ports.push_back({Property(node.hardwareId), Property(node.instanceId), node.portName,
                         Property(node.friendlyName)});
    return ports;
}

bool DetectDevice(platform::IDeviceEnumerator &devices, CConnectionSettings &settings, std::string &errorText)
{
    // Results of an earlier search (a card since pulled out) must not survive.
    settings.modemPort.clear();
    settings.interface1Port.clear();
    settings.interface2Port.clear();

    bool modemFound = false;
    for (const TModemDevice &modem : EnumModemDevices(devices)) {
        for (size_t i = 0; i < kKnownDeviceIdCount; ++i) {
            if (!Contains(modem.instanceId, KnownDeviceId(i))) continue;
            modemFound = true;
            settings.modemPort = modem.attachedTo; // a later match wins
        }
    }

    bool interfaceFound = false;
    for (const TPortDevice &port : EnumPortDevices(devices)) {
        for (size_t i = 0; *KnownDeviceId(i); ++i) {
            if (!Contains(port.instanceId, KnownDeviceId(i))) continue;
            const std::string id = platform::LowerAscii(KnownDeviceId(i));
            if (Contains(id, "mi_01")) {
                settings.interface1Port = port.portName;
                interfaceFound = true;
            }
            if (Contains(id, "mi_02")) {
                settings.interface2Port = port.portName;
                interfaceFound = true;
            }
        }
    }

    if (modemFound && interfaceFound) return true;
    errorText = GetText(kTextNoCardPorts);
    return false;
}

bool FindModemName(platform::IDeviceEnumerator &devices, CConnectionSettings &settings, std::string &errorText)
{
    const std::vector<TModemDevice> modems = EnumModemDevices(devices);
    size_t candidates = 0;
    const TModemDevice *candidate = nullptr;
    for (const TModemDevice &modem : modems) {
        if (!settings.modemPort.empty() && modem.attachedTo != settings.modemPort) continue;
        ++candidates;
        candidate = &modem;
    }
    if (candidates == 1) {
        settings.modemDeviceName = candidate->friendlyName;
        return true;
    }
    if (candidates > 1) {
        // Of the whole enumeration, not only of the candidates.
        for (const TModemDevice &modem : modems) {
            if (!Contains(modem.friendlyName, kPreferredModemName)) continue;
            settings.modemDeviceName = modem.friendlyName;
            return true;
        }
    }
    settings.modemDeviceName.clear();
    errorText = GetText(kTextNoModemName);
    return false;
}

bool IsPowerOffModel(const std::string &firmwareVersion)
{
    const std::string v = platform::LowerAscii(firmwareVersion);
    for (const char *model : {"kt640", "kt140", "kt440", "kv210+", "qz4", "kt660"})
        if (Contains(v, model)) return true;
    return !Contains(v, "kv210");
}

std::string ModelName(const std::string &firmwareVersion)
{
    const std::string v = platform::LowerAscii(firmwareVersion);
    if (Contains(v, "ic")) return "KT660";
    if (Contains(v, "+c")) return "KT660+";
    if (Contains(v, "8c")) return "KV218+";
    if (Contains(v, "6c")) return "KV216+";
    return std::string();
}

} // namespace carddash
