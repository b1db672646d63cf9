// Short messages: new-message indications ("+CNMI"), storage selection
// ("+CPMS"), reading ("+CMGR"), deleting ("+CMGD"), the text encoding of the
// next message ("+ZMSGL") and sending ("+CMGS", whose text follows its line
// without a prompt), with the status report ("+CDS") some time after a send.
// Also the arrival of messages from the network ("+CMTI", "+ZMGF", "+CMT").
#include "CardEvents.h"
#include "SmsLogic.h"

namespace cardsim {
namespace {

// Several storage and sending rules differ on family-1 cards.
bool Family1(const CardState &card)
{
    return ModelFamily(card) == 1;
}

// The header fields after the number that "+CMGR" and "+CMT" share:
// ,"<time>",<type>,<encoding>,<priority>[,<length>]
std::string MessageFields(const SmsState &sms, const SmsMessage &message)
{
    // The number's type comes from NumberType, then encoding 4 for UCS-2 and 0 otherwise, then
    // priority. With lengthInHeader the stored text's byte count is added, so a 5-byte text adds
    // ",5"; UCS-2 text counts two bytes per character.
    std::string fields = ",\"" + message.time + "\"," + std::to_string(NumberType(message.number)) + "," +
                         (message.encoding == SmsEncoding::Ucs2 ? "4" : "0") + "," + std::to_string(message.priority);
    if (sms.lengthInHeader) fields += "," + std::to_string(message.text.size());
    return fields;
}

// "AT+CNMI=2,1,1,1,0": indications are always sent; the setting is kept for the status.
CommandResult Indications(CommandContext &context, const AtCommand &command)
{
    // The read form reports the kept setting, or all zeros when none was set.
    if (command.form == AtForm::Read) {
        const std::string &setting = context.card.sms.indication;
        context.lines.Add("+CNMI: " + (setting.empty() ? std::string("0,0,0,0,0") : setting));
        return Ok();
    }
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = SplitArgs(command.args);
    // Takes one to five fields, each a decimal no greater than 3. They are kept as typed, joined
    // by commas, so "2,1" is stored as "2,1" without padding to five.
    if (fields.empty() || fields.size() > 5) return Error();
    std::string setting;
    for (const std::string &field : fields) {
        int value = 0;
        if (!ParseDecimal(field, value) || value > 3) return Error();
        setting += (setting.empty() ? "" : ",") + field;
    }
    context.card.sms.indication = setting;
    return Ok();
}

// The first pair is the selected storage, the second always "MO" (the
// stored and sent messages, inside "MT" on family-1 cards).
CommandResult SelectStorage(CommandContext &context, const AtCommand &command)
{
    // Only the set form is taken; up to three fields are accepted, but only the first is used.
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = SplitArgs(command.args);
    if (fields.empty() || fields.size() > 3) return Error();
    const std::string name = Unquote(fields[0]);
    const bool family1 = Family1(context.card);
    // Family-1 cards refuse "MO" as a selection, since their sent messages are counted inside
    // "MT".
    if (!IsSmsStorageName(name) || (family1 && name == "MO")) return CmsError(kCmsUnknownStorage);
    // The selection belongs to the session, so each port keeps its own.
    context.session.smsStorage = name;
    // With 2 of 30 used in the selected storage and 1 of 30 in "MO", the answer is "+CPMS:
    // 2,30,1,30".
    StorageUse first = Use(context.card.sms, name, family1);
    StorageUse second = Use(context.card.sms, "MO", family1);
    context.lines.Add("+CPMS: " + std::to_string(first.used) + "," + std::to_string(first.total) + "," +
                      std::to_string(second.used) + "," + std::to_string(second.total));
    return Ok();
}

// Finds the message an index of the selected storage names. Null with the
// result to answer when there is none.
SmsMessage *MessageAt(CommandContext &context, const AtCommand &command, int &index, CommandResult &result)
{
    // result stays Ok when the index is in range but holds nothing, so Read and Delete then answer
    // plain OK.
    result = Ok();
    if (command.form != AtForm::Set || !ParseDecimal(command.args, index)) {
        result = Error();
        return nullptr;
    }
    const std::string &name = context.session.smsStorage;
    const bool family1 = Family1(context.card);
    // Only the upper bound is checked against the storage's limit.
    if (index >= IndexLimit(context.card.sms, name, family1)) {
        result = CmsError(kCmsInvalidIndex);
        return nullptr;
    }
    // The messages are looked up in the storage that HoldingStorage picks for this name and card
    // family.
    auto &messages = HoldingStorage(context.card.sms, name, family1).messages;
    auto it = messages.find(index);
    return it == messages.end() ? nullptr : &it->second;
}

// The header, then the text bytes exactly as stored (UCS-2 as raw
// big-endian bytes, line breaks and control bytes included) on a line of
// their own without the leading line break.
CommandResult Read(CommandContext &context, const AtCommand &command)
{
    int index = 0;
    CommandResult result;
    SmsMessage *message = MessageAt(context, command, index, result);
    if (!message) return result;
    context.lines.Add("+CMGR: \"" + std::string(SmsStatusText(message->status)) + "\",\"" + message->number + "\"," +
                      MessageFields(context.card.sms, *message));
    // AddRaw writes the text without framing, ended by CR LF.
    context.lines.AddRaw(message->text + "\r\n");
    // Reading marks a received unread message as read; other statuses stay as they are.
    if (message->status == SmsStatus::RecUnread) message->status = SmsStatus::RecRead;
    return Ok();
}

// Erases only an existing message. An empty slot in range still answers OK, and an index out of
// range answers a CMS error.
CommandResult Delete(CommandContext &context, const AtCommand &command)
{
    int index = 0;
    CommandResult result;
    if (MessageAt(context, command, index, result))
        HoldingStorage(context.card.sms, context.session.smsStorage, Family1(context.card)).messages.erase(index);
    return result;
}

CommandResult Encoding(CommandContext &context, const AtCommand &command)
{
    // Each send encoding has one two-field setting; the read form prints the one matching the
    // session's encoding.
    static const std::pair<const char *, SmsSendEncoding> kSettings[] = {
        {"0,4", SmsSendEncoding::Ucs2}, {"1,2", SmsSendEncoding::Ascii}, {"7,0", SmsSendEncoding::Octet}};
    if (command.form == AtForm::Read) {
        for (const auto &[text, encoding] : kSettings)
            if (encoding == context.session.smsEncoding) context.lines.Add(std::string("+ZMSGL: ") + text);
        return Ok();
    }
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = SplitArgs(command.args);
    // Needs exactly two fields, compared as text, so for example "00,4" is refused.
    std::string setting = fields.size() == 2 ? fields[0] + "," + fields[1] : std::string();
    for (const auto &[text, encoding] : kSettings)
        if (setting == text) {
            context.session.smsEncoding = encoding;
            return Ok();
        }
    return Error();
}

// Length and validity of -1 mean they were not given.
struct SendHeader {
    std::string number;
    int length = -1;
    int priority = 0;
    int validity = -1;
};

// AT+CMGS="<number>",<length>,<priority>,<validity>; the length may be
// empty (family-1 cards are sent none), priority and validity may be left out.
bool ParseSendHeader(const AtCommand &command, SendHeader &header)
{
    std::vector<std::string> fields = SplitArgs(command.args);
    if (fields.empty() || fields.size() > 4 || !IsQuoted(fields[0])) return false;
    header.number = Unquote(fields[0]);
    // Pads to four fields so absent ones read as empty. For example, "123",5 leaves priority 0 and
    // validity -1.
    fields.resize(4);
    return (fields[1].empty() || ParseDecimal(fields[1], header.length)) &&
           (fields[2].empty() || ParseDecimal(fields[2], header.priority)) &&
           (fields[3].empty() || ParseSigned(fields[3], header.validity));
}

// Tells the session how to collect the text after the +CMGS line: the length when the header gives
// one, and the end marker for the session's encoding. A header that does not parse still gets a
// payload; Send refuses it afterwards.
bool SendPayload(const AtCommand &command, const SessionSettings &session, PayloadFormat &format)
{
    if (command.form != AtForm::Set) return false;
    SendHeader header;
    if (ParseSendHeader(command, header)) format.length = header.length;
    format.end = session.smsEncoding == SmsSendEncoding::Ucs2 ? PayloadEnd::Ucs2 : PayloadEnd::Sub;
    return true;
}

// The timer's action writes the report line that Send prepared.
void SendStatusReport(TimerContext &context)
{
    context.output.Line(context.timer.text);
}

CommandResult Send(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Test) return Ok();
    SendHeader header;
    if (!context.payload || !ParseSendHeader(command, header)) return Error();
    const std::string &text = *context.payload;
    // A given length must equal the text's byte count exactly; without one the check is skipped.
    if (header.length >= 0 && static_cast<size_t>(header.length) != text.size()) return CmsError(kCmsBadText);

