/*
 * Converts case and compares strings case-insensitively for ASCII letters only, all built on the
 * per-character UpperAsciiChar and LowerAsciiChar.
 */
#include "platform/AsciiCase.h"

#include <algorithm>

namespace platform {

std::string UpperAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result) c = UpperAsciiChar(c);
    return result;
}

std::string LowerAscii(std::string_view text)
{
    std::string result(text);
    for (char &c : result) c = LowerAsciiChar(c);
    return result;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // The size check comes first, so std::equal never reads past the end of b.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAsciiChar(x) == LowerAsciiChar(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size check keeps text.size() - suffix.size() from wrapping below zero.
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [](char x, char y) { return LowerAsciiChar(x) == LowerAsciiChar(y); });
    // std::search returns text.begin() for an empty part, which equals end() only when text is
    // also empty; the extra test makes an empty text contain an empty part.
    return found != text.end() || part.empty();
}

} // namespace platform
