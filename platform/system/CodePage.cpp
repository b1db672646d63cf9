/*
 * Converts between the ANSI code page, UTF-8 and UTF-16 with iconv, and cuts ANSI text without
 * splitting double-byte characters. Each conversion maps the code page number to an iconv name and
 * turns UTF-16 into little-endian bytes where needed. It then runs Convert, which puts a question
 * mark in place of input that cannot be converted. The ANSI code page is read once from an
 * environment variable and falls back to 936.
 */
#include "platform/CodePage.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <vector>

namespace platform {
namespace {

std::string IconvName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 65001: return "UTF-8";
    case 1200: return "UTF-16LE";
    // Any other number becomes CP followed by the number, e.g. 1252 gives CP1252.
    default: return "CP" + std::to_string(codePage);
    }
}

// Converts byte by byte through iconv, replacing what cannot be converted
// with the target's question mark and skipping one source unit.
std::string Convert(const char *from, const char *to, const char *data, size_t size, size_t unit,
                    const std::string &replacement)
{
    iconv_t cd = iconv_open(to, from);
    // An encoding iconv does not know yields an empty string.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string();
    std::string out;
    std::vector<char> buffer(size * 4 + 16);
    char *in = const_cast<char *>(data);
    size_t inLeft = size;
    while (inLeft > 0) {
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (rc == static_cast<size_t>(-1)) {
            // On E2BIG the converted part is already appended, so the loop simply continues with
            // the whole buffer free again.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence): replace one unit and go on.
            out += replacement;
            // The skip never exceeds what is left, so a truncated final unit still ends the loop.
            size_t skip = inLeft < unit ? inLeft : unit;
            in += skip;
            inLeft -= skip;
            // Resets iconv's shift state before going on after the replaced unit.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

std::u16string BytesToU16(const std::string &bytes)
{
    // A trailing odd byte is dropped; bytes 0x41 0x00 give u'A'.
    std::u16string result(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return result;
}

std::string U16ToBytes(std::u16string_view text)
{
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return bytes;
}

} // namespace

int AnsiCodePage()
{
    static const int codePage = [] {
        const char *value = std::getenv("CARDDASH_ACP");
        // Unset, unparsable or non-positive values fall back to 936, and the result is fixed after
        // the first call.
        int cp = value ? std::atoi(value) : 0;
        return cp > 0 ? cp : 936;
    }();
    return codePage;
}

bool IsLeadByte(unsigned char byte, int codePage)
{
    switch (codePage) {
    case 936:
    case 949:
    case 950: return byte >= 0x81 && byte <= 0xFE;
    case 932: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    // Other code pages have no lead bytes, so every character counts as one byte.
    default: return false;
    }
}

size_t AnsiCharLength(std::string_view text, size_t pos)
{
    // A lead byte in the last position counts as one byte, so the length never runs past the text;
    // pos must be inside the text.
    return IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

std::string_view AnsiPrefix(std::string_view text, size_t maxBytes)
{
    size_t end = 0;
    while (end < text.size()) {
        const size_t length = AnsiCharLength(text, end);
        // Example: "a" followed by a two-byte character with maxBytes 2 stops after "a", since 1 +
        // 2 > 2.
        if (end + length > maxBytes) break;
        end += length;
    }
    return text.substr(0, end);
}

std::u16string AnsiToWide(std::string_view text, int codePage)
{
    std::string name = IconvName(codePage);
    // The replacement is the two-byte UTF-16LE question mark, and unit 1 skips one source byte.
    std::string bytes = Convert(name.c_str(), "UTF-16LE", text.data(), text.size(), 1, std::string("?\0", 2));
    return BytesToU16(bytes);
}

std::string WideToAnsi(std::u16string_view text, int codePage)
{
    std::string name = IconvName(codePage);
    std::string bytes = U16ToBytes(text);
    return Convert("UTF-16LE", name.c_str(), bytes.data(), bytes.size(), 2, "?");
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string bytes = U16ToBytes(text);
    return Convert("UTF-16LE", "UTF-8", bytes.data(), bytes.size(), 2, "?");
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    return BytesToU16(Convert("UTF-8", "UTF-16LE", text.data(), text.size(), 1, std::string("?\0", 2)));
}

} // namespace platform
