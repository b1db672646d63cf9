// The one check of the texts that the engine's commands carry to the card.
// A number, a code or a name is a field of a command line: whatever would
// end that line, chain another command to it or leave its field (a line
// break, ';', a quote inside a quoted field, a comma in a lone unquoted
// field, the terminator of a payload) is refused, and the export answers
// MODULE_BAD_ARGUMENT without sending anything.
#pragma once

#include <string_view>

namespace modemkit {

enum class ArgumentKind {
    // A phone number: dialled ("ATD<number>;"), or quoted as the recipient
    // of "AT+CMGS" and the number of "AT+CPBW", or the digits of a flash.
    // Digits, '*', '#', '+', the DTMF letters A to D, the pauses P, W, T
    // and ',', and the punctuation a dialler ignores (space, '-', '(', ')',
    // '.'); may be empty.
    Number,
    // DTMF digits of "AT+VTS=": digits, '*', '#' and A to D.
    ToneDigits,
    // A PIN, PUK or facility password, an unquoted field of "AT+CPIN=",
    // "AT+CLCK=" or "AT+CPWD=": printable ASCII without space, ',', ';'
    // and '"'; may be empty (the card refuses it).
    Code,
    // A storage name quoted in "AT+CPMS=" or "AT+CPBS=": up to 16 letters
    // or digits.
    StorageName,
    // A phonebook name in the ANSI code page, sent after the line of
    // "AT+CPBW" up to the terminator 0x00 0x1A: no control characters
    // (a line break would also split the card's "+CPBR" answer line), and
    // not the byte 0x80 first (the mark of a UCS-2 name). Its UCS-2 form
    // then holds no terminator either.
    PhonebookName,
};

bool IsSafeArgument(ArgumentKind kind, std::string_view text);

// A message text sent after the line of "AT+CMGS". payload: the bytes as
// they go out (big-endian UCS-2 when ucs2). With a length in the command
// the card counts the text and any byte may be in it. Without one (the
// family-1 cards) it reads up to its terminator, 0x1A (0x00 0x1A after
// UCS-2), and an escape (0x1B) cancels the message, so neither may be in
// the text: its rest would reach the card as commands.
bool IsSafeMessagePayload(std::string_view payload, bool ucs2, bool counted);

} // namespace modemkit
