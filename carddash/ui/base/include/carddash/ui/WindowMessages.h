// The numbers of the window messages, commands and mouse notifications that
// the windows exchange, as the dashboard's windows have always numbered
// them: posted messages carry one of these (or WM_USER + n) with two
// parameters.
#pragma once

#include <cstdint>

namespace carddash::ui {

constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_COMMAND = 0x0111;
constexpr unsigned WM_SYSCOMMAND = 0x0112;
constexpr unsigned WM_TIMER = 0x0113;
constexpr unsigned WM_USER = 0x0400;

// Mouse notifications (the lParam of a tray icon's callback message).
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;

// System commands.
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;

// Standard control numbers of dialogs.
constexpr int IDC_OK = 1;
constexpr int IDC_CANCEL = 2;

// Windows colour values (0x00BBGGRR).
using ColorRef = uint32_t;
constexpr ColorRef RGB(unsigned r, unsigned g, unsigned b)
{
    return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

} // namespace carddash::ui
