/*
 * Counts and cuts texts in the ANSI code page, advancing by AnsiCharLength so that counts and cuts
 * fall on character boundaries. TextClass then ranks a text as seven-bit, eight-bit or
 * double-byte.
 */
#include "card/AnsiText.h"

#include "platform/CodePage.h"

namespace carddash {

using platform::AnsiCharLength;

int CharCount(const std::string &text)
{
    int count = 0;
    for (size_t pos = 0; pos < text.size(); pos += AnsiCharLength(text, pos)) ++count;
    return count;
}

std::string LeftChars(const std::string &text, int n)
{
    size_t pos = 0;
    for (int i = 0; i < n && pos < text.size(); ++i) pos += AnsiCharLength(text, pos);
    return text.substr(0, pos);
}

int TextClass(const std::string &text)
{
    int result = kTextSevenBit;
    for (size_t pos = 0; pos < text.size(); pos += AnsiCharLength(text, pos)) {
        unsigned char byte = static_cast<unsigned char>(text[pos]);
        // The first lead byte decides at once; a high byte that is not a lead byte only raises the
        // class to eight-bit.
        if (platform::IsLeadByte(byte)) return kTextDoubleByte;
        if (byte >= 0x80) result = kTextEightBit;
    }
    return result;
}

} // namespace carddash
