// Letter case of ASCII text, whatever the locale: only A to Z and a to z
// change; every other byte stays as it is. For identifiers, keys, commands
// and file names; a text with double-byte characters (whose second bytes
// may look like ASCII letters) is folded character by character instead.
#pragma once

#include <string>
#include <string_view>

namespace platform {

constexpr char UpperAsciiChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char LowerAsciiChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string UpperAscii(std::string_view text);
std::string LowerAscii(std::string_view text);

// Comparisons that treat an ASCII letter and its other case as the same.
bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);
bool ContainsNoCase(std::string_view text, std::string_view part);

} // namespace platform
