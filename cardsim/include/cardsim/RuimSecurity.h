// The secrets and counters of the card's R-UIM (PIN, PUK, attempts left,
// whether the PIN is asked for at power-up) and the two call-barring
// facilities with their password.
#pragma once

#include <string>

namespace cardsim {

constexpr int kPinAttempts = 3;
constexpr int kPukAttempts = 10;

struct RuimSecurity {
    std::string pin = "1234";
    std::string puk = "12345678";
    int pinAttempts = kPinAttempts;
    int pukAttempts = kPukAttempts;
    bool pinRequest = false; // the PIN is asked for at power-up
    std::string barringPassword = "7391";
    bool incomingBarred = false; // facility "AI"
    bool outgoingBarred = false; // facility "AO"
};

// A PIN as the card accepts a new one: 4 to 8 digits. PUKs are 8 digits.
bool IsValidPin(const std::string &pin);
bool IsValidPuk(const std::string &puk);

} // namespace cardsim
