// The texts of the dial-up errors in the user's language: each error number
// a dial can report (the system's numbers and the dial-up back ends' own)
// has a text of the text table; a number without one gives the system's
// text (platform::RasErrorText).
#pragma once

#include <cstdint>
#include <string>

namespace carddash {

// The text table's number of a dial-up error's text; 0 when it has none.
int DialUpErrorTextNumber(uint32_t error);
// The error's text in the user's language; empty for 0 and for numbers that
// neither the table nor the system knows.
std::string DialUpErrorText(uint32_t error);

} // namespace carddash
