// The ANSI code page of the suite (936 unless CARDDASH_ACP says otherwise)
// and conversions between it and UTF-16, through iconv.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The code page number in force, read once from CARDDASH_ACP (default 936).
int AnsiCodePage();

// True when the byte starts a double-byte character in the given code page
// (936, 949, 950: 0x81..0xFE; 932: 0x81..0x9F and 0xE0..0xFC).
bool IsLeadByte(unsigned char byte, int codePage);
inline bool IsLeadByte(unsigned char byte) { return IsLeadByte(byte, AnsiCodePage()); }

// Bytes of the character that starts at pos (pos < text.size()) in the code
// page in force: 2 for a lead byte with a byte after it, 1 otherwise (a lead
// byte at the very end stands alone).
size_t AnsiCharLength(std::string_view text, size_t pos);
// The longest beginning of the text of at most maxBytes bytes that does not
// cut a double-byte character in half.
std::string_view AnsiPrefix(std::string_view text, size_t maxBytes);

// Conversions; characters that cannot be converted become '?' (or U+FFFD's
// ANSI form '?') instead of ending the conversion.
std::u16string AnsiToWide(std::string_view text, int codePage);
std::string WideToAnsi(std::u16string_view text, int codePage);
inline std::u16string AnsiToWide(std::string_view text) { return AnsiToWide(text, AnsiCodePage()); }
inline std::string WideToAnsi(std::u16string_view text) { return WideToAnsi(text, AnsiCodePage()); }

std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

} // namespace platform
