// What a misbehaving card puts on the wire between its answers: garbage
// (binary bytes, lines without a colon, over-long lines, 0xFF runs, lone
// carriage returns) and noise (well-formed lines nobody asked for).
#pragma once

#include <random>
#include <string>

namespace cardsim {

// Each burst ends with "\r\n", so that it never runs into the answer that
// follows it. Runs of random bytes start with a byte of 0x80 or more and
// never contain '+', ':', '\r' or '\n', so a burst cannot spell a response
// prefix the engine would act on.
std::string MakeGarbage(std::mt19937 &rng);

// One or two framed lines of unknown unsolicited codes such as "+XYZ: 1".
std::string MakeNoise(std::mt19937 &rng);

} // namespace cardsim
