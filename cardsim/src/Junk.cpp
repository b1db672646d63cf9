// Garbage and noise generators for the fault modes.
#include "Junk.h"

#include <array>

namespace cardsim {
namespace {

size_t Pick(std::mt19937 &rng, size_t count)
{
    return std::uniform_int_distribution<size_t>(0, count - 1)(rng);
}

// Starts with a byte of 0x80 or more: a line that begins with it can never
// be taken for "OK", "RING" or any other keyword, whatever follows.
std::string RandomBytes(std::mt19937 &rng, size_t count)
{
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(1, static_cast<char>(0x80 | byte(rng)));
    while (bytes.size() < count) {
        char c = static_cast<char>(byte(rng));
        if (c == '+' || c == ':' || c == '\r' || c == '\n') continue;
        bytes += c;
    }
    return bytes;
}

// Longer than the engine's 512-byte line buffer, so that it wraps there.
std::string OverlongLine(std::mt19937 &rng)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,;=#*";
    size_t length = 600 + Pick(rng, 200);
    std::string line;
    for (size_t i = 0; i < length; ++i) line += kChars[Pick(rng, sizeof kChars - 1)];
    return line;
}

constexpr std::array<const char *, 5> kLinesWithoutColon = {
    "GARBLED LINE", "~~~~ ~~~~", "#@!$%^&*()", "0123456789ABCDEF", "DEADBEEF 17",
};

constexpr std::array<const char *, 6> kNoiseLines = {
    "+XYZ: 1", "^BOOT:1", "+ZUNKNOWN: 3,\"abc\"", "^DSFLOWRPT:0,0,0", "^HRSSILVL:60", "+QQQ: (1-2),\"x,y\"",
};

} // namespace

std::string MakeGarbage(std::mt19937 &rng)
{
    std::string burst;
    switch (Pick(rng, 5)) {
    case 0:
        burst = RandomBytes(rng, 8 + Pick(rng, 56));
        break;
    case 1:
        burst = std::string("\r\n") + kLinesWithoutColon[Pick(rng, kLinesWithoutColon.size())];
        break;
    case 2:
        burst = "\r\n" + OverlongLine(rng);
        break;
    case 3:
        burst = std::string(4 + Pick(rng, 12), '\xFF');
        break;
    default:
        burst = RandomBytes(rng, 4 + Pick(rng, 8)) + "\r" + RandomBytes(rng, 4) + "\r";
        break;
    }
    return burst + "\r\n";
}

std::string MakeNoise(std::mt19937 &rng)
{
    std::string burst;
    size_t count = 1 + Pick(rng, 2);
    for (size_t i = 0; i < count; ++i)
        burst += std::string("\r\n") + kNoiseLines[Pick(rng, kNoiseLines.size())] + "\r\n";
    return burst;
}

} // namespace cardsim
