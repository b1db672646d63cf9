// Synthesises the dashboard's sounds: soft bell tones (a few decaying
// partials each), mixed, faded at both ends and normalised to the same
// peak. Rerun it after changing a sound here and commit what it writes:
//
//   wavegen <source root>/music
//
// Every file is a 16-bit mono PCM wave at 22050 Hz.
//   ring.wav       incoming call: a two-bar phrase with a rest at its end, so
//                  that it loops evenly
//   sms.wav        new message: two rising notes
//   connected.wav  call connected: a short rising triad
//   ringend.wav    call ended: two falling notes
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
// Peak level of every file: -3 dBFS leaves room for the player's mixing.
constexpr double kPeak = 0.708;

struct Note {
    double start;    // seconds
    double midi;     // pitch as a MIDI note number
    double length;   // seconds until the tone has died away
    double loudness; // relative
};

double Frequency(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// A bell-like tone: the fundamental with two quieter partials that decay
// faster, a 4 ms attack and an exponential decay.
void AddNote(std::vector<double> &mix, const Note &note)
{
    struct Partial {
        double ratio, level, decay;
    };
    static const Partial partials[] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 1.8}, {3.01, 0.12, 2.6}, {4.2, 0.05, 3.5}};
    double f = Frequency(note.midi);
    size_t first = static_cast<size_t>(note.start * kRate);
    size_t count = static_cast<size_t>(note.length * kRate);
    if (mix.size() < first + count) mix.resize(first + count, 0.0);
    for (size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kRate;
        double attack = std::min(1.0, t / 0.004);
        double sample = 0;
        for (const Partial &partial : partials) {
            double envelope = std::exp(-t * 6.0 * partial.decay / note.length);
            sample += partial.level * envelope * std::sin(2 * kPi * f * partial.ratio * t);
        }
        mix[first + i] += note.loudness * attack * sample;
    }
}

std::vector<int16_t> Render(const std::vector<Note> &notes, double total)
{
    std::vector<double> mix(static_cast<size_t>(total * kRate), 0.0);
    for (const Note &note : notes)
        AddNote(mix, note);
    mix.resize(static_cast<size_t>(total * kRate));
    // Fade the last 30 ms so that the file ends in silence.
    size_t fade = kRate * 30 / 1000;
    for (size_t i = 0; i < fade && i < mix.size(); ++i)
        mix[mix.size() - 1 - i] *= static_cast<double>(i) / fade;
    double peak = 0;
    for (double sample : mix)
        peak = std::max(peak, std::fabs(sample));
    std::vector<int16_t> pcm(mix.size());
    for (size_t i = 0; i < mix.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(mix[i] / peak * kPeak * 32767.0));
    return pcm;
}

void Put32(std::FILE *file, uint32_t value)
{
    unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                              static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

void Put16(std::FILE *file, uint16_t value)
{
    unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

bool WriteWave(const std::string &path, const std::vector<int16_t> &pcm)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    Put32(file, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    Put32(file, 16);
    Put16(file, 1); // PCM
    Put16(file, 1); // mono
    Put32(file, kRate);
    Put32(file, kRate * 2);
    Put16(file, 2);
    Put16(file, 16);
    std::fwrite("data", 1, 4, file);
    Put32(file, dataBytes);
    for (int16_t sample : pcm)
        Put16(file, static_cast<uint16_t>(sample));
    bool ok = std::fclose(file) == 0;
    std::printf("%s %s (%.2f s)\n", ok ? "wrote" : "FAILED", path.c_str(), static_cast<double>(pcm.size()) / kRate);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: wavegen <folder>\n");
        return 2;
    }
    std::string folder = std::string(argv[1]) + "/";
    // E major: E5 = 76, G#5 = 80, B5 = 83, E6 = 88.
    std::vector<Note> ring;
    const double phrase[][2] = {{0.00, 88}, {0.16, 83}, {0.32, 88}, {0.48, 83}, {0.64, 80}, {0.80, 83}};
    for (int bar = 0; bar < 2; ++bar)
        for (const auto &step : phrase)
            ring.push_back({bar * 1.2 + step[0], step[1], 0.5, 1.0});
    bool ok = WriteWave(folder + "ring.wav", Render(ring, 2.8));
    ok = WriteWave(folder + "sms.wav", Render({{0.0, 83, 0.45, 0.9}, {0.13, 88, 0.7, 1.0}}, 0.85)) && ok;
    ok = WriteWave(folder + "connected.wav",
                   Render({{0.0, 76, 0.4, 0.9}, {0.09, 80, 0.4, 0.9}, {0.18, 83, 0.6, 1.0}}, 0.8)) &&
         ok;
    ok = WriteWave(folder + "ringend.wav", Render({{0.0, 83, 0.4, 1.0}, {0.16, 76, 0.6, 0.9}}, 0.8)) && ok;
    return ok ? 0 : 1;
}
