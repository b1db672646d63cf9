/*
 * Turns a contact list into the phonebook text and back: a first line with the count, then each
 * contact's own text in list order. Parsing reads that count and asks a new contact to read itself
 * from the shared line reader each time, stopping at the first failed read. A count larger than
 * the contacts present yields only those read, and a zero or negative count yields an empty list.
 */
#include "carddash/contacts/PhonebookFile.h"

#include "carddash/SettingsPaths.h"
#include "carddash/contacts/ContactNames.h"

#include <climits>

namespace carddash::contacts {
namespace {

// The decimal value at the start of the text (after blanks and a sign),
// kept within the range of int.
long long CountValue(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    long long value = 0;
    // Digits are added only while the value is at most INT_MAX, so a long run of digits stops
    // growing there and can never overflow the long long.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
    return negative ? -value : value;
}

} // namespace

std::string FormatPhonebookFile(const ContactList &contacts)
{
    std::string out = std::to_string(contacts.size()) + "\r\n";
    out.reserve(out.size() + contacts.size() * 96);
    for (const auto &contact : contacts)
        contact->Write(out);
    return out;
}

ContactList ParsePhonebookFile(std::string_view content)
{
    ContactList contacts;
    CTextLineReader in(content);
    std::string line;
    if (!in.ReadLine(line, kPhonebookCountLineMax)) return contacts;
    long long count = CountValue(line);
    for (long long i = 0; i < count; ++i) {
        auto contact = std::make_unique<TPhoneBookItemEx>();
        if (!contact->Read(in)) break;
        contacts.push_back(std::move(contact));
    }
    return contacts;
}

std::string PhonebookFilePath()
{
    return UserDataFolder() + kPhonebookFileName;
}

} // namespace carddash::contacts