    SmsState &sms = context.card.sms;
    const std::string time = CardTimeText(context.card, context.now);
    SmsMessage message;
    message.status = SmsStatus::StoSent;
    message.number = header.number;
    message.time = time;
    message.priority = header.priority;
    message.encoding = context.session.smsEncoding == SmsSendEncoding::Ucs2 ? SmsEncoding::Ucs2 : SmsEncoding::Octet;
    message.text = text;
    int index = -1;
    // The sent copy is stored in "MO" as sent. A full storage refuses the send before a reference
    // is used.
    if (!StoreSms(sms, "MO", Family1(context.card), std::move(message), index)) return CmsError(kCmsMemoryFull);

    const int reference = sms.nextReference;
    // References run from 1 to 255 and wrap: 7 gives 8, and 255 % 255 + 1 gives 1.
    sms.nextReference = sms.nextReference % 255 + 1;
    sms.sent.push_back(SentSms{header.number, text, context.session.smsEncoding, header.length, header.priority,
                               header.validity, reference, index});
    // The report is a timer due reportDelayMs after the command. It carries the reference, the
    // number and its type, the send time twice, and the configured status.
    if (sms.reportEnabled)
        context.output.After(static_cast<uint64_t>(sms.reportDelayMs), SendStatusReport, 0,
                             "+CDS: 6," + std::to_string(reference) + ",\"" + header.number + "\"," +
                                 std::to_string(NumberType(header.number)) + ",\"" + time + "\",\"" + time + "\"," +
                                 std::to_string(sms.reportStatus));
    return Ok();
}

} // namespace

