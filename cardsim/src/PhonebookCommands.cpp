// The phonebook: switching access on and off ("+ZAIP"), selecting a storage
// ("+CPBS"), its index range and text limits ("+CPBU?"), reading ("+CPBR")
// and writing entries ("+CPBW", whose name may follow the line as payload:
// 8-bit bytes, or 0x80 and big-endian UTF-16, ended by 0x00 0x1A).
#include "CommandTable.h"
#include "RuimAccess.h"

namespace cardsim {
namespace {

// Phonebook commands need access switched on, and "SM" a usable R-UIM.
CommandResult CheckAccess(const CardState &card, const std::string &name)
{
    // When access is switched off, every storage is refused before the R-UIM is looked at; only
    // "SM" also needs a ready R-UIM, so "ME" and the call lists work without one.
    if (!card.phonebook.accessEnabled) return CmeError(kCmeNotAllowed);
    return name == "SM" ? RuimAccess(card.ruim) : Ok();
}

// Returns the selected storage, or null with result holding the error to send; callers return
// result only when the pointer is null.
PhonebookStorage *Selected(CommandContext &context, CommandResult &result)
{
    result = CheckAccess(context.card, context.session.phonebook);
    if (result.result != FinalResult::Ok) return nullptr;
    auto &storages = context.card.phonebook.storages;
    auto it = storages.find(context.session.phonebook);
    // A selected name that the card has no storage for is reported as not allowed.
    if (it == storages.end()) result = CmeError(kCmeNotAllowed);
    return it == storages.end() ? nullptr : &it->second;
}

// Inclusive range text: 1 and 250 give "1-250".
std::string Range(const PhonebookStorage &storage)
{
    return std::to_string(storage.first) + "-" + std::to_string(storage.last);
}

CommandResult SelectStorage(CommandContext &context, const AtCommand &command)
{
    auto &storages = context.card.phonebook.storages;
    if (command.form == AtForm::Read) {
        CommandResult result;
        PhonebookStorage *storage = Selected(context, result);
        if (!storage) return result;
        // Used and total slots: "SM" with 3 entries over 1-250 answers +CPBS: "SM",3,250.
        context.lines.Add("+CPBS: \"" + context.session.phonebook + "\"," + std::to_string(storage->entries.size()) +
                          "," + std::to_string(storage->last - storage->first + 1));
        return Ok();
    }
    if (command.form != AtForm::Set) return Error();
    const std::string name = Unquote(command.args);
    // Names are matched exactly against the storage keys, so "sm" is refused; the selection only
    // changes when the access check passes.
    if (!storages.count(name)) return CmeError(kCmeNotAllowed);
    CommandResult result = CheckAccess(context.card, name);
    if (result.result == FinalResult::Ok) context.session.phonebook = name;
    return result;
}

CommandResult Parameters(CommandContext &context, const AtCommand &command)
{
    if (command.form != AtForm::Read) return Error();
    CommandResult result;
    PhonebookStorage *storage = Selected(context, result);
    if (!storage) return result;
    context.lines.Add("+CPBU: " + Range(*storage) + "," + std::to_string(storage->numberMax) + "," +
                      std::to_string(storage->nameMax));
    return Ok();
}

// +CPBR: <index>,"<number>",<type>,"<name bytes as stored>"
CommandResult Read(CommandContext &context, const AtCommand &command)
{
    CommandResult result;
    PhonebookStorage *storage = Selected(context, result);
    if (!storage) return result;
    if (command.form == AtForm::Test) {
        context.lines.Add("+CPBR: (" + Range(*storage) + ")," + std::to_string(storage->numberMax) + "," +
                          std::to_string(storage->nameMax));
        return Ok();
    }
    if (command.form != AtForm::Set) return Error();
    std::vector<std::string> fields = SplitArgs(command.args);
    int first = 0, last = 0;
    // One or two indexes are accepted; a single index reads just that entry.
    if (fields.empty() || fields.size() > 2 || !ParseDecimal(fields[0], first) ||
        (fields.size() == 2 && !ParseDecimal(fields[1], last)))
        return Error();
    if (fields.size() == 1) last = first;
    // Both ends must lie in the range and be in order; empty slots between them are skipped, so
    // reading 1,5 with entries at 2 and 4 gives two lines.
    if (!storage->InRange(first) || !storage->InRange(last) || last < first) return CmeError(kCmeInvalidIndex);
    for (auto it = storage->entries.lower_bound(first); it != storage->entries.end() && it->first <= last; ++it) {
        const PhonebookEntry &entry = it->second;
        // 145 marks a number with a leading '+', 129 any other number.
        int type = !entry.number.empty() && entry.number[0] == '+' ? 145 : 129;
        // The name goes out as stored, so a UCS-2 name keeps its 0x80 marker byte inside the
        // quotes.
        context.lines.Add("+CPBR: " + std::to_string(it->first) + ",\"" + entry.number + "\"," + std::to_string(type) +
                          ",\"" + entry.name + "\"");
    }
    return Ok();
}

// AT+CPBW=<index>,"<number>",<type>,  followed by the name as payload.
bool WritePayload(const AtCommand &command, const SessionSettings &, PayloadFormat &format)
{
    // Arguments that end in a comma, trailing spaces aside, mean the name follows as payload:
    // 1,"123",129, takes one while 1,"123",129,"Bob" does not.
    size_t end = command.args.find_last_not_of(' ');
    if (command.form != AtForm::Set || end == std::string::npos || command.args[end] != ',') return false;
    format.end = PayloadEnd::PhonebookName;
    return true;
}

// Also the plain forms AT+CPBW=<index>,"<number>",<type>,"<name>" and
// AT+CPBW=<index> (delete); an empty index writes the first free one. An
// empty number with an empty name deletes the entry.
CommandResult Write(CommandContext &context, const AtCommand &command)
{
    // The test form answers a plain OK without checking access.
    if (command.form != AtForm::Set) return command.form == AtForm::Test ? Ok() : Error();
    CommandResult result;
    PhonebookStorage *storage = Selected(context, result);
    if (!storage) return result;
    std::vector<std::string> fields = SplitArgs(command.args);
    if (fields.empty() || fields.size() > 4) return Error();
    // Padded to four fields so that absent ones read as empty; for example AT+CPBW=5 has an empty
    // number and an empty name.
    fields.resize(4);
    int index = 0, type = 0;
    // With a payload the fourth field is the empty text after the final comma, so its quoting is
    // only checked when there is no payload.
    if ((!fields[0].empty() && !ParseDecimal(fields[0], index)) ||
        (!fields[2].empty() && !ParseDecimal(fields[2], type)) || (!fields[1].empty() && !IsQuoted(fields[1])) ||
        (!context.payload && !fields[3].empty() && !IsQuoted(fields[3])))
        return Error();
    // Writability is checked after the syntax, so a malformed command gets ERROR even on "EN".
    if (!storage->writable) return CmeError(kCmeNotAllowed);
    if (fields[0].empty()) {
        // The lowest free index wins: a range of 1-20 with 1, 2 and 4 used gives 3.
        index = storage->first;
        while (index <= storage->last && storage->entries.count(index))
            ++index;
        if (index > storage->last) return CmeError(kCmeMemoryFull);
    }
    if (!storage->InRange(index)) return CmeError(kCmeInvalidIndex);
    PhonebookEntry entry{Unquote(fields[1]), context.payload ? *context.payload : Unquote(fields[3])};
    // An empty number together with an empty name deletes the entry; erasing an unused index
    // changes nothing and still answers OK.
    if (entry.number.empty() && entry.name.empty())
        storage->entries.erase(index);
    else
        storage->entries[index] = std::move(entry);
    return Ok();
}

CommandResult Access(CommandContext &context, const AtCommand &command)
{
    if (command.form == AtForm::Read) {
        // The value is inverted: 0 means access is on, 1 means it is off.
        context.lines.Add(std::string("+ZAIP: ") + (context.card.phonebook.accessEnabled ? "0" : "1"));
        return Ok();
    }
    // Only exactly "0" or "1" is accepted; anything else, spaces included, is ERROR.
    if (command.form != AtForm::Set || (command.args != "0" && command.args != "1")) return Error();
    context.card.phonebook.accessEnabled = command.args == "0";
    return Ok();
}

} // namespace

void AddPhonebookCommands(CommandTable &table)
{
    table.Add("+ZAIP", Access);
    table.Add("+CPBS", SelectStorage);
    table.Add("+CPBU", Parameters);
    table.Add("+CPBR", Read);
    // Only +CPBW gets a payload hook, for the name that follows its line.
    table.Add("+CPBW", Write, WritePayload);
}

} // namespace cardsim
