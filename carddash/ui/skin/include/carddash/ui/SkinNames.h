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
