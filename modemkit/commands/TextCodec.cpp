/*
 * Converts text between the ANSI code page and big-endian UCS-2 and sorts it into send classes:
 * TextClass picks UCS-2 when any lead byte appears, the two converters go through the platform's
 * wide-string conversions, and CopyAnsiText fills fixed fields.
 */
#include "TextCodec.h"

#include "platform/CodePage.h"

#include <cstring>

namespace modemkit {

bool HasLeadByte(std::string_view ansi)
{
    for (char c : ansi)
        if (platform::IsLeadByte(static_cast<unsigned char>(c))) return true;
    return false;
}

int TextClass(std::string_view ansi)
{
    // The lead-byte test comes first, so text with both a lead byte and other high bytes is class
    // 0, not 1; "abc" and an empty string give 2.
    if (HasLeadByte(ansi)) return 0;
    for (char c : ansi)
        if (static_cast<unsigned char>(c) >= 0x80) return 1;
    return 2;
}

std::string AnsiToUcs2BE(std::string_view ansi, size_t maxUnits)
{
    std::u16string wide = platform::AnsiToWide(ansi);
    if (wide.size() > maxUnits) {
        size_t keep = maxUnits;
        // If the last kept unit is a high surrogate it goes too: with maxUnits 99 and a pair at
        // units 99 and 100, 98 units remain.
        if (keep > 0 && wide[keep - 1] >= 0xD800 && wide[keep - 1] <= 0xDBFF) --keep;
        wide.resize(keep);
    }
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    for (char16_t unit : wide) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

std::string Ucs2BEToAnsi(std::string_view bytes, bool ffAsZero)
{
    std::u16string wide;
    wide.reserve(bytes.size() / 2);
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned hi = static_cast<unsigned char>(bytes[i]);
        unsigned lo = static_cast<unsigned char>(bytes[i + 1]);
        if (ffAsZero) {
            // With ffAsZero, FF FF padding becomes a zero unit and so ends the text.
            if (hi == 0xFF) hi = 0;
            if (lo == 0xFF) lo = 0;
        }
        char16_t unit = static_cast<char16_t>(hi << 8 | lo);
        if (unit == 0) break; // a zero unit ends the text
        wide += unit;
    }
    return platform::WideToAnsi(wide);
}

void CopyAnsiText(char *dst, size_t dstSize, std::string_view text)
{
    if (dstSize == 0) return;
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);
    std::string_view part = platform::AnsiPrefix(text, dstSize - 1);
    std::memcpy(dst, part.data(), part.size());
    dst[part.size()] = '\0';
}

} // namespace modemkit
