// Numbers and names of the voice subsystem: texts, files, settings keys,
// key alphabets and the limits and pauses of the call manager.
#pragma once

#include "card/DashEvents.h"

#include <cstddef>
#include <cstdint>

namespace carddash::voice {

// Call states of CCallManager.
constexpr int kCallIdle = 0;
constexpr int kCallRinging = 1;    // incoming, not answered
constexpr int kCallInIncoming = 2; // in a call that was incoming
constexpr int kCallInOutgoing = 3; // in a call that was outgoing
constexpr int kCallDialing = 4;    // outgoing, not yet connected

// Call record types.
constexpr int kCallIncoming = 0;
constexpr int kCallOutgoing = 1;

// End-of-call reasons: the network ended the call, or it was hung up here.
constexpr int kEndByNetwork = 0;
constexpr int kEndHungUpHere = 10;

// Key alphabets by state.
constexpr const char *kIdleKeys = "0123456789*#CDRA+";
constexpr const char *kRingingKeys = "DH";
constexpr const char *kInCallKeys = "0123456789*#HDF";
constexpr const char *kDialingKeys = "H";

// The typed number and the DTMF digits shown keep at most this many characters.
constexpr size_t kMaxTypedNumber = 32;
constexpr size_t kMaxDigitsSent = 32;

// Key tones. Through the PC: a MIDI note (channel 0, velocity 127) of this length.
constexpr uint32_t kKeyNoteMs = 80;
constexpr int kKeyNoteVelocity = 127;
// On the card: PlayTone(400 + 60 * position in kCardToneKeys, 200 ms), 1700 Hz for other keys.
constexpr const char *kCardToneKeys = "0123456789*#CDHR+";
constexpr int kCardToneBase = 400;
constexpr int kCardToneStep = 60;
constexpr int kCardToneOther = 1700;
constexpr uint32_t kCardToneMs = 200;

// The dial tail: "P" pauses this long before the digits after it; "T"
// waits until the call is connected (the tail starts on connection, so a
// "T" only stops the tail when the call is gone).
constexpr uint32_t kDialPauseMs = 2500;

// Texts.
constexpr int kTextLockedEmergencyOnly = 287; // "锁定状态只允许呼叫紧急号码"
constexpr int kTextNoRuimEmergencyOnly = 447; // "无UIM卡只能拨打紧急号码"
constexpr int kTextNumberRefused = 656;       // the number holds characters that cannot be dialled
constexpr int kTextDialled = 166;             // "已拨电话"
constexpr int kTextReceived = 167;            // "已接来电"
constexpr int kTextMissed = 168;              // "未接来电"
// The call-forwarding dialog's texts in the user's language (only the text
// file has them).
constexpr int kTextServiceCall = 643;          // the dialog's caption "Service call"
constexpr int kTextSelectService = 644;        // "Select a service"
constexpr int kTextServiceNumber = 645;        // "Service number"
constexpr int kTextTargetNumber = 646;         // "Target number"
constexpr int kTextActivate = 647;             // the radio "Active"
constexpr int kTextDeactivate = 648;           // the radio "Deactive"
constexpr int kTextServiceNumberEmpty = 649;   // "Service number can not be empty"
constexpr int kTextTargetNumberEmpty = 650;    // "Target number cannot be empty"
constexpr int kTextForwardImmediate = 651;     // "Call Forwarding Immediate"
constexpr int kTextForwardBusy = 652;          // "Call Forwarding When Busy"
constexpr int kTextForwardNoAnswer = 653;      // "Call Forwarding No Answer"
constexpr int kTextForwardDeactivateAll = 654; // "Deactivate All"

// Files in the user data folder.
constexpr const char *kCallRecordFileName = "callrecord.txt";
constexpr const char *kCallTimeFileName = "totalcalltime.txt";
// Longest line read from the call-record file.
constexpr size_t kMaxRecordLine = 511;
// A line not in the program's own form is dropped above this duration.
constexpr uint32_t kMaxForeignDuration = 3000;

// "Config.ini", section "Setting".
constexpr const char *kSettingSection = "Setting";
constexpr const char *kKeyRedialNumber = "RecentOrgCall";
constexpr const char *kKeyRedialName = "RecentOrgName";
constexpr const char *kKeyLastNumber = "LastcallNum";
constexpr const char *kKeyLastName = "LastcallName";
constexpr const char *kKeyLastBegin = "LastcallBegin";
constexpr const char *kKeyLastPeriod = "LastcallPeriod";
constexpr const char *kKeyLastType = "LastcallType";

// The call-record panel posts kMsgCallTimeChanged to itself when a total changed.

// The service code of the voice button.
constexpr const char *kVoiceServiceCode = "*228";

} // namespace carddash::voice
