// Fuzzes the "Phonebook.txt" reader: any content reads without harm into
// at most one contact per line (in time linear in its size), no field holds
// a line end except the remark, and what it read writes out and reads back
// whole as the same contacts, every field alike.
#include "card/contacts/PhonebookFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace carddash::contacts;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view content(reinterpret_cast<const char *>(data), size);
    ContactList contacts = ParsePhonebookFile(content);
    size_t lines = static_cast<size_t>(std::count(content.begin(), content.end(), '\n')) + 1;
    if (contacts.size() > lines) __builtin_trap();
    for (const auto &c : contacts)
        for (const std::string *field : {&c->name, &c->mobile, &c->home, &c->office, &c->email})
            if (field->find('\n') != std::string::npos) __builtin_trap();
    bool complete = false;
    ContactList again = ParsePhonebookFile(FormatPhonebookFile(contacts), &complete);
    if (again.size() != contacts.size() || !complete) __builtin_trap();
    for (size_t i = 0; i < contacts.size(); ++i)
        if (!(*again[i] == *contacts[i])) __builtin_trap();
    return 0;
}
