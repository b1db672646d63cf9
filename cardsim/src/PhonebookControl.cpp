// Control commands of the phonebooks: adding, removing, listing and showing
// entries, index ranges and the access switch.
#include "ControlArgs.h"
#include "ControlProtocol.h"
#include "cardsim/SimCard.h"

namespace cardsim {
namespace {

const char *const kUsage = "usage: pb add <storage> <index|next> <number> [name], pb remove <storage> <index>, "
                           "pb clear <storage>, pb list <storage>, pb show <storage> <index>, "
                           "pb range <storage> <first> <last>, pb access on|off";

// The pointer refers into the given CardState, so it is only valid while that copy lives; the
// callers keep the copy in a local for that reason.
const PhonebookStorage *Storage(const CardState &state, const std::string &name)
{
    auto it = state.phonebook.storages.find(name);
    return it == state.phonebook.storages.end() ? nullptr : &it->second;
}

// The name is UTF-8 with C escapes: plain ASCII is stored as it is, anything
// else in the card's UCS-2 form.
std::string Add(SimCard &card, const ControlArgs &a)
{
    // Needs "pb add", a storage, an index or "next", and a number; the name is whatever a.After(5)
    // returns, decoded from C escapes.
    if (a.words.size() < 5) return ControlFail(kUsage);
    CardState state = card.State();
    const PhonebookStorage *storage = Storage(state, a.words[2]);
    if (!storage) return ControlFail("unknown storage " + a.words[2]);
    int index = 0;
    // Takes the lowest free index in the snapshot, as +CPBW does with an empty index; a range of
    // 1-20 with 1 and 2 used gives 3.
    if (a.words[3] == "next") {
        index = storage->first;
        while (index <= storage->last && storage->entries.count(index))
            ++index;
        if (index > storage->last) return ControlFail("storage full");
    } else if (!ParseControlInt(a.words[3], index)) {
        return ControlFail("bad index");
    }
    std::string name;
    if (!DecodeEscapes(a.After(5), name)) return ControlFail("bad escape");
    if (!card.SetPhonebookEntry(a.words[2], index, PhonebookEntry::FromUtf8(a.words[4], name)))
        return ControlFail("index out of range or bad number");
    // Answers with the index used, so a "next" caller learns where the entry went, for example "OK
    // 3".
    return "OK " + std::to_string(index);
}

std::string List(SimCard &card, const ControlArgs &a)
{
    CardState state = card.State();
    const PhonebookStorage *storage = a.words.size() == 3 ? Storage(state, a.words[2]) : nullptr;
    if (!storage) return ControlFail("usage: pb list <storage>");
    // Index:number pairs follow in index order without names, for example "OK range=1-10 used=2
    // 1:110 4:112".
    std::string out = "OK range=" + std::to_string(storage->first) + "-" + std::to_string(storage->last) +
                      " used=" + std::to_string(storage->entries.size());
    for (const auto &[index, entry] : storage->entries)
        out += " " + std::to_string(index) + ":" + entry.number;
    return out;
}

std::string Show(SimCard &card, const ControlArgs &a)
{
    CardState state = card.State();
    // The word count is checked before words[3] is read: a null storage ends the condition before
    // ParseControlInt runs.
    const PhonebookStorage *storage = a.words.size() == 4 ? Storage(state, a.words[2]) : nullptr;
    int index = 0;
    if (!storage || !ParseControlInt(a.words[3], index)) return ControlFail("usage: pb show <storage> <index>");
    auto it = storage->entries.find(index);
    if (it == storage->entries.end()) return ControlFail("no entry at " + a.words[3]);
    const PhonebookEntry &entry = it->second;
    // The ucs2 flag tells whether the name carries the 0x80 marker; the name itself is shown as
    // escaped UTF-8 either way.
    bool ucs2 = !entry.name.empty() && entry.name[0] == '\x80';
    return "OK number=" + entry.number + " ucs2=" + (ucs2 ? "1" : "0") + " name=" + EscapeText(entry.NameUtf8());
}

std::string Phonebook(SimCard &card, const ControlArgs &a)
{
    // Without a subcommand, the empty text matches nothing and the usage text is answered.
    const std::string what = a.words.size() > 1 ? a.words[1] : std::string();
    // first and last are shared: remove reads its index into first, and range reads both ends.
    int first = 0, last = 0;
    if (what == "add") return Add(card, a);
    if (what == "list") return List(card, a);
    if (what == "show") return Show(card, a);
    if (what == "remove") {
        if (a.words.size() != 4 || !ParseControlInt(a.words[3], first)) return ControlFail(kUsage);
        return card.RemovePhonebookEntry(a.words[2], first) ? kControlOk
                                                            : ControlFail("unknown storage or index out of range");
    }
    // A clear with any other word count falls through to the usage text.
    if (what == "clear" && a.words.size() == 3)
        return card.ClearPhonebook(a.words[2]) ? kControlOk : ControlFail("unknown storage " + a.words[2]);
    if (what == "range") {
        if (a.words.size() != 5 || !ParseControlInt(a.words[3], first) || !ParseControlInt(a.words[4], last))
            return ControlFail("usage: pb range <storage> <first> <last>");
        return card.SetPhonebookRange(a.words[2], first, last)
                   ? kControlOk
                   : ControlFail("unknown storage or range not within 1-1000");
    }
    // "on" stands for access enabled, which +ZAIP? reports as 0.
    if (what == "access" && a.words.size() == 3 && (a.words[2] == "on" || a.words[2] == "off")) {
        card.SetPhonebookAccess(a.words[2] == "on");
        return kControlOk;
    }
    return ControlFail(kUsage);
}

} // namespace

void AddPhonebookControl(ControlTable &table)
{
    table["pb"] = Phonebook;
}

} // namespace cardsim
