// The shipped sounds where the main window looks for them ("..\music\"
// beside the program folder): plain PCM waves that any player reads, short,
// at one loudness, starting and ending in silence so that a looped ring
// does not click.
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

uint32_t Read32(const std::vector<unsigned char> &bytes, size_t at)
{
    // The top byte is widened before its 24-bit shift, because a byte of 0x80 or more shifted as
    // an int would overflow into the sign bit.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

uint16_t Read16(const std::vector<unsigned char> &bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

} // namespace

TEST(SoundFilesTest, EverySoundIsAShortNormalisedPcmWave)
{
    struct Case {
        const char *file;
        double longestSeconds;
    };
    for (Case sound :
         {Case{"ring.wav", 3.0}, Case{"sms.wav", 1.0}, Case{"connected.wav", 1.0}, Case{"ringend.wav", 1.0}}) {
        SCOPED_TRACE(sound.file);
        std::string path =
            platform::Paths::Resolve(platform::Paths::ProgramFolder(), std::string("..\\music\\") + sound.file);
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Read16(bytes, 20), 1);  // PCM
        EXPECT_EQ(Read16(bytes, 22), 1);  // mono
        EXPECT_EQ(Read16(bytes, 34), 16); // bits
        uint32_t rate = Read32(bytes, 24);
        EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
        uint32_t dataBytes = Read32(bytes, 40);
        // Asserted before the sample loop, so every sample read below stays inside the file.
        ASSERT_EQ(bytes.size(), 44u + dataBytes);
        EXPECT_EQ(Read32(bytes, 4), 36u + dataBytes);
        size_t samples = dataBytes / 2;
        double seconds = static_cast<double>(samples) / rate;
        EXPECT_GT(seconds, 0.3);
        EXPECT_LE(seconds, sound.longestSeconds);
        int peak = 0;
        for (size_t i = 0; i < samples; ++i)
            peak = std::max(peak, std::abs(static_cast<int16_t>(Read16(bytes, 44 + 2 * i))));
        // Normalised to -3 dBFS.
        EXPECT_NEAR(peak / 32767.0, 0.708, 0.01);
        EXPECT_LE(std::abs(static_cast<int16_t>(Read16(bytes, 44))), 200);
        EXPECT_LE(std::abs(static_cast<int16_t>(Read16(bytes, 44 + 2 * (samples - 1)))), 200);
    }
}
