// Measuring texts in the ANSI code page, where a lead byte and the byte
// after it form one double-byte character.
#pragma once

#include <string>

namespace carddash {

// Text classes of TextClass (they choose the message length limit).
constexpr int kTextDoubleByte = 0; // contains a double-byte character
constexpr int kTextSevenBit = 1;   // only bytes below 128 (also the empty text)
constexpr int kTextEightBit = 2;   // no double-byte character, but a byte of 128 or above

// Characters in the text; a lead byte and its follower count as one.
int CharCount(const std::string &text);
// The first n characters, never splitting a double-byte character.
std::string LeftChars(const std::string &text, int n);
int TextClass(const std::string &text);

} // namespace carddash
