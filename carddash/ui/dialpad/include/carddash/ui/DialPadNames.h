// Numbers of the dial pad panels (voice view, panel pair 3), the call-record
// panels (pair 4) and the main window's call display: templates, controls,
// messages, timers, sounds and texts.
#pragma once

#include "card/DashEvents.h"

#include <cstdint>

namespace carddash::ui {

// ---- Templates.
constexpr int kIddRightPanelDialUp = 155;    // 202 x 166 dialog units
constexpr int kIddLeftPanelDialUp = 160;     // 124 x 137
constexpr int kIddCallRecordsPanel = 156;    // the right call-record panel
constexpr int kIddLeftPanelDialRecord = 232; // 126 x 136

// ---- The right dial panel's controls.
constexpr int kIdcKeyCall = 1044;   // 'D'
constexpr int kIdcKeyCancel = 1045; // 'C', held 3 s or more 'A'
constexpr int kIdcKeyHangUp = 1046; // 'H'
constexpr int kIdcKeyDigit1 = 1027; // '1' .. '9' are 1027 .. 1035
constexpr int kIdcKeyDigit0 = 1013; // '0'
constexpr int kIdcKeyStar = 1014;   // '*', or '+' away from its left edge
constexpr int kIdcKeyHash = 1036;   // '#'
constexpr int kIdcKey1015 = 1015;   // no key
constexpr int kIdcKey1016 = 1016;   // no key
constexpr int kIdcKeyRedial = 1017; // 'R'
constexpr int kIdcThreeWay = 3215;  // 'F'
constexpr int kIdcVolumeSlider = 1101;
constexpr int kIdcVolumeLabel = 1100;
constexpr int kIdcVolumeLow = 1156;
constexpr int kIdcVolumeHigh = 1155;
constexpr int kIdcMute = 1241;

// ---- The left dial panel.
constexpr int kIdcPhoneScreen = 1038;
// ShowText posts kMsgShowScreenText to the left panel; wParam 1: large type.

// ---- The record view (left panel of pair 4).
constexpr int kIdcRecordDetail = 1113;
constexpr int kIdcRecordCall = 1156;
constexpr int kIdcRecordMessage = 1160;
constexpr int kIdcRecordSave = 1159;

// ---- The right call-record panel.
constexpr int kIdcCallRecordChoice = 1114;
constexpr int kIdcCallRecordList = 1052;
constexpr int kIdcCallStatisticsList = 1048;
constexpr int kIdcCallRecordDelete = 1049;
constexpr int kIdcCallRecordClear = 1050;

// ---- The three-way button's modes.
constexpr int kThreeWayNone = 0;
constexpr int kThreeWaySwitch = 1;        // text 379
constexpr int kThreeWayCallThird = 2;     // text 383
constexpr int kThreeWayStart = 3;         // text 384
constexpr int kThreeWayDropThird = 4;     // text 381
constexpr int kThreeWayAcceptWaiting = 5; // text 557

// ---- Timers of the main window's call display.
constexpr unsigned kTimerCallDuration = 1006;
constexpr unsigned kTimerDialingDots = 1007;
constexpr unsigned kTimerEndPrompt = 1008;
constexpr unsigned kTimerIncomingDots = 1009;
constexpr uint32_t kCallTimerPeriodMs = 1000;
constexpr uint32_t kEndPromptPeriodMs = 10000;

// The call manager's events reach the main window's thread under the
// numbers kMsgCallDialing, kMsgCallEnded, kMsgCallForwarded, kMsgIncomingCall,
// kMsgCallConnected, kMsgCallNotice and kMsgCallRing (carddash/DashEvents.h).

// ---- The cancel key held this long clears the whole number.
constexpr uint64_t kLongPressMs = 3000;
// A release this close to the left edge of the star key gives '*'.
constexpr int kStarEdgePixels = 24;
// The volume slider: 0 .. 4, starting at 4.
constexpr int kVolumeLevels = 4;

// ---- Sounds, beside the program.
constexpr const char *kSoundRing = "../music/ring.wav";
constexpr const char *kSoundConnected = "../music/connected.wav";
constexpr const char *kSoundRingEnd = "../music/ringend.wav";

// ---- Texts.
constexpr int kTextEnterNumber = 110;
constexpr int kTextInCall = 111;
constexpr int kTextNewCall = 112;
constexpr int kTextCalling = 113;
constexpr int kTextCallFailed = 114;
constexpr int kTextMissedCall = 115;
constexpr int kTextCallEnded = 116;
constexpr int kTextUnknownName = 119;
constexpr int kTextIncomingNoticeTitle = 201;
constexpr int kTextColumnName = 141;
constexpr int kTextColumnCallTime = 161;
constexpr int kTextCallStatistics = 169;
constexpr int kTextColumnNumber = 170;
constexpr int kTextColumnDateTime = 171;
constexpr int kTextColumnCategory = 172;
constexpr int kTextTotalCallTime = 269;
constexpr int kTextOutgoingTime = 270;
constexpr int kTextIncomingTime = 271;
constexpr int kTextLastCall = 272;
constexpr int kTextRecordMessage = 301;
constexpr int kTextRecordCall = 303;
constexpr int kTextRecordSave = 306;
constexpr int kTextVolume = 337;
constexpr int kTextVolumeLow = 338;
constexpr int kTextVolumeHigh = 339;
constexpr int kTextCallWaiting = 365;
constexpr int kTextForwarding = 367;
constexpr int kTextSwitchCalls = 379;
constexpr int kTextDropThird = 381;
constexpr int kTextCallThird = 383;
constexpr int kTextStartThreeWay = 384;
constexpr int kTextKeyCall = 402;
constexpr int kTextKeyCancel = 403;
constexpr int kTextKeyHangUp = 404;
constexpr int kTextKeyRedial = 405;
constexpr int kTextThreeWayInitial = 408;
constexpr int kTextMute = 554;
constexpr int kTextAskClearAll = 346;
constexpr int kTextDeleteRecords = 330;
constexpr int kTextClearRecords = 331;
constexpr int kTextAcceptWaiting = 557;

} // namespace carddash::ui