// Stores a message from the network in the named storage. Only a received message is announced:
// with +CMTI at its index, and with +ZMGF when that storage is now full. A failure sets the error
// text and returns false.
bool InjectSms(CardState &card, const std::string &storage, SmsMessage message, std::time_t now, CardOutput &output,
               int &index, std::string &error)
{
    if (!IsSmsStorageName(storage)) {
        error = "unknown storage " + storage;
        return false;
    }
    // An empty time takes the card's current time.
    if (message.time.empty()) message.time = CardTimeText(card, now);
    // Computed before the message is moved into the storage.
    const bool received = IsReceived(message.status);
    const bool family1 = Family1(card);
    if (!StoreSms(card.sms, storage, family1, std::move(message), index)) {
        error = "storage full";
        return false;
    }
    if (!received) return true;
    output.Line("+CMTI: \"" + storage + "\"," + std::to_string(index));
    StorageUse use = Use(card.sms, storage, family1);
    if (use.used >= use.total) output.Line("+ZMGF: \"" + storage + "\"");
    return true;
}

// Delivers without storing anything: the +CMT header, then the text as a raw line.
void DeliverSms(const CardState &card, SmsMessage message, std::time_t now, CardOutput &output)
{
    if (message.time.empty()) message.time = CardTimeText(card, now);
    output.Line("+CMT: \"" + message.number + "\"," + MessageFields(card.sms, message));
    output.Raw(message.text + "\r\n");
}

// +CMGS also gets SendPayload, so the text that follows its line is collected before Send runs.
void AddSmsCommands(CommandTable &table)
{
    table.Add("+CNMI", Indications);
    table.Add("+CPMS", SelectStorage);
    table.Add("+CMGR", Read);
    table.Add("+CMGD", Delete);
    table.Add("+ZMSGL", Encoding);
    table.Add("+CMGS", Send, SendPayload);
}

} // namespace cardsim
