// Secrets kept out of log files: the arguments of the AT commands that carry
// a PIN, a PUK, a facility password or the dial-up password are replaced by
// "****" wherever such a command appears in a text (a command sent, the
// card's echo of it, a line given to a log by a caller). Used by every log
// writer of the programs and libraries.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The text with the secret arguments of "+CPIN=", "+CPIN2=" and "^CPIN="
// (all), "+CLCK=" (the password after the facility and mode), "+CPWD=" (old
// and new password) and "+ZPPPAUTH=" (the password after the user name)
// masked, wherever such a command stands (after "AT" or chained after ';');
// command names compared without regard to case, spaces allowed before the
// '='; a field is everything up to the next comma outside quotes, the text
// after a closing quote included; an argument list ends at a carriage
// return, a line feed or the end of the text. Empty arguments stay empty.
std::string MaskSecrets(std::string_view text);

} // namespace platform
