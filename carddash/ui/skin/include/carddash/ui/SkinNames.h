// Numbers of the skin kit: the pictures of the skin folder and of the
// program, the controls and texts of its dialogs, the notice's timers.
#pragma once

namespace carddash::ui {

// Pictures of the skin folder (SkinStore.h has the file of each).
constexpr int kBmpNetUp = 132, kBmpNetDown = 133;
constexpr int kBmpPlexa1Up = 135, kBmpPlexa1Down = 136;
constexpr int kBmpPlexa2Up = 102, kBmpPlexa2Down = 103;
constexpr int kBmpDialUp = 180, kBmpDialDown = 181;
constexpr int kBmpDialRecordUp = 182, kBmpDialRecordDown = 183;
constexpr int kBmpSmsWriteUp = 184, kBmpSmsWriteDown = 185;
constexpr int kBmpSmsReadUp = 186, kBmpSmsReadDown = 187;
constexpr int kBmpPhonebookUp = 188, kBmpPhonebookDown = 189;
constexpr int kBmpSettingUp = 190, kBmpSettingDown = 191;
constexpr int kBmpHelpUp = 137, kBmpHelpDown = 138;
// The faces of the toolbar and side buttons while they are disabled.
constexpr int kBmpNetDisabled = 430, kBmpPlexa1Disabled = 431, kBmpPlexa2Disabled = 432;
constexpr int kBmpDialDisabled = 433, kBmpDialRecordDisabled = 434, kBmpSmsWriteDisabled = 435;
constexpr int kBmpSmsReadDisabled = 436, kBmpPhonebookDisabled = 437, kBmpSettingDisabled = 438;
constexpr int kBmpHelpDisabled = 439;
constexpr int kBmpConnectUp = 149, kBmpConnectDown = 150;
constexpr int kBmpDisconnectUp = 179, kBmpDisconnectDown = 178; // the pressed one has the lower number
constexpr int kBmpLogo = 147;
constexpr int kBmpLogoKT660 = 401, kBmpLogoKV216Plus = 402, kBmpLogoKV218Plus = 403, kBmpLogoKT660Plus = 404;
constexpr int kBmpSplash = 250;

// The program's own pictures.
constexpr int kBmpMainBackground = 129;
constexpr int kBmpCloseUp = 139, kBmpCloseDown = 140;
constexpr int kBmpMinimiseUp = 142, kBmpMinimiseDown = 144;
constexpr int kBmpClockFace = 177;
constexpr int kBmpNoticeBackground = 266;
constexpr int kIconApplication = 128;

// The main window's status pictures: signal levels 0..5 are 310..315.
constexpr int kBmpSignalLevel0 = 310;
constexpr int kBmpNoService = 316;
// Network types 0 (EV-DO), 1 (1X) and 2 (hybrid) are 317..319.
constexpr int kBmpNetworkType0 = 317;
constexpr int kBmpNewMessage = 320, kBmpVoiceMail = 321, kBmpLockState = 322;
// Connected (shown in the signal's place while the connection holds the port).
constexpr int kBmpConnected = 323;
// The window icon while a lock is on (the main window names it too).
constexpr int kIconApplicationLocked = 389;

// The connected tray icon by system and traffic kind (both, receiving,
// sending, idle): 407/409/411/410, 412 (active) and 413 (idle), and
// 414/415/408/416.
constexpr int kIconTrafficFirst = 407, kIconTrafficLast = 416;

// The dial pad's keys (normal, pressed): digit k is 195 + 2k / 194 + 2k.
constexpr int kBmpKeyDigit0Up = 195, kBmpKeyDigit0Down = 194;
constexpr int kBmpKeyHashUp = 215, kBmpKeyHashDown = 214;
constexpr int kBmpKeyStarUp = 217, kBmpKeyStarDown = 216;
constexpr int kBmpKeyCallUp = 219, kBmpKeyCallDown = 218;
constexpr int kBmpKeyClearUp = 221, kBmpKeyClearDown = 220;
constexpr int kBmpKeyHangUpUp = 223, kBmpKeyHangUpDown = 222;
constexpr int kBmpKey1015Up = 273, kBmpKey1015Down = 272;
constexpr int kBmpKey1016Up = 277, kBmpKey1016Down = 274;
constexpr int kBmpKeyRedialUp = 276, kBmpKeyRedialDown = 275;
constexpr int kBmpThreeWayUp = 293, kBmpThreeWayDown = 294;

// The deletion confirmation (template 283).
constexpr int kIddDelConfirm = 283;
constexpr int kIdcDelConfirmIcon = 503;
constexpr int kIdcDelConfirmLabel = 1204;
constexpr int kIdcDelConfirmCheck = 1203;
constexpr int kTextDeleteQuestion = 406;
constexpr int kTextDontAskAgain = 407;
constexpr int kTextOK = 294;
constexpr int kTextCancel = 295;
constexpr int kTextDeleteCaption = 330;
constexpr int kTextPleaseWait = 210; // "请稍候...": a progress window before its first step

// The modal progress dialog (template 265).
constexpr int kIddProgress = 265;
constexpr int kIdcProgressText = 1161;
constexpr int kIdcProgressBar = 1162;
constexpr int kIdcProgressIcon = 128;

// The pop-up notice.
constexpr unsigned kTimerNoticeRise = 10;
constexpr unsigned kTimerNoticeFall = 11;
constexpr unsigned kTimerNoticeHold = 12;
constexpr unsigned kNoticeStepMs = 20;
constexpr unsigned kNoticeHoldMs = 5000;

// The splash window's life.
constexpr unsigned kTimerSplash = 1;
constexpr unsigned kSplashMs = 750;

} // namespace carddash::ui
