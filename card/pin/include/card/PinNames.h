// Numbers of the PIN, PUK and lock-code flows: texts, dialog controls and
// the Setting menu's commands.
#pragma once

#include <cstddef>

namespace carddash {

// ---- Texts.
constexpr int kTextWrongPinCount = 357;    // "wrong password, %d attempts left"
constexpr int kTextPinBlocked = 359;       // "wrong PIN, the PIN is blocked"
constexpr int kTextPinCaption = 570;       // "PIN"
constexpr int kTextCardUnusable = 573;     // "the UIM card is unusable"
constexpr int kTextUnblockCaption = 572;   // "unblock"
constexpr int kTextUnblocked = 361;        // "unblocked, the PIN is saved"
constexpr int kTextChangePinFailed = 136;  // "the PIN could not be changed"
constexpr int kTextPinSaved = 584;         // "PIN saved"
constexpr int kTextCodeRefused = 657;      // the code holds characters that cannot be sent to the card
constexpr int kTextChangePinCaption = 577; // "change PIN", also the menu entry
constexpr int kTextDisablePinFailed = 582; // "disabling failed, %d left"
constexpr int kTextEnablePinFailed = 583;  // "enabling failed, %d left"
constexpr int kTextPinDisabled = 581;
constexpr int kTextPinEnabled = 580;
constexpr int kTextEnablePinMenu = 578;
constexpr int kTextDisablePinMenu = 579;
constexpr int kTextEnterPinCount = 351; // "please enter the PIN: (%d left)"
constexpr int kTextPinTooShort = 571;
constexpr int kTextNewPin = 353;
constexpr int kTextConfirmPin = 354;
constexpr int kTextEnterPuk = 352;
constexpr int kTextAttemptsLeft = 585; // "( %d left )"
constexpr int kTextPukOrPinEmpty = 574;
constexpr int kTextPinsDiffer = 575;
constexpr int kTextCurrentPin = 363;
constexpr int kTextPasswordsDiffer = 286; // "the passwords do not match"
constexpr int kTextOk = 294;
constexpr int kTextCancelButton = 295;
// Lock code.
constexpr int kTextEnterPassword = 327; // CDlgPassword's caption when none is given
constexpr int kTextWrongPassword = 285;
constexpr int kTextCallInProgress = 459;
constexpr int kTextLockCodeCaption = 307;
constexpr int kTextNewCode = 308;
constexpr int kTextRepeatCode = 309;
constexpr int kTextLockEverything = 310;
constexpr int kTextLockVoice = 311;
constexpr int kTextTakeEffectNow = 312;
constexpr int kTextTakeEffectNextStart = 377;
constexpr int kTextCodeTooShort = 349;

// ---- Lock types of the lock-code store.
constexpr int kLockNone = 0;
constexpr int kLockEverything = 1;
constexpr int kLockVoice = 2;

// The shortest PIN the dialogs accept, and the length of a lock code.
constexpr size_t kMinPinLength = 4;
constexpr int kMaxPinLength = 8;
constexpr size_t kLockCodeLength = 4;

// ---- Dialog controls.
constexpr int kIdcPinEdit = 1123; // PIN; new PIN; current PIN; the password; new code
constexpr int kIdcPinLabel = 1261;
constexpr int kIdcPukConfirmEdit = 1252; // PUK dialog: the confirmation
constexpr int kIdcChangeNewEdit = 1252;  // change dialog: the new PIN
constexpr int kIdcPukEdit = 1262;
constexpr int kIdcPukNewLabel = 1263, kIdcPukConfirmLabel = 1264, kIdcPukLabel = 1265, kIdcPukCount = 1266;
constexpr int kIdcChangeConfirmEdit = 1267;
constexpr int kIdcChangeCurrentLabel = 1268, kIdcChangeNewLabel = 1269, kIdcChangeConfirmLabel = 1270;
constexpr int kIdcChangeCount = 1271;
constexpr int kIdcCodeRepeatEdit = 1124;
constexpr int kIdcLockEverything = 1257, kIdcLockVoice = 1258;
constexpr int kIdcTakeEffectNow = 1259, kIdcTakeEffectNextStart = 1260;
constexpr int kIdcNewCodeLabel = 1173, kIdcRepeatCodeLabel = 1174;

// ---- Setting menu commands.
constexpr unsigned kCmdTogglePinLock = 32783;
constexpr unsigned kCmdChangePin = 32784;
constexpr unsigned kCmdLockOrUnlock = 32774;
constexpr unsigned kCmdLockCodeChange = 32775;

} // namespace carddash
