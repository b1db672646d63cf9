// The card's phonebook storages: "SM" (on the R-UIM), "ME" (in the card),
// "EN" (emergency numbers, read-only) and the call lists "LD", "MC", "RC",
// "MT", each with its index range and entries whose names are kept as the
// card stores them.
#pragma once

#include <map>
#include <string>

namespace cardsim {

struct PhonebookEntry {
    std::string number;
    // The stored name bytes: 8-bit text, or the byte 0x80 followed by the
    // name in big-endian UTF-16.
    std::string name;

    // An entry from a UTF-8 name: plain ASCII stays 8-bit, anything else
    // becomes the 0x80-marked UCS-2 form.
    static PhonebookEntry FromUtf8(std::string number, const std::string &utf8Name);
    // The name as UTF-8 (UCS-2 decoded, 8-bit bytes read in the ANSI code page).
    std::string NameUtf8() const;

    bool operator==(const PhonebookEntry &) const = default;
};

struct PhonebookStorage {
    int first = 1;
    int last = 100;
    int numberMax = 20; // reported by "AT+CPBU?", not enforced
    int nameMax = 14;   // reported by "AT+CPBU?", not enforced
    bool writable = true;
    std::map<int, PhonebookEntry> entries; // by index

    bool InRange(int index) const { return index >= first && index <= last; }
};

struct PhonebookState {
    // "SM" 1-250, "ME" 1-100, "EN" 1-10 (read-only; 110, 119, 120, 112),
    // "LD", "MC", "RC", "MT" 1-20.
    std::map<std::string, PhonebookStorage> storages = DefaultPhonebooks();
    bool accessEnabled = true; // "AT+ZAIP=0" on, "AT+ZAIP=1" off

    static std::map<std::string, PhonebookStorage> DefaultPhonebooks();
};

} // namespace cardsim
