// What the quick-connect program decides without a window: the card it can
// use, the texts of its status window, the after-connect address and where
// it is kept, the check that ends the connection when the card goes, and
// the tray menu.
#pragma once

#include "card/ConnectionSettings.h"
#include "card/LockCodePrompt.h"
#include "card/LockCodeStore.h"
#include "card/TrafficMeter.h"
#include "platform/DeviceEnumerator.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quickdial {

// ---- The card.
// Fills the modem port, the modem's name (the dial-up device) and the
// interface-1 and interface-2 ports of the settings from the known device
// identifiers. Only the USB cards count: a port is taken only for an
// identifier with an interface number. Without a known modem or without
// such a port, errorText becomes text 235 and the answer is false.
bool DetectQuickDialDevice(platform::IDeviceEnumerator &devices, carddash::CConnectionSettings &settings,
                           std::string &errorText);

// ---- The lock code.
// With lock type 1 (everything locked) the password dialog asks for the
// lock code (caption text 327): true only for OK with the stored code.
// Any other lock type asks nothing and answers true.
bool LockAllowsStart(carddash::IPasswordDialog &dialog, const carddash::CLockCodeStore &store);

// ---- Texts of the status window.
// "<n> :<the text of dial-up error n in the reader's language>" for the
// status error, or for the last dial error when the status has none; empty
// when both are 0.
std::string DialErrorText(uint32_t statusError, uint32_t lastDialError);
// Two blocks "<text 217>:\r\n<KB> KB / <KB/s> KBPS\r\n", then the same with
// text 218 for the received side, three decimals each.
std::string TrafficText(const carddash::TTrafficBlock &block);

// ---- The after-connect address.
// The stored address (empty when the key or value is missing, at most 1024
// bytes).
std::string ReadStoredAddress();
// Stores the address, creating the key when needed; false when the key
// cannot be opened or created.
bool WriteStoredAddress(const std::string &address);
// The address to open after connecting: the stored one, else the
// command line's.
std::string ChooseAddress(const std::string &stored, const std::string &commandLine);

// Opens a target (a web address or anything the desktop can open) or
// starts a program, without a shell.
class IShellOpener {
public:
    virtual ~IShellOpener() = default;
    // Hands the target to the desktop's opener as one argument.
    virtual bool OpenTarget(const std::string &target) = 0;
    // Starts the program at the path, with no arguments.
    virtual bool StartProgram(const std::string &path) = 0;
};

// The real one: "xdg-open <target>" and the program itself, each started
// with an argument vector (posix_spawn) and reaped when it ends.
class CDesktopOpener : public IShellOpener {
public:
    bool OpenTarget(const std::string &target) override;
    bool StartProgram(const std::string &path) override;
};

// After the connection came up: the address chosen is opened (when not
// empty) and written back, so that a command-line address becomes the
// stored one. Returns the address taken.
std::string OpenAfterConnectAddress(const std::string &commandLine, IShellOpener &opener);

// The address settings (the tray menu's "settings"): the stored address is
// shown for editing; OK takes the edited text. The address is written back
// either way.
class IAddressDialog {
public:
    virtual ~IAddressDialog() = default;
    // True on OK, with the edited text in address.
    virtual bool EditAddress(std::string &address) = 0;
};
// Returns the address now stored.
std::string EditStoredAddress(IAddressDialog &dialog);

// ---- The traffic-acceleration client.
// The configurator of an installed Venturi client (the INSTALLPATH value of
// its key), started through the opener; false when none is installed or it
// could not be started.
bool StartVenturiConfigurator(IShellOpener &opener);
// Ends the first running process of each of the client's programs, in
// their order; the names ended.
std::vector<std::string> EndVenturiPrograms();

// ---- The card's removal.
// Decides on a device change whether the connection must end: when the
// card can no longer be detected after a removal, a change of the device
// nodes or the arrival of a port. Fires at most once per process.
class CDeviceChangeCheck {
public:
    CDeviceChangeCheck(platform::IDeviceEnumerator &devices, std::function<void()> stop)
        : m_devices(devices), m_stop(std::move(stop))
    {
    }
    // A broadcast (kDbt... of QuickDialNames.h) with the port of the device
    // it names (empty when it names none). Answers TRUE as every broadcast is.
    bool OnDeviceChange(uintptr_t broadcast, const std::string &portName);
    bool Fired() const { return m_fired; }

private:
    void Check();

    platform::IDeviceEnumerator &m_devices;
    std::function<void()> m_stop;
    bool m_fired = false;
};

// ---- The tray icon's menu: restore, minimise, a separator, disconnect,
// address settings. Restore is offered for a window out of sight (hidden or
// minimised), minimise for one in sight.
struct TrayMenuItem {
    unsigned command; // 0: separator
    std::string text;
    bool enabled = true;
};
std::vector<TrayMenuItem> TrayMenuItems(bool windowShown);

} // namespace quickdial
