/*
 * Builds and reads the phonebook file's text: a count line, then each contact's own text.
 * Formatting writes the list's size and lets each contact append itself. Parsing drops a
 * byte-order mark and leading empty lines, and takes the first line as the count. It then reads
 * contacts until the reader runs out, and calls the file whole only when no damage was noted and
 * the count matches.
 */
#include "card/contacts/PhonebookFile.h"

#include "card/SettingsPaths.h"
#include "card/contacts/ContactNames.h"
#include "platform/FileUtil.h"

#include <climits>

namespace carddash::contacts {
namespace {

// A count line: a decimal number (kept within the range of int) and
// nothing else but blanks.
bool CountValue(std::string_view text, long long &value)
{
    size_t pos = 0;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const size_t digits = pos;
    value = 0;
    // Digits stop adding once the value passes INT_MAX, so a run of twenty nines stays far inside
    // long long and can never equal a contact count; a sign alone, or text after the digits,
    // returns false.
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        if (value <= INT_MAX) value = value * 10 + (text[pos] - '0');
    if (negative) value = -value;
    if (pos == digits) return false;
    while (pos < text.size() && IsBlank(text[pos]))
        ++pos;
    return pos == text.size();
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

ContactList ParsePhonebookFile(std::string_view content, bool *complete)
{
    ContactList contacts;
    CTextLineReader in(platform::WithoutByteOrderMark(content));
    std::string line;
    long long count = -1;
    size_t first = in.Position();
    while (in.ReadTextLine(line) && line.empty())
        first = in.Position();
    if (!line.empty() && !CountValue(line, count)) {
        // No count: a first line that starts a contact is read as one.
        in.NoteDamage();
        // Seeking back to that line lets a file without a count still give its first contact; any
        // other first line is dropped.
        if (line.find("Name:") != std::string::npos) in.Seek(first);
    }
    for (;;) {
        auto contact = std::make_unique<TPhoneBookItemEx>();
        if (!contact->Read(in)) break;
        contacts.push_back(std::move(contact));
    }
    if (complete) *complete = !in.Damaged() && count == static_cast<long long>(contacts.size());
    return contacts;
}

std::string PhonebookFilePath()
{
    return UserDataFolder() + kPhonebookFileName;
}

} // namespace carddash::contacts
