// The wave player against ALSA's null device (a test configuration, so that
// no sound card or sound server is needed): a sound runs to its end, a
// looped one starts again until stopped, and what cannot play says so.
#include "platform/FileUtil.h"
#include "platform/WavePlayer.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// A short mono 16-bit PCM wave of silence.
std::string SilentWave(uint32_t rate, uint32_t samples)
{
    auto put32 = [](std::string &out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [](std::string &out, uint16_t v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>(v >> 8);
    };
    const uint32_t data = samples * 2;
    std::string wave = "RIFF";
    put32(wave, 36 + data);
    wave += "WAVEfmt ";
    put32(wave, 16);
    put16(wave, 1); // PCM
    put16(wave, 1); // mono
    put32(wave, rate);
    put32(wave, rate * 2);
    put16(wave, 2);
    put16(wave, 16);
    wave += "data";
    put32(wave, data);
    wave.append(data, '\0');
    return wave;
}

class WavePlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every PCM of this process is ALSA's null device.
        const std::string config = env.root + "/asound.conf";
        ASSERT_TRUE(platform::WriteFileAtomically(config, "pcm.!default { type null }\n"));
        env.Set("ALSA_CONFIG_PATH", config);
        env.Unset("PULSE_SERVER");
        wave = env.root + "/beep.wav";
        ASSERT_TRUE(platform::WriteFileAtomically(wave, SilentWave(8000, 160))); // 20 ms
    }

    platform_testing::TempEnvironment env;
    std::string wave;
};

TEST_F(WavePlayerTest, ASoundRunsToItsEndOnce)
{
    platform::CWavePlayer &player = platform::WavePlayer();
    const uint64_t before = player.Completions();
    if (!player.Play(wave, false)) GTEST_SKIP() << "the sound service cannot open ALSA's null device here";
    EXPECT_TRUE(player.WaitForCompletions(before + 1));
    EXPECT_EQ(player.Completions(), before + 1);
    EXPECT_FALSE(player.WaitForCompletions(before + 2)); // not looped: it has ended
}

TEST_F(WavePlayerTest, ALoopedSoundStartsAgainUntilStopped)
{
    platform::CWavePlayer &player = platform::WavePlayer();
    const uint64_t before = player.Completions();
    if (!player.Play(wave, true)) GTEST_SKIP() << "the sound service cannot open ALSA's null device here";
    EXPECT_TRUE(player.WaitForCompletions(before + 3));
    player.Stop();
    const uint64_t stopped = player.Completions();
    EXPECT_FALSE(player.WaitForCompletions(stopped + 1));
    // Another sound replaces it.
    EXPECT_TRUE(player.Play(wave, false));
    EXPECT_TRUE(player.WaitForCompletions(stopped + 1));
}

TEST_F(WavePlayerTest, WhatCannotPlayIsRefused)
{
    platform::CWavePlayer &player = platform::WavePlayer();
    EXPECT_FALSE(player.Play(env.root + "/none.wav", false));
    EXPECT_FALSE(player.Play("", true));
    EXPECT_FALSE(player.WaitForCompletions(player.Completions() + 1));
    player.Stop(); // nothing playing: nothing happens
}

} // namespace
