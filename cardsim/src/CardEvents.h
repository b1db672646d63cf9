// What happens on the card when the outside world acts on it (a message
// arrives, someone calls, the far end answers or hangs up): the state
// changes and the unsolicited lines and timers they cause. SimCard's typed
// calls run these under the card's lock; the command families implement them.
#pragma once

#include "CommandTable.h"

#include <string>

namespace cardsim {

// SmsCommands.cpp: files a message in a storage and announces a received one
// with "+CMTI" (and "+ZMGF" once the storage is full). False with a reason
// when the storage is unknown or full.
bool InjectSms(CardState &card, const std::string &storage, SmsMessage message, std::time_t now, CardOutput &output,
               int &index, std::string &error);
// A message delivered directly: the "+CMT" header and its text line.
void DeliverSms(const CardState &card, SmsMessage message, std::time_t now, CardOutput &output);

// VoiceCommands.cpp. A call from number ("" when withheld): rings while
// idle, is announced by "+CCWA" during an active call.
bool IncomingCall(CardState &card, const std::string &number, CardOutput &output, std::string &error);
// The caller gives up: a ringing call ends with "+ZCEND: 0", a waiting one disappears.
bool CancelIncomingCall(CardState &card, CardOutput &output, std::string &error);
// The far end answers the dialled call now.
bool RemoteAnswer(CardState &card, uint64_t nowMs, CardOutput &output, std::string &error);
// The far end hangs up: "+ZCEND: <seconds connected>".
bool RemoteHangup(CardState &card, uint64_t nowMs, CardOutput &output, std::string &error);
// "+ZFLSH" from the network.
void NetworkFlash(CardOutput &output);
// A scenario of the control command "call scenario": "incoming" and
// "withheld" ring now (a caller in scenario.waitingNumber); "waiting" during
// a connected call sends its second caller from now on; the others (and
// "waiting" otherwise) are armed for the next dialled call. False with a
// reason when the incoming call cannot come.
bool StartScenario(CardState &card, const CallScenario &scenario, CardOutput &output, std::string &error);

// DialupCommands.cpp. "ATD<number>" without ';' on the modem port: a data
// call, answered later by its result (other ports answer ERROR).
CommandResult DataDial(CommandContext &context, const AtCommand &command);
// "ATH" on the modem port while a data call is up ends it; false when
// there is none (the voice side then handles the command).
bool HangUpDataCall(CommandContext &context);
// The network drops the data link: "NO CARRIER" on the modem port.
bool DropDataCall(CardState &card, CardOutput &output);
// A dial is aborted by a character from the computer: "NO CARRIER".
void AbortDataDial(CardState &card, CardOutput &output);
// A command line as the card keeps it in its record: the password of
// "AT+ZPPPAUTH" is left out.
std::string RecordedLine(const std::string &line);

} // namespace cardsim
