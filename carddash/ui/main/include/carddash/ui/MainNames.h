// Numbers of the dashboard's main window and its connection panels: the
// controls of template 102, the messages it is posted, its timers, tray
// icons, and the texts it shows.
#pragma once

#include "card/DashEvents.h"

#include <cstdint>

namespace carddash::ui {

// ---- Controls of the main window (template 102, 387 x 263 dialog units).
constexpr int kIddMainWindow = 102;
constexpr int kIdcPortalConnect = 1000;
constexpr int kIdcRecords = 1001;
constexpr int kIdcVoice = 1002;
constexpr int kIdcCallRecords = 1003;
constexpr int kIdcWriteMessage = 1004;
constexpr int kIdcReadMessage = 1005;
constexpr int kIdcPhonebook = 1006;
constexpr int kIdcPortal = 1007;
constexpr int kIdcSettings = 1008;
constexpr int kIdcHelp = 1009;
constexpr int kIdcClose = 1010;
constexpr int kIdcMinimise = 1012;
constexpr int kIdcRightArea = 1013;
constexpr int kIdcConnect = 1014;
constexpr int kIdcLeftArea = 1017;
constexpr int kIdcClock = 1099;
// Status pictures: signal level 0 is 1105, levels 1 to 5 are 1106 to 1110.
constexpr int kIdcSignalLevel0 = 1105;
constexpr int kIdcSignalLevel1 = 1106;
constexpr int kIdcNoService = 1111;
constexpr int kIdcNetworkType0 = 1112; // 1112, 1113, 1114
constexpr int kIdcNewMessage = 1115;
constexpr int kIdcVoiceMail = 1116;
constexpr int kIdcLockPicture = 1117;
constexpr int kIdcConnectedPicture = 1118;
constexpr int kIdcTitle = 1119;
// While everything is locked and no panel is shown: what the lock allows and
// how to unlock, where the left panel was.
constexpr int kIdcUnlockHint = 1120;

// ---- Panels: pairs 1 to 6.
constexpr int kPanelConnect = 1;
constexpr int kPanelRecords = 2;
constexpr int kPanelDialPad = 3;
constexpr int kPanelCallRecords = 4;
constexpr int kPanelWriteMessage = 5;
constexpr int kPanelReadMessage = 6;

// The window's events and messages: carddash/DashEvents.h.

// Phases of the connect panel's buttons.
constexpr int kPhaseConnecting = 0;
constexpr int kPhaseConnected = 1;
constexpr int kPhaseDisconnecting = 2;
constexpr int kPhaseDisconnected = 3;

// ---- Timers of the main window.
constexpr unsigned kTimerClock = 1001;
constexpr unsigned kTimerTraffic = 1002;
constexpr unsigned kTimerPoll = 1004;
constexpr uint32_t kClockPeriodMs = 15000;
constexpr uint32_t kTrafficPeriodMs = 1000;
constexpr uint32_t kPollPeriodMs = 5000;

// ---- Tray icons and window icons.
constexpr unsigned kTrayMainId = 1046;
constexpr unsigned kTrayConnectedId = 1060;
constexpr const char *kTrayMainTip = "Orlinq";
constexpr const char *kRemovalBalloonTitle = "Velmar High Speed Data";
constexpr uint32_t kRemovalBalloonMs = 5000;

// ---- Menus.
constexpr unsigned kCmdHelp = 32771;
constexpr unsigned kCmdAbout = 32772;
constexpr unsigned kCmdLockCode = 32774;
constexpr unsigned kCmdChangeLockCode = 32775;
constexpr unsigned kCmdForwarding = 32778;
constexpr unsigned kCmdWaiting = 32779;
constexpr unsigned kCmdSettings = 32780;
constexpr unsigned kCmdPin = 32783;
constexpr unsigned kCmdPinChange = 32784;
constexpr unsigned kCmdDialerUpgrade = 32786;
constexpr unsigned kCmdRestore = 0xF120;
constexpr unsigned kCmdMinimise = 0xF020;
constexpr unsigned kCmdClose = 0xF060;
constexpr unsigned kCmdAboutSystem = 16;
// The tray menu's Disconnect (QuickDial's code for the same entry).
constexpr unsigned kCmdDisconnect = 62080;

// ---- Start-up.
constexpr uint32_t kFailedStartPauseMs = 500;
constexpr uint32_t kCloseCallWaitMs = 1000;
constexpr uint32_t kCloseCallPollMs = 10;
constexpr uint32_t kClosePauseMs = 1000;

// ---- Texts.
constexpr int kTextAbout = 101;
constexpr int kTextCardRemoved = 102;
constexpr int kTextAskDisconnect = 106;
constexpr int kTextStorageFull = 121;
constexpr int kTextRecordsView = 158;
constexpr int kTextMonthlyView = 159;
constexpr int kTextColumnDate = 160;
constexpr int kTextColumnTime = 161;
constexpr int kTextColumnDuration = 162;
constexpr int kTextColumnTraffic = 163;
constexpr int kTextTipConnect = 194;
constexpr int kTextTipVoice = 195;
constexpr int kTextTipCallRecords = 196;
constexpr int kTextTipWrite = 197;
constexpr int kTextTipRead = 198;
constexpr int kTextTipPhonebook = 199;
constexpr int kTextTipSettings = 200;
constexpr int kTextNoticeTitle = 201;
constexpr int kTextTipHelp = 202;
constexpr int kTextTipClose = 203;
constexpr int kTextTipMinimise = 204;
constexpr int kTextNotConnected = 211;
constexpr int kTextConnecting = 212;
constexpr int kTextRestore = 224;
constexpr int kTextOnlineLocked = 227;
constexpr int kTextLookingForCard = 229;
constexpr int kTextLoadingSystem = 233;
constexpr int kTextCheckingSignal = 239;
constexpr int kTextAskExitOnline = 253;
constexpr int kTextAskEndCall = 254;
constexpr int kTextDisconnect = 255;
constexpr int kTextCallActive = 273;
constexpr int kTextVoiceMessage = 279;
constexpr int kTextSettingsMenu = 282;
constexpr int kTextLockCodeMenu = 283;
constexpr int kTextUnlockCodeMenu = 284;
constexpr int kTextLockedWarning = 287;
constexpr int kTextVoiceLocked = 311;
constexpr int kTextDelete = 330;
constexpr int kTextClear = 331;
constexpr int kTextHelpMenu = 344;
constexpr int kTextAskClearRecords = 346;
constexpr int kTextPeriodView = 369;
constexpr int kTextStartTime = 370;
constexpr int kTextEndTime = 371;
constexpr int kTextChangeLockCodeMenu = 385;
constexpr int kTextConnect = 442;
constexpr int kTextReadMessagesFirst = 446;
constexpr int kTextNoRuim = 568;
constexpr int kTextRuimUnusable = 573;
constexpr int kTextDroppedAtExit = 586;
constexpr int kTextCallEndedAtExit = 587;
constexpr int kTextDialerUpgrade = 609;
constexpr int kTextCallForwardingMenu = 367;
constexpr int kTextDataOnlyMode = 616;
constexpr int kTextLockedMark = 640; // written on the window while locked
constexpr int kTextUnlockHint = 720;  // how to unlock, beside the mark
constexpr int kTextFirmware = 641;   // the firmware version's label in the about box

// ---- Sounds, beside the program: "../music/".
constexpr const char *kSoundMessage = "../music/sms.wav";

// ---- The operator's pages (settings "HomePage", "PortalPage",
// "DownloadPage" of the configuration key, with these defaults).
constexpr const char *kDefaultHomePage = "https://www.orvane.example/";
constexpr const char *kDefaultPortalPage = "https://portal.orvane.example/";
constexpr const char *kDefaultDownloadPage = "https://www.orvane.example/download/dialer";

} // namespace carddash::ui
