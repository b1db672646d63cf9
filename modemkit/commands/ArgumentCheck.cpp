#include "ArgumentCheck.h"

namespace modemkit {
namespace {

constexpr size_t kMaxStorageName = 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsToneLetter(char c) { return (c >= 'A' && c <= 'D') || (c >= 'a' && c <= 'd'); }

bool AllOf(std::string_view text, bool (*allowed)(char))
{
    for (char c : text)
        if (!allowed(c)) return false;
    return true;
}

bool NumberChar(char c)
{
    static constexpr std::string_view kOthers = "*#+PpWwTt, -().";
    return IsDigit(c) || IsToneLetter(c) || kOthers.find(c) != std::string_view::npos;
}

bool ToneChar(char c) { return IsDigit(c) || IsToneLetter(c) || c == '*' || c == '#'; }

bool CodeChar(char c) { return c > ' ' && c < 0x7F && c != ',' && c != ';' && c != '"'; }

bool StorageChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool NameChar(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x20 && u != 0x7F;
}

} // namespace

bool IsSafeArgument(ArgumentKind kind, std::string_view text)
{
    switch (kind) {
    case ArgumentKind::Number:
        return AllOf(text, NumberChar);
    case ArgumentKind::ToneDigits:
        return AllOf(text, ToneChar);
    case ArgumentKind::Code:
        return AllOf(text, CodeChar);
    case ArgumentKind::StorageName:
        return text.size() <= kMaxStorageName && AllOf(text, StorageChar);
    case ArgumentKind::PhonebookName:
        // A first byte 0x80 would mark the name as UCS-2 on the card.
        return AllOf(text, NameChar) && (text.empty() || static_cast<unsigned char>(text[0]) != 0x80);
    }
    return false;
}

bool IsSafeMessagePayload(std::string_view payload, bool ucs2, bool counted)
{
    if (counted) return true;
    if (!ucs2) return payload.find_first_of("\x1A\x1B") == std::string_view::npos;
    // The code units 0x001A and 0x001B, and the terminator's two bytes
    // wherever they stand (a card may look for them at any offset).
    for (size_t i = 0; i + 1 < payload.size(); ++i)
        if (payload[i] == '\0' && (payload[i + 1] == '\x1A' || (i % 2 == 0 && payload[i + 1] == '\x1B'))) return false;
    return true;
}

} // namespace modemkit
