// Control commands of the message storages: messages arriving from the
// network, capacities, listing and clearing, the status reports, and what
// the card was asked to send.
#include "ControlArgs.h"
#include "ControlProtocol.h"
#include "SmsLogic.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

// Handles the "sms" control command. Sms reads the second word and passes the word list to a
// helper, which checks the word count, parses numbers with ParseControlInt and calls one SimCard
// method, answering "OK ..." or a ControlFail text. Inject and Deliver both build their SmsMessage
// from options and text through ParseMessage. List, Show and Status read a CardState snapshot from
// card.State(), and Status counts each storage through Use. kUsage is the reply for an unknown
// subcommand and for inject or deliver with too few words.
const char *const kUsage =
    "usage: sms inject <MT|MO|VM> <number> [options] [text], sms deliver <number> [options] [text], "
    "sms capacity <storage> <n>, sms clear <storage|all>, sms list <storage>, sms show <storage> <index>, "
    "sms report <status|none> [delay-ms], sms length <on|off>, sms sent, sms last-sent, sms status";

// Reads "time=", "priority=", "enc=auto|8bit|ucs2" and "status=" from the
// words from first on, then the text (C escapes decoded) after them.
std::string ParseMessage(const ControlArgs &a, size_t first, SmsMessage &message)
{
    // "auto" lets FromUtf8 pick the encoding from the decoded text; the other two values force it.
    std::string encoding = "auto";
    size_t next = first;
    for (; next < a.words.size(); ++next) {
        const std::string &word = a.words[next];
        size_t equals = word.find('=');
        // A word without '=' gets an empty key, which matches no option and so ends the options.
        // An unknown key such as "foo=1" also ends them, and that word starts the text.
        std::string key = word.substr(0, equals == std::string::npos ? 0 : equals);
        std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        if (key == "time") {
            message.time = value;
        } else if (key == "priority") {
            if (!ParseControlInt(value, message.priority)) return "bad priority";
        } else if (key == "enc") {
            if (value != "auto" && value != "8bit" && value != "ucs2") return "enc is auto, 8bit or ucs2";
            encoding = value;
        } else if (key == "status") {
            if (!ParseSmsStatusName(value, message.status)) return "status is unread, read, unsent or sent";
        } else {
            break;
        }
    }
    std::string text;
    // With no words left the text is empty. Example: the words "time=10:00 hello there" set the
    // time and leave "hello there" as the text.
    if (!DecodeEscapes(next < a.words.size() ? a.After(next) : std::string(), text)) return "bad escape";
    // FromUtf8 builds a fresh message holding only number, encoding and text, so the parsed
    // status, time and priority are saved here and put back afterwards.
    SmsStatus status = message.status;
    std::string time = message.time;
    int priority = message.priority;
    if (encoding == "auto") {
        message = SmsMessage::FromUtf8(message.number, text);
    } else {
        message.encoding = encoding == "ucs2" ? SmsEncoding::Ucs2 : SmsEncoding::Octet;
        // "8bit" keeps the UTF-8 bytes unchanged; "ucs2" stores two bytes per UTF-16 unit.
        message.text = encoding == "ucs2" ? Utf8ToUcs2(text) : text;
    }
    message.status = status;
    message.time = time;
    message.priority = priority;
    // An empty string means success; any other value is the error text for ControlFail.
    return std::string();
}

// The words are "sms inject <storage> <number> ...", so options start at word 4. Options are
// parsed before the storage name is checked, so a bad option is reported first. On success the
// reply carries the index InjectSms wrote.
std::string Inject(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() < 4) return ControlFail(kUsage);
    SmsMessage message;
    message.number = a.words[3];
    std::string error = ParseMessage(a, 4, message);
    if (!error.empty()) return ControlFail(error);
    const std::string &storage = a.words[2];
    if (!IsSmsStorageName(storage)) return ControlFail("unknown storage " + storage);
    int index = -1;
    if (!card.InjectSms(storage, std::move(message), &index)) return ControlFail("storage full or bad text");
    return "OK " + std::to_string(index);
}

// The words are "sms deliver <number> ...", so options start at word 3, and no storage is named.
std::string Deliver(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() < 3) return ControlFail(kUsage);
    SmsMessage message;
    message.number = a.words[2];
    std::string error = ParseMessage(a, 3, message);
    if (!error.empty()) return ControlFail(error);
    return card.DeliverSms(std::move(message)) ? kControlOk : ControlFail("card removed or bad number");
}

// Returns a pointer into state, so the snapshot must outlive it; a name absent from
// state.sms.storages gives nullptr. The lookup goes straight to the map, not through
// HoldingStorage.
const SmsStorage *Storage(const CardState &state, const std::string &name)
{
    auto it = state.sms.storages.find(name);
    return it == state.sms.storages.end() ? nullptr : &it->second;
}

// OK <count> <index>:<status>:<number>...
std::string List(SimCard &card, const ControlArgs &a)
{
    CardState state = card.State();
    // Any word count other than three, or a storage name missing from the snapshot, ends in the
    // usage reply.
    const SmsStorage *storage = a.words.size() == 3 ? Storage(state, a.words[2]) : nullptr;
    if (!storage) return ControlFail("usage: sms list <MT|MO|VM>");
    // Example reply for two messages: "OK 2 0:unread:+123 4:sent:555".
    std::string out = "OK " + std::to_string(storage->messages.size());
    for (const auto &[index, message] : storage->messages)
        out += " " + std::to_string(index) + ":" + SmsStatusName(message.status) + ":" + message.number;
    return out;
}

