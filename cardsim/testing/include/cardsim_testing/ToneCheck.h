// Test helper: how much of a block of 8000 Hz samples is one tone, so that a
// test can tell the card's test tone (or the PC's) from silence, noise or
// another tone, whatever its phase and wherever the block starts.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cardsim_testing {

// The share of the block's power at hz (Goertzel over the whole block):
// about 1 for a pure tone of that frequency, near 0 for other tones, noise
// and silence.
inline double ToneShare(const std::vector<int16_t> &samples, double hz, double rate = 8000)
{
    if (samples.empty()) return 0;
    const double w = 2 * M_PI * hz / rate;
    const double coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0, energy = 0;
    for (int16_t sample : samples) {
        const double s0 = sample + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
        energy += static_cast<double>(sample) * sample;
    }
    if (energy == 0) return 0;
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * power / (static_cast<double>(samples.size()) * energy);
}

// The median share of hz over the block's 20 ms pieces (160 samples): a
// tone with gaps (samples dropped on the way, which break its phase) still
// counts as the tone, where one share over the whole block would not.
inline double ToneShareOfPieces(const std::vector<int16_t> &samples, double hz, double rate = 8000)
{
    constexpr size_t kPiece = 160;
    std::vector<double> shares;
    for (size_t at = 0; at + kPiece <= samples.size(); at += kPiece)
        shares.push_back(
            ToneShare(std::vector<int16_t>(samples.begin() + at, samples.begin() + at + kPiece), hz, rate));
    if (shares.empty()) return 0;
    std::nth_element(shares.begin(), shares.begin() + shares.size() / 2, shares.end());
    return shares[shares.size() / 2];
}

// The root mean square of the block (a tone of peak A has about A / 1.414).
inline double Rms(const std::vector<int16_t> &samples)
{
    if (samples.empty()) return 0;
    double energy = 0;
    for (int16_t sample : samples)
        energy += static_cast<double>(sample) * sample;
    return std::sqrt(energy / static_cast<double>(samples.size()));
}

} // namespace cardsim_testing
