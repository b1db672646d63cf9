// Secrets kept out of log files: the arguments of the AT commands that carry
// a PIN, a PUK, a facility password or the dial-up password are replaced by
// "****" wherever such a command appears in a text (a command sent, the
// card's echo of it, a line given to a log by a caller). Used by every log
// writer of the programs and libraries.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with the secret arguments of "AT+CPIN=" (all), "AT+CLCK=" (the
// password after the facility and mode), "AT+CPWD=" (old and new password)
// and "AT+ZPPPAUTH=" (the password after the user name) masked; command
// names compared without regard to case; an argument list ends at a
// carriage return, a line feed or the end of the text. Empty arguments
// stay empty.
std::string MaskSecrets(std::string_view text);

} // namespace platform
