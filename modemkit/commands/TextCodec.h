// Text conversions between the PC's ANSI code page and the card's forms:
// big-endian UCS-2 for messages and phonebook names, and copies into fixed
// record fields that never cut a double-byte character in half.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace modemkit {

// 0: contains a lead byte of a double-byte character (sent as UCS-2);
// 1: contains a byte of 0x80 or above; 2: plain 7-bit text (also empty).
int TextClass(std::string_view ansi);
bool HasLeadByte(std::string_view ansi);

// ANSI text as big-endian UTF-16 bytes, at most maxUnits code units (a
// surrogate pair is never split).
std::string AnsiToUcs2BE(std::string_view ansi, size_t maxUnits = SIZE_MAX);
// Big-endian UTF-16 bytes (an odd last byte is ignored) as ANSI text.
// ffAsZero: every byte 0xFF counts as 0, as the card pads names with it.
std::string Ucs2BEToAnsi(std::string_view bytes, bool ffAsZero = false);

// Copies at most dstSize - 1 bytes of text and a terminator; a double-byte
// character that does not fit entirely is left out.
void CopyAnsiText(char *dst, size_t dstSize, std::string_view text);

} // namespace modemkit
