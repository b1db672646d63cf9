// Data calls on the modem port: "ATD<number>" (without ';') answered after
// the network's delay by CONNECT or a failure result, "ATO" back to the data
// phase after an escape, "ATH" ending the call (VoiceCommands.cpp hands it
// over), "AT+CEER" reporting why the last call failed or ended, and
// "AT+ZPPPAUTH" with which the computer hands the card the user name and
// password of the connection.
#include "CardEvents.h"
#include "platform/AsciiCase.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace cardsim {
namespace {

// Each row ties one DialAnswer to its control name, its result line on the modem port and its
// "+CEER" cause.
struct AnswerInfo {
    DialAnswer answer;
    const char *name;
    const char *result; // the result line on the modem port
    const char *cause;  // the "+CEER" report
};

// Auth-failure shares the "NO CARRIER" line with no-carrier and differs only in its cause. The
// Connect cause is also what a normal hang-up records.
constexpr std::array<AnswerInfo, 6> kAnswers = {{
    {DialAnswer::Connect, "connect", "CONNECT", "Normal call clearing"},
    {DialAnswer::Busy, "busy", "BUSY", "User busy"},
    {DialAnswer::NoDialtone, "no-dialtone", "NO DIALTONE", "No service"},
    {DialAnswer::NoCarrier, "no-carrier", "NO CARRIER", "No carrier"},
    {DialAnswer::NoAnswer, "no-answer", "NO ANSWER", "No answer"},
    {DialAnswer::AuthFailure, "auth-failure", "NO CARRIER", "PPP authentication failure"},
}};

// Searches the table in order; an answer missing from the table falls back to the Connect row.
const AnswerInfo &InfoOf(DialAnswer answer)
{
    for (const AnswerInfo &info : kAnswers)
        if (info.answer == answer) return info;
    return kAnswers[0];
}

std::string Result(const std::string &line)
{
    // Frames a result line with CR LF before and after, the way the card sends results on the
    // modem port.
    return "\r\n" + line + "\r\n";
}

std::string ConnectLine(const CardState &card)
{
    // Reports the current port speed; a baud of 115200 gives "CONNECT 115200".
    return "CONNECT " + std::to_string(card.baud);
}

// The network answers the dial.
void AnswerDataCall(TimerContext &context)
{
    DataCall &call = context.card.dataCall;
    // Timers of earlier dials still fire. After a hang-up and a new dial, callId no longer equals
    // the old token, so that old answer is ignored.
    if (call.state != DataCallState::Dialling || call.callId != context.timer.token) return;
    DialAnswer answer = call.answer;
    // Only a Connect answer is checked. With given "u"/"p" against "u"/"q" it becomes AuthFailure,
    // which sends NO CARRIER with the PPP cause; busy and the other failures are kept as they are.
    if (answer == DialAnswer::Connect && call.checkCredentials &&
        (call.givenUser != call.user || call.givenPassword != call.password))
        answer = DialAnswer::AuthFailure;
    const AnswerInfo &info = InfoOf(answer);
    if (answer == DialAnswer::Connect) {
        // A successful connect leaves failure as it was, so "+CEER" still reports the previous
        // cause.
        call.state = DataCallState::Online;
        call.connectedAtMs = context.nowMs;
        context.output.modem += Result(ConnectLine(context.card));
        return;
    }
    call.state = DataCallState::Idle;
    call.failure = info.cause;
    context.output.modem += Result(info.result);
}

// A quoted field with \HH escapes (the V.250 way of writing special characters).
bool DecodeQuoted(const std::string &field, std::string &text)
{
    // Accepts only a quoted field in which each backslash is followed by two hex digits; "ab\41"
    // decodes to "abA". On false, text can hold a partial decoding.
    if (!IsQuoted(field)) return false;
    const std::string inner = Unquote(field);
    text.clear();
    for (size_t i = 0; i < inner.size(); ++i) {
        if (inner[i] != '\\') {
            text += inner[i];
            continue;
        }
        // When the backslash is one of the last two characters, the check fails before inner[i +
        // 2] is read.
        if (i + 2 >= inner.size() || !std::isxdigit(static_cast<unsigned char>(inner[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(inner[i + 2])))
            return false;
        text += static_cast<char>(std::stoi(inner.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

CommandResult Credentials(CommandContext &context, const AtCommand &command)
{
    DataCall &call = context.card.dataCall;
    switch (command.form) {
    case AtForm::Set: {
        std::vector<std::string> fields = SplitArgs(command.args);
        std::string user, password;
        // Both fields are decoded before either one is stored, so a bad password leaves the
        // previous pair in place.
        if (fields.size() != 2 || !DecodeQuoted(fields[0], user) || !DecodeQuoted(fields[1], password))
            return Error();
        call.givenUser = user;
        call.givenPassword = password;
        return Ok();
    }
    case AtForm::Read:
        // The read form shows the user only; the password is never echoed.
        context.lines.Add("+ZPPPAUTH: \"" + call.givenUser + "\"");
        return Ok();
    case AtForm::Test:
        return Ok();
    case AtForm::Action:
        break;
    }
    return Error();
}

CommandResult FailureReport(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Action) return Error();
    // Reports whatever cause was last recorded by a failed answer, a hang-up, a drop or an abort.
    context.lines.Add("+CEER: " + context.card.dataCall.failure);
    return Ok();
}

// "ATO": back to the data phase of the call an escape left.
CommandResult Online(CommandContext &context, const AtCommand &command)
{
    DataCall &call = context.card.dataCall;
    // Allowed only on the data port, with no argument or "0", and only after an escape has put the
    // call in Command state.
    if (!context.dataPort || (command.args != "" && command.args != "0") || call.state != DataCallState::Command)
        return Error();
    call.state = DataCallState::Online;
    context.lines.Add(ConnectLine(context.card));
    // The CONNECT line is the whole answer, so no OK follows it.
    return InfoOnly();
}

} // namespace

const char *DialAnswerName(DialAnswer answer)
{
    return InfoOf(answer).name;
}

// Matches the exact, case-sensitive name; on false, answer is left untouched.
bool ParseDialAnswer(const std::string &name, DialAnswer &answer)
{
    for (const AnswerInfo &info : kAnswers)
        if (name == info.name) {
            answer = info.answer;
            return true;
        }
    return false;
}

const char *DataCallStateName(DataCallState state)
{
    switch (state) {
    case DataCallState::Idle:
        return "idle";
    case DataCallState::Dialling:
        return "dialling";
    case DataCallState::Online:
        return "online";
    case DataCallState::Command:
        return "command";
    }
    // Reached only for a value outside the four states.
    return "?";
}

CommandResult DataDial(CommandContext &context, const AtCommand &command)
{
    if (!context.dataPort) return Error();
    std::string number = command.args;
    // Spaces are removed before the character check, so "ATD #777" is accepted.
    number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
    if (number.empty() || number.find_first_not_of("0123456789*#+,TPWtpw!@") != std::string::npos) return Error();
    DataCall &call = context.card.dataCall;
    if (call.state != DataCallState::Idle) return Error();
    // Tone and pulse ("ATDT#777") choose how to dial, not what: the record
    // keeps the number.
    number.erase(std::remove_if(number.begin(), number.end(),
                                [](char c) { return c == 'T' || c == 't' || c == 'P' || c == 'p'; }),
                 number.end());
    // A number made only of dial-mode letters, such as "T", passes the character check but ends up
    // empty here.
    if (number.empty()) return Error();
    // The new id becomes the timer token, which marks the timers of earlier dials as stale.
    ++call.callId;
    call.state = DataCallState::Dialling;
    call.number = number;
    // Every dialled number is kept; the length of this list is the "calls" count in dial status.
    call.dialled.push_back(number);
    call.bytesSent = 0;
    call.bytesReceived = 0;
    call.connectedAtMs = 0;
    context.output.After(static_cast<uint64_t>(call.answerDelayMs), AnswerDataCall, call.callId);
    // The result follows when the network answers.
    return InfoOnly();
}

bool HangUpDataCall(CommandContext &context)
{
    DataCall &call = context.card.dataCall;
    // Sends nothing itself. Setting Idle is enough to cancel a pending answer, because
    // AnswerDataCall needs the Dialling state.
    if (!context.dataPort || call.state == DataCallState::Idle) return false;
    call.state = DataCallState::Idle;
    call.failure = InfoOf(DialAnswer::Connect).cause;
    return true;
}

bool DropDataCall(CardState &card, CardOutput &output)
{
    DataCall &call = card.dataCall;
    // A call still dialling is not dropped here; AbortDataDial handles that case and does not
    // count it in drops.
    if (call.state != DataCallState::Online && call.state != DataCallState::Command) return false;
    call.state = DataCallState::Idle;
    call.failure = "Link lost";
    ++call.drops;
    output.modem += Result("NO CARRIER");
    return true;
}

void AbortDataDial(CardState &card, CardOutput &output)
{
    DataCall &call = card.dataCall;
    if (call.state != DataCallState::Dialling) return;
    call.state = DataCallState::Idle;
    call.failure = "Call aborted";
    output.modem += Result("NO CARRIER");
}

// Hides the password for recording: `AT+ZPPPAUTH="me","pw"` becomes `AT+ZPPPAUTH="me",<hidden>`.
// The search is made on an uppercased copy, and the positions it finds are used on the original
// line.
std::string RecordedLine(const std::string &line)
{
    const std::string upper = platform::UpperAscii(line);
    const size_t at = upper.find("+ZPPPAUTH=");
    if (at == std::string::npos) return line;
    const size_t open = line.find('"', at);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    // With no closing quote, only the command up to its '=' is kept (10 is the length of
    // "+ZPPPAUTH=").
    if (close == std::string::npos) return line.substr(0, at + 10) + "<hidden>";
    return line.substr(0, close + 1) + ",<hidden>";
}

void AddDialupCommands(CommandTable &table)
{
    // ATD and ATH are not registered here.
    table.Add("O", Online);
    table.Add("+ZPPPAUTH", Credentials);
    table.Add("+CEER", FailureReport);
}

} // namespace cardsim
