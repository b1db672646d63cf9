// The R-UIM: whether the card has a slot ("+ZDPB=?"), the PIN state
// ("+CPIN?"), entering the PIN or unblocking it with the PUK ("+CPIN="),
// the attempts left ("+CPINC?"), the PIN request and the call-barring
// facilities ("+CLCK") and changing the PIN or the barring password ("+CPWD").
#include "CommandTable.h"
#include "RuimAccess.h"
#include "platform/AsciiCase.h"

#include <cctype>

namespace cardsim {
namespace {

// The phonebook range tells the engine whether an R-UIM is supported: the
// R-UIM storages make it 0-6, a card without a slot only has 0-4.
CommandResult PhonebookRange(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Test) return Error();
    context.lines.Add(context.card.ruim == RuimState::Unsupported ? "+ZDPB: (0-4)" : "+ZDPB: (0-6)");
    return Ok();
}

const char *PinStatus(RuimState state)
{
    switch (state) {
    case RuimState::Ready:
        return "READY";
    case RuimState::Locked:
        return "SIM PIN";
    case RuimState::Blocked:
        return "SIM PUK";
    case RuimState::Unsupported:
    case RuimState::Absent:
    case RuimState::Unusable:
        break;
    }
    return ""; // no R-UIM: the status stays empty
}

bool HasRuim(RuimState state)
{
    return state != RuimState::Unsupported && state != RuimState::Absent;
}

// The texts of a set command without their quotes, upper case where asked.
std::vector<std::string> Fields(const AtCommand &command)
{
    std::vector<std::string> fields = SplitArgs(command.args);
    for (std::string &field : fields)
        field = Unquote(field);
    return fields;
}

// A wrong PIN uses up an attempt; the last one blocks the R-UIM.
CommandResult WrongPin(CardState &card)
{
    RuimSecurity &security = card.security;
    if (security.pinAttempts > 0) --security.pinAttempts;
    if (security.pinAttempts == 0) card.ruim = RuimState::Blocked;
    return CmeError(kCmeWrongPassword);
}

CommandResult WrongPuk(CardState &card)
{
    RuimSecurity &security = card.security;
    if (security.pukAttempts > 0) --security.pukAttempts;
    if (security.pukAttempts == 0) card.ruim = RuimState::Unusable;
    return CmeError(kCmeWrongPassword);
}

// "AT+CPIN=<pin>" unlocks a locked R-UIM (a second text is ignored then, as
// on other cards); "AT+CPIN=<puk>,<new pin>" unblocks a blocked one. A
// ready R-UIM asks for nothing: entering a code is not allowed.
CommandResult EnterPin(CommandContext &context, const std::vector<std::string> &fields)
{
    CardState &card = context.card;
    RuimSecurity &security = card.security;
    if (fields.empty() || fields.size() > 2) return Error();
    switch (card.ruim) {
    case RuimState::Unsupported:
    case RuimState::Absent:
        return CmeError(kCmeNoRuim);
    case RuimState::Unusable:
        return CmeError(kCmeRuimFailure);
    case RuimState::Ready:
        return CmeError(kCmeNotAllowed);
    case RuimState::Locked:
        if (fields[0] != security.pin) return WrongPin(card);
        security.pinAttempts = kPinAttempts;
        card.ruim = RuimState::Ready;
        return Ok();
    case RuimState::Blocked:
        if (fields.size() < 2) return CmeError(kCmePukRequired);
        if (fields[0] != security.puk) return WrongPuk(card);
        if (!IsValidPin(fields[1])) return CmeError(kCmeNotAllowed);
        security.pin = fields[1];
        security.pinAttempts = kPinAttempts;
        security.pukAttempts = kPukAttempts;
        card.ruim = RuimState::Ready;
        return Ok();
    }
    return Error();
}

CommandResult Pin(CommandContext &context, const AtCommand &command)
{
    switch (command.form) {
    case AtForm::Test:
        return Ok();
    case AtForm::Read:
        if (context.card.ruim == RuimState::Unusable) return CmeError(kCmeRuimFailure);
        context.lines.Add(std::string("+CPIN: ") + PinStatus(context.card.ruim));
        return Ok();
    case AtForm::Set:
        return EnterPin(context, Fields(command));
    case AtForm::Action:
        break;
    }
    return Error();
}

// +CPINC: <PIN>,<PIN2>,<PUK>,<PUK2>; PIN2 and PUK2 are never used up.
CommandResult PinCounts(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Read) return Error();
    const CardState &card = context.card;
    if (!HasRuim(card.ruim)) return CmeError(kCmeNoRuim);
    if (card.ruim == RuimState::Unusable) {
        context.lines.Add("+CPINC: 0,0,0,0");
        return Ok();
    }
    context.lines.Add("+CPINC: " + std::to_string(card.security.pinAttempts) + "," + std::to_string(kPinAttempts) +
                      "," + std::to_string(card.security.pukAttempts) + "," + std::to_string(kPukAttempts));
    return Ok();
}

