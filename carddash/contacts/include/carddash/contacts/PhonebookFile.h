// "Phonebook.txt", the PC phonebook's file in the user data folder: the
// number of contacts on the first line, then each contact in the text form
// of TPhoneBookItemEx (seven lines ending CR LF, see PhoneBookItem.cpp).
#pragma once

#include "carddash/contacts/PhoneBookItem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace carddash::contacts {

using ContactList = std::vector<std::unique_ptr<TPhoneBookItemEx>>;

// Longest first line taken (the count).
constexpr size_t kPhonebookCountLineMax = 127;

// The file's content for the contacts in order.
std::string FormatPhonebookFile(const ContactList &contacts);
// Reads the count and then up to that many contacts; a text that ends
// early gives the contacts read so far. Never fails.
ContactList ParsePhonebookFile(std::string_view content);

// The user data folder + "Phonebook.txt".
std::string PhonebookFilePath();

} // namespace carddash::contacts
