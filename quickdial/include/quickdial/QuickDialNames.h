// Numbers and names of the quick-connect program: its window template and
// controls, messages and commands, the waits of its connection thread, the
// texts it shows, the after-connect address value and the names of the
// traffic-acceleration client it starts and ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quickdial {

// ---- The status window (template 276, 161 x 65 dialog units).
constexpr int kIddQuickDial = 276;
constexpr int kWindowWidthDlu = 161;
constexpr int kWindowHeightDlu = 65;
constexpr int kIdcStatus = 1000;
constexpr int kStatusX = 7, kStatusY = 7, kStatusWidth = 147, kStatusHeight = 51;
constexpr const char *kWindowCaption = "QuickDial";
constexpr int kIconApplication = 128;

// ---- The address dialog (template 282).
constexpr int kIddOptions = 282;
constexpr int kIdcAddressEdit = 1123;
constexpr int kIdcAddressLabel = 1195;

// ---- Messages and commands.
constexpr unsigned kMsgTray = 1046; // the tray icon's callback message
constexpr unsigned kTrayId = 1046;
constexpr unsigned kMsgStatusChanged = 2025;  // the window copies its status text into control 1000
constexpr unsigned kMsgDeviceChange = 0x0219; // WM_DEVICECHANGE
constexpr unsigned kMsgSuspend = 1051;        // what the suspend watch posts
constexpr unsigned kMsgModuleEnded = 2026;    // the connection thread's last word: the program ends
constexpr unsigned kCmdDisconnect = 62080;
constexpr unsigned kCmdAddressSettings = 62352;
constexpr unsigned kCmdAboutSystem = 16;
constexpr const char *kTrayTip = "Orlinq";

// Device-change broadcasts (the wParam of WM_DEVICECHANGE).
constexpr uintptr_t kDbtDevNodesChanged = 0x0007;
constexpr uintptr_t kDbtDeviceArrival = 0x8000;
constexpr uintptr_t kDbtDeviceRemoveComplete = 0x8004;

// ---- The connection thread.
constexpr int kRelayerBaud = 230400;
constexpr const char *kRelayerLibrary = "Relayer.dll";
constexpr uint32_t kCardWaitMs = 30000;     // the card must answer within this
constexpr uint32_t kCardQueryPauseMs = 100; // between two readiness queries
constexpr uint32_t kStatusPollMs = 300;     // dialing: the status is read this often
constexpr uint32_t kRedialPauseMs = 3000;   // after "no dial tone"
constexpr uint32_t kRedialWindowMs = 30000; // no new dial after this long since the first
constexpr uint32_t kConnectedPollMs = 500;  // connected: status and traffic this often
constexpr uint32_t kCloseWaitMs = 200;      // the close request's look at the thread

// ---- Texts.
constexpr int kTextDisconnecting = 131;
constexpr int kTextMinimise = 204;
constexpr int kTextDialing = 212;
constexpr int kTextSent = 217;
constexpr int kTextReceived = 218;
constexpr int kTextRestore = 224;
constexpr int kTextStarting = 233;
constexpr int kTextNoCard = 235;
constexpr int kTextCardSilent = 245;       // no port of the card can be opened
constexpr int kTextCardNotAnswering = 718; // its port opens, the card answers nothing: off or silent
constexpr int kTextDisconnected = 252;
constexpr int kTextDisconnect = 255;
constexpr int kTextAddressSettings = 282;
constexpr int kTextOk = 294;
constexpr int kTextCancel = 295;
constexpr int kTextPasswordCaption = 327;
constexpr int kTextAddressLabel = 368;
constexpr int kTextRemoveRuim = 560;

// ---- The after-connect address: a string value of the dashboard's
// configuration key under HKEY_LOCAL_MACHINE.
constexpr const char *kValueQuickDialUrl = "QuickDialURL";
constexpr size_t kAddressMaxBytes = 1024;

// ---- The traffic-acceleration client Venturi: its configurator is started
// from the folder its installation records, and all three of its programs
// are ended when the window goes.
constexpr const char *kVenturiKey = "SOFTWARE\\Venturi\\Venturi Configurator";
constexpr const char *kVenturiInstallPath = "INSTALLPATH";
constexpr size_t kVenturiPathMaxBytes = 1023;
constexpr const char *kVenturiConfigurator = "ventcfg.exe";
constexpr const char *kVenturiPrograms[] = {"VentC.exe", "ventcfg.exe", "ventcsquid.exe"};

} // namespace quickdial
