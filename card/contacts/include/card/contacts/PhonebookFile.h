// "Phonebook.txt", the PC phonebook's file in the user data folder: the
// number of contacts on the first line, then each contact in the text form
// of TPhoneBookItemEx (seven lines ending CR LF, see PhoneBookItem.cpp).
#pragma once

#include "card/contacts/PhoneBookItem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace carddash::contacts {

using ContactList = std::vector<std::unique_ptr<TPhoneBookItemEx>>;

// The file's content for the contacts in order.
std::string FormatPhonebookFile(const ContactList &contacts);
// Reads every contact there is, whatever the count line says (a byte-order
// mark before it is skipped); lines between contacts that start none are
// skipped, and a contact that the text ends in keeps the fields read so
// far. Never fails. *complete: the file was read whole (a count that
// matches, every key in its place, nothing skipped); otherwise it is
// damaged and must be kept aside before it is replaced.
ContactList ParsePhonebookFile(std::string_view content, bool *complete = nullptr);

// The user data folder + "Phonebook.txt".
std::string PhonebookFilePath();

} // namespace carddash::contacts