// "SC": the PIN request, switched with the PIN on a ready R-UIM.
CommandResult PinRequest(CommandContext &context, int mode, const std::vector<std::string> &fields)
{
    CardState &card = context.card;
    CommandResult access = RuimAccess(card.ruim);
    if (access.result != FinalResult::Ok) return access;
    if (mode == 2) {
        context.lines.Add(std::string("+CLCK: ") + (card.security.pinRequest ? "1" : "0"));
        return Ok();
    }
    if (fields.size() < 3) return CmeError(kCmeNotAllowed);
    if (fields[2] != card.security.pin) return WrongPin(card);
    card.security.pinAttempts = kPinAttempts;
    card.security.pinRequest = mode == 1;
    return Ok();
}

// "AI" and "AO": call barring, switched with the facility password.
CommandResult Barring(CommandContext &context, bool &barred, int mode, const std::vector<std::string> &fields)
{
    if (mode == 2) {
        context.lines.Add(std::string("+CLCK: ") + (barred ? "1" : "0"));
        return Ok();
    }
    if (fields.size() < 3) return CmeError(kCmeNotAllowed);
    if (fields[2] != context.card.security.barringPassword) return CmeError(kCmeWrongPassword);
    barred = mode == 1;
    return Ok();
}

CommandResult FacilityLock(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) {
        context.lines.Add("+CLCK: (\"SC\",\"AI\",\"AO\")");
        return Ok();
    }
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = Fields(command);
    int mode = 0;
    if (fields.size() < 2 || fields.size() > 3 || !ParseDecimal(fields[1], mode) || mode > 2) return Error();
    const std::string facility = platform::UpperAscii(fields[0]);
    RuimSecurity &security = context.card.security;
    if (facility == "SC") return PinRequest(context, mode, fields);
    if (facility == "AI") return Barring(context, security.incomingBarred, mode, fields);
    if (facility == "AO") return Barring(context, security.outgoingBarred, mode, fields);
    return CmeError(kCmeNotAllowed);
}

// "SC" changes the PIN (a wrong old PIN uses up an attempt); "AI", "AO" and
// "AB" change the barring password they share.
CommandResult ChangePassword(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = Fields(command);
    if (fields.size() != 3) return Error();
    const std::string facility = platform::UpperAscii(fields[0]);
    CardState &card = context.card;
    RuimSecurity &security = card.security;
    if (facility == "SC") {
        CommandResult access = RuimAccess(card.ruim);
        if (access.result != FinalResult::Ok) return access;
        if (fields[1] != security.pin) return WrongPin(card);
        if (!IsValidPin(fields[2])) return CmeError(kCmeNotAllowed);
        security.pin = fields[2];
        security.pinAttempts = kPinAttempts;
        return Ok();
    }
    if (facility == "AI" || facility == "AO" || facility == "AB") {
        if (fields[1] != security.barringPassword) return CmeError(kCmeWrongPassword);
        if (!IsValidPin(fields[2])) return CmeError(kCmeNotAllowed);
        security.barringPassword = fields[2];
        return Ok();
    }
    return CmeError(kCmeNotAllowed);
}

} // namespace

CommandResult RuimAccess(RuimState state)
{
    switch (state) {
    case RuimState::Ready:
        return Ok();
    case RuimState::Unsupported:
    case RuimState::Absent:
        return CmeError(kCmeNoRuim);
    case RuimState::Locked:
        return CmeError(kCmePinRequired);
    case RuimState::Blocked:
        return CmeError(kCmePukRequired);
    case RuimState::Unusable:
        return CmeError(kCmeRuimFailure);
    }
    return Error();
}

void AddRuimCommands(CommandTable &table)
{
    table.Add("+ZDPB", PhonebookRange);
    table.Add("+CPIN", Pin);
    table.Add("+CPINC", PinCounts);
    table.Add("+CLCK", FacilityLock);
    table.Add("+CPWD", ChangePassword);
}

} // namespace cardsim
