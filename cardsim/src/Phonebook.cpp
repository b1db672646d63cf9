// The default phonebook storages of the card and the two forms of names.
#include "cardsim/Phonebook.h"
#include "cardsim/SmsStore.h"

#include "platform/CodePage.h"

namespace cardsim {
namespace {

// Indexes run from first to last inclusive; writable false makes +CPBW refuse writes, as it does
// for "EN".
PhonebookStorage Storage(int first, int last, bool writable = true)
{
    PhonebookStorage storage;
    storage.first = first;
    storage.last = last;
    storage.writable = writable;
    return storage;
}

} // namespace

// A name made only of ASCII bytes is kept as it is; a single byte of 0x80 or more turns the whole
// name into the 0x80 marker plus Utf8ToUcs2's form, so "Bob" stays "Bob".
PhonebookEntry PhonebookEntry::FromUtf8(std::string number, const std::string &utf8Name)
{
    bool ascii = true;
    for (char c : utf8Name)
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    return PhonebookEntry{std::move(number), ascii ? utf8Name : "\x80" + Utf8ToUcs2(utf8Name)};
}

std::string PhonebookEntry::NameUtf8() const
{
    if (!name.empty() && name[0] == '\x80') return Ucs2ToUtf8(name.substr(1));
    // Names without the marker are read in the platform's ANSI code page and converted through
    // UTF-16.
    return platform::Utf16ToUtf8(platform::AnsiToWide(name));
}

std::map<std::string, PhonebookStorage> PhonebookState::DefaultPhonebooks()
{
    std::map<std::string, PhonebookStorage> storages = {
        {"SM", Storage(1, 250)}, {"ME", Storage(1, 100)}, {"EN", Storage(1, 10, false)}, {"LD", Storage(1, 20)},
        {"MC", Storage(1, 20)},  {"RC", Storage(1, 20)},  {"MT", Storage(1, 20)},
    };
    // "EN" is not writable, so +CPBW cannot change these numbers at indexes 1 to 4.
    auto &emergency = storages["EN"].entries;
    emergency[1] = {"110", "Police"};
    emergency[2] = {"119", "Fire"};
    emergency[3] = {"120", "Ambulance"};
    emergency[4] = {"112", "Emergency"};
    return storages;
}

} // namespace cardsim
