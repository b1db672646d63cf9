// The quick-connect program's rules without a window: the card, the status
// texts, the after-connect address, the acceleration client, the removal
// check and the tray menu.
#include "quickdial/QuickDialRules.h"

#include "card/CoreNames.h"
#include "card/DeviceDetection.h"
#include "card/DialUpErrors.h"
#include "card/TextTable.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Ras.h"
#include "platform/Registry.h"
#include "quickdial/QuickDialNames.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <thread>

extern char **environ;

namespace quickdial {
namespace {

constexpr unsigned kScRestore = 0xF120;
constexpr unsigned kScMinimise = 0xF020;

// Starts the program with the arguments (no shell; a bare name is looked up
// on PATH) and reaps it when it ends, so that no zombie stays behind.
bool Spawn(const std::vector<std::string> &arguments)
{
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace

bool DetectQuickDialDevice(platform::IDeviceEnumerator &devices, carddash::CConnectionSettings &settings,
                           std::string &errorText)
{
    settings.modemDeviceName.clear();
    if (!carddash::DetectDevice(devices, settings, errorText)) return false;
    // The dial-up device is the modem the search matched (the last match,
    // as for its port), by its friendly name.
    for (const carddash::TModemDevice &modem : carddash::EnumModemDevices(devices))
        for (size_t i = 0; *carddash::KnownDeviceId(i); ++i)
            if (modem.instanceId.find(carddash::KnownDeviceId(i)) != std::string::npos)
                settings.modemDeviceName = modem.friendlyName;
    return true;
}

bool LockAllowsStart(carddash::IPasswordDialog &dialog, const carddash::CLockCodeStore &store)
{
    if (store.GetLockType() != 1) return true;
    return carddash::AskLockCode(dialog, store) == carddash::LockCodeAnswer::Accepted;
}

std::string DialErrorText(uint32_t statusError, uint32_t lastDialError)
{
    const uint32_t error = statusError != 0 ? statusError : lastDialError;
    if (error == 0) return {};
    std::string system = carddash::DialUpErrorText(error);
    if (system.size() > 1023) system.resize(1023);
    return std::to_string(error) + " :" + system;
}

std::string TrafficText(const carddash::TTrafficBlock &block)
{
    auto part = [](int textNumber, uint64_t bytes, uint64_t rate) {
        char numbers[96];
        std::snprintf(numbers, sizeof numbers, "%.3f KB / %.3f KBPS\r\n", static_cast<double>(bytes) / 1024.0,
                      static_cast<double>(rate) / 1024.0);
        return carddash::GetText(textNumber) + ":\r\n" + numbers;
    };
    return part(kTextSent, block.sent, block.sendRate) + part(kTextReceived, block.received, block.receiveRate);
}

std::string ReadStoredAddress()
{
    platform::RegistryKey key;
    std::string address;
    if (!key.Open(platform::RegHive::LocalMachine, carddash::kConfigKey) ||
        !key.QueryString(kValueQuickDialUrl, address))
        return {};
    // The value was read into a buffer of 1024 bytes with its terminating zero.
    if (address.size() >= kAddressMaxBytes) address.resize(kAddressMaxBytes - 1);
    return address;
}

bool WriteStoredAddress(const std::string &address)
{
    platform::RegistryKey key;
    return key.Create(platform::RegHive::LocalMachine, carddash::kConfigKey) &&
           key.SetString(kValueQuickDialUrl, address);
}

std::string ChooseAddress(const std::string &stored, const std::string &commandLine)
{
    return stored.empty() ? commandLine : stored;
}

bool CDesktopOpener::OpenTarget(const std::string &target)
{
    return Spawn({"xdg-open", target});
}

bool CDesktopOpener::StartProgram(const std::string &path)
{
    return Spawn({path});
}

std::string OpenAfterConnectAddress(const std::string &commandLine, IShellOpener &opener)
{
    const std::string address = ChooseAddress(ReadStoredAddress(), commandLine);
    if (!address.empty()) opener.OpenTarget(address);
    WriteStoredAddress(address);
    return address;
}

std::string EditStoredAddress(IAddressDialog &dialog)
{
    std::string address = ReadStoredAddress();
    std::string edited = address;
    if (dialog.EditAddress(edited)) address = edited;
    WriteStoredAddress(address);
    return address;
}

bool StartVenturiConfigurator(IShellOpener &opener)
{
    platform::RegistryKey key;
    std::string folder;
    if (!key.Open(platform::RegHive::LocalMachine, kVenturiKey) || !key.QueryString(kVenturiInstallPath, folder))
        return false;
    if (folder.size() > kVenturiPathMaxBytes) folder.resize(kVenturiPathMaxBytes);
    if (folder.empty()) return false;
    return opener.StartProgram(platform::Paths::Resolve(folder, kVenturiConfigurator));
}

std::vector<std::string> EndVenturiPrograms()
{
    // Processes of the user are ended without any privilege here.
    std::vector<std::string> ended;
    for (const char *name : kVenturiPrograms)
        if (platform::TerminateFirstProcessNamed(name)) ended.push_back(name);
    return ended;
}

bool CDeviceChangeCheck::OnDeviceChange(uintptr_t broadcast, const std::string &portName)
{
    // A removal (or a change of the device nodes) may be the card's; an
    // arriving port may be one of the card's coming back incomplete.
    if (broadcast == kDbtDevNodesChanged || broadcast == kDbtDeviceRemoveComplete ||
        (broadcast == kDbtDeviceArrival && !portName.empty()))
        Check();
    return true;
}

void CDeviceChangeCheck::Check()
{
    if (m_fired) return;
    // Only a card that is gone ends the connection: other devices come and
    // go (a mouse, a memory stick) while the card stays.
    carddash::CConnectionSettings settings;
    std::string error;
    if (DetectQuickDialDevice(m_devices, settings, error)) return;
    m_fired = true;
    if (m_stop) m_stop();
}

std::vector<TrayMenuItem> TrayMenuItems(bool windowShown)
{
    return {
        {kScRestore, carddash::GetText(kTextRestore) + "(&R)", !windowShown},
        {kScMinimise, carddash::GetText(kTextMinimise) + "(&N)", windowShown},
        {0, {}},
        {kCmdDisconnect, carddash::GetText(kTextDisconnect)},
        {kCmdAddressSettings, carddash::GetText(kTextAddressSettings)},
    };
}

} // namespace quickdial