std::string Show(SimCard &card, const ControlArgs &a)
{
    CardState state = card.State();
    const SmsStorage *storage = a.words.size() == 4 ? Storage(state, a.words[2]) : nullptr;
    int index = 0;
    // When the word count is not four, storage stays null and the || stops before words[3] is
    // read.
    if (!storage || !ParseControlInt(a.words[3], index)) return ControlFail("usage: sms show <MT|MO|VM> <index>");
    auto it = storage->messages.find(index);
    if (it == storage->messages.end()) return ControlFail("no message at " + a.words[3]);
    const SmsMessage &m = it->second;
    // Any encoding other than Ucs2 is shown as "8bit"; the text is converted to UTF-8 and then
    // escaped.
    return "OK status=" + std::string(SmsStatusName(m.status)) + " number=" + m.number + " time=" + m.time +
           " priority=" + std::to_string(m.priority) + " enc=" + (m.encoding == SmsEncoding::Ucs2 ? "ucs2" : "8bit") +
           " text=" + EscapeText(m.TextUtf8());
}

std::string Report(SimCard &card, const ControlArgs &a)
{
    // "none" leaves status at kNoStatusReport, and an omitted delay keeps the card's current
    // delay, so "sms report 0" changes only the status.
    int status = SimCard::kNoStatusReport, delay = card.State().sms.reportDelayMs;
    if (a.words.size() < 3 || a.words.size() > 4 || (a.words[2] != "none" && !ParseControlInt(a.words[2], status)) ||
        (a.words.size() == 4 && !ParseControlInt(a.words[3], delay)))
        return ControlFail("usage: sms report <status|none> [delay-ms]");
    // Range checks belong to SetSmsStatusReport; when it returns false the reply is "out of
    // range".
    return card.SetSmsStatusReport(status, delay) ? kControlOk : ControlFail("out of range");
}

std::string LastSent(SimCard &card)
{
    // The list is copied, and only its last element is reported.
    std::vector<SentSms> sent = card.SentMessages();
    if (sent.empty()) return ControlFail("nothing sent");
    const SentSms &s = sent.back();
    return "OK number=" + s.number + " enc=" + SmsSendEncodingName(s.encoding) + " length=" + std::to_string(s.length) +
           " priority=" + std::to_string(s.priority) + " validity=" + std::to_string(s.validity) +
           " index=" + std::to_string(s.index) + " text=" + EscapeText(s.TextUtf8());
}

std::string Status(SimCard &card)
{
    CardState state = card.State();
    const bool family1 = ModelFamily(state) == 1;
    const SmsState &sms = state.sms;
    // Example: with no indication and reports off, the reply starts "OK cnmi=none report=none
    // delay=...".
    std::string out = "OK cnmi=" + (sms.indication.empty() ? std::string("none") : sms.indication) +
                      " report=" + (sms.reportEnabled ? std::to_string(sms.reportStatus) : std::string("none")) +
                      " delay=" + std::to_string(sms.reportDelayMs);
    // Each storage's used/total comes from Use. On family-1 cards, Use splits the shared "MT"
    // space between received messages ("MT") and stored or sent ones ("MO").
    for (const char *name : {"MT", "MO", "VM"}) {
        StorageUse use = Use(sms, name, family1);
        out += std::string(" ") + name + "=" + std::to_string(use.used) + "/" + std::to_string(use.total);
    }
    return out;
}

std::string Sms(SimCard &card, const ControlArgs &a)
{
    // A bare "sms" leaves what empty, which matches nothing and gets kUsage.
    const std::string what = a.words.size() > 1 ? a.words[1] : std::string();
    int value = 0;
    if (what == "inject") return Inject(card, a);
    if (what == "deliver") return Deliver(card, a);
    if (what == "list") return List(card, a);
    if (what == "show") return Show(card, a);
    if (what == "report") return Report(card, a);
    if (what == "capacity") {
        // Needs exactly four words. The capacity range and the check against messages already
        // stored are left to SetSmsCapacity.
        if (a.words.size() != 4 || !ParseControlInt(a.words[3], value))
            return ControlFail("usage: sms capacity <MT|MO|VM> <n>");
        return card.SetSmsCapacity(a.words[2], value)
                   ? kControlOk
                   : ControlFail("unknown storage, capacity not 1-1000, or a message beyond it");
    }
    if (what == "clear") {
        if (a.words.size() != 3) return ControlFail("usage: sms clear <MT|MO|VM|all>");
        return card.ClearSms(a.words[2]) ? kControlOk : ControlFail("unknown storage " + a.words[2]);
    }
    if (what == "length") {
        if (a.words.size() != 3 || (a.words[2] != "on" && a.words[2] != "off"))
            return ControlFail("usage: sms length <on|off>");
        card.SetSmsLengthInHeader(a.words[2] == "on");
        return kControlOk;
    }
    // These three subcommands take no further words; extra words fall through to kUsage.
    if (what == "sent" && a.words.size() == 2) return "OK " + std::to_string(card.SentMessages().size());
    if (what == "last-sent" && a.words.size() == 2) return LastSent(card);
    if (what == "status" && a.words.size() == 2) return Status(card);
    return ControlFail(kUsage);
}

} // namespace

void AddSmsControl(ControlTable &table)
{
    // The whole subcommand dispatch sits behind this single "sms" entry.
    table["sms"] = Sms;
}

} // namespace cardsim
