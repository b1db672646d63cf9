// The main window's decisions that need neither a window nor a card: which
// buttons a lock state allows, which status picture a signal reading shows,
// which connected tray icon and texts the system, the language and the
// traffic call for, and the operator's web pages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace carddash::ui {

// Every button of the main window whose state follows the lock, with its
// state: (control, enabled).
std::vector<std::pair<int, bool>> ButtonEnabling(int lockType, bool noRuimMode);

// The one status picture a signal message (1042) shows: the level's
// picture, or the no-service picture for lParam 1 or a level outside 0..5.
int SignalPicture(uintptr_t level, intptr_t noService);
// The network-type picture of message 1061, 0 for none.
int NetworkTypePicture(uintptr_t type);

// Traffic kinds of the connected tray icon.
constexpr int kTrafficBoth = 0;
constexpr int kTrafficReceiving = 1;
constexpr int kTrafficSending = 2;
constexpr int kTrafficIdle = 3;
int TrafficKind(uint64_t receiveRate, uint64_t sendRate);
// The icon of the kind on the system (platform::GetOsCode: 3 is 2000, 6
// Vista and later).
int ConnectedTrayIcon(int osCode, int kind);

// Tip, balloon title and balloon text of the connected tray icon.
struct ConnectedTrayTexts {
    int tip = 0;
    int title = 0;
    int text = 0;
    bool operator==(const ConnectedTrayTexts &) const = default;
};
// language: the user's default UI language; highSpeed: the system mode
// query succeeded and answered 0.
ConnectedTrayTexts ConnectedTrayTextNumbers(int language, bool highSpeed);

// The texts of the left connect panel for a dial state without a
// connection: 0 idle (three empty lines, then text 211), 1 dialing
// (text 212), 3 hanging up (text 131); the connected state's text is the
// traffic meter's.
std::string IdleConnectionText(int dialState);

// The clock's text (date and time without seconds).
std::string ClockText(int64_t time);

// The operator's pages: the configuration key's "HomePage", "PortalPage"
// and "DownloadPage" values, each with its default.
struct OperatorPages {
    std::string home, portal, download;
};
OperatorPages ReadOperatorPages();

} // namespace carddash::ui
