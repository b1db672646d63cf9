// SoundKit on the real ALSA library: the exported factory on this machine's
// default devices, and the whole audio path on ALSA's "null" device, which
// takes and gives samples without sound hardware.
#include "SoundKitFixture.h"

#include "platform/FileUtil.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

using namespace soundtest;

namespace {

// A fresh ALSA configuration for this test: ALSA reads its configuration
// again when ALSA_CONFIG_PATH names other files.
struct AlsaConfig {
    // The file goes under env.root, and ALSA_CONFIG_PATH is set to it through env.
    explicit AlsaConfig(const std::string &text)
    {
        path = env.root + "/asound.conf";
        EXPECT_TRUE(platform::WriteFileAtomically(path, text));
        env.Set("ALSA_CONFIG_PATH", path);
    }
    platform_testing::TempEnvironment env;
    std::string path;
};

} // namespace

TEST(AlsaSoundKit, WithoutSoundDevicesTheKitIsNotReadyAndHoldsNothing)
{
    // A configuration with no PCM definitions leaves "default" unresolved, so only the port check
    // can pass.
    AlsaConfig config("# no devices\n");
    Pty pty;
    KitPtr kit(CreateSoundKit(pty.slave.c_str(), 115200));
    // CreateSoundKit still returns an object when checks fail; only its components report the
    // failure.
    ASSERT_TRUE(kit) << "an object that answers not ready, not null";
    EXPECT_TRUE(kit->GetPort()->IsReady());
    EXPECT_FALSE(kit->GetPlayback()->IsReady());
    EXPECT_NE(kit->GetPlayback()->GetError(), 0);
    EXPECT_FALSE(kit->GetCodec()->IsReady());
    EXPECT_FALSE(kit->GetCapture()->IsReady());
    EXPECT_EQ(kit->OpenChannel(nullptr), nullptr);
    // The port is free both before and after release, because Check closed it and OpenChannel
    // never opened it.
    EXPECT_TRUE(PortIsFree(pty.slave));
    kit.reset();
    EXPECT_TRUE(PortIsFree(pty.slave));
}

TEST(AlsaSoundKit, FileDevicesCarryACallBothWaysWithTheVolumeApplied)
{
    AlsaConfig config("");
    const std::string played = config.env.root + "/played.raw";
    const std::string microphone = config.env.root + "/microphone.raw";
    std::vector<int16_t> spoken(1600), voice(1600);
    for (size_t i = 0; i < spoken.size(); ++i) {
        // The values stay between -10000 and 9999; for example, i = 1 gives 97 - 10000 = -9903.
        spoken[i] = static_cast<int16_t>(static_cast<int>(i * 97 % 20000) - 10000);
        voice[i] = static_cast<int16_t>(static_cast<int>(i * 131 % 30000) - 15000);
    }
    ASSERT_TRUE(platform::WriteFileAtomically(microphone, EncodeSamples(spoken)));
    ASSERT_TRUE(platform::WriteFileAtomically(config.path, FileDeviceConfig(played, microphone)));

    Pty pty;
    KitPtr kit(CreateSoundKit(pty.slave.c_str(), 115200));
    ASSERT_TRUE(kit);
    for (ISoundComponent *c : {kit->GetPort(), kit->GetCodec(), kit->GetPlayback(), kit->GetCapture()})
        ASSERT_TRUE(c->IsReady()) << c->GetName() << " error " << c->GetError();
    ISoundChannel *channel = kit->OpenChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    // A file device has no volume control, so SetMixerVolume yields -ENOENT and the channel scales
    // samples itself.
    ASSERT_TRUE(kit->SetVolume(kSoundKitVolumeMax / 4)) << "a device without controls: the channel scales";
    ASSERT_TRUE(channel->Start());

    // Each sample the card sends is answered by one sample read from the microphone file, in
    // order.
    EXPECT_EQ(CardExchange(pty.master, voice), spoken) << "the card hears the microphone file";
    channel->Stop();
    // The kit is released before the file is read, so the file holds everything played.
    kit.reset(); // the file device writes out what it still holds

    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(played, bytes));
    std::vector<int16_t> expected(voice.size());
    for (size_t i = 0; i < voice.size(); ++i)
        expected[i] = static_cast<int16_t>(voice[i] * (kSoundKitVolumeMax / 4) / kSoundKitVolumeMax);
    EXPECT_EQ(DecodeSamples(bytes), expected) << "the card's voice at a quarter of the volume";
}

TEST(AlsaSoundKit, NullDeviceCarriesTheVoiceFormatBothWays)
{
    Pty pty;
    KitPtr kit(soundkit::CreateSoundKitWith(pty.slave.c_str(), 230400, soundkit::CreateAlsaBackend("null"),
                                            soundkit::OpenSerialPort));
    ASSERT_TRUE(kit);
    for (ISoundComponent *c : {kit->GetPort(), kit->GetCodec(), kit->GetPlayback(), kit->GetCapture()})
        EXPECT_TRUE(c->IsReady()) << c->GetName() << " error " << c->GetError();

    ISoundChannel *channel = kit->OpenChannel(nullptr);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(PortIsFree(pty.slave));
    std::vector<int16_t> tone(400);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<int16_t>((i % 16) * 1000);
    // At full volume Play writes straight through, and the null device takes all 400 samples.
    EXPECT_EQ(channel->Play(tone.data(), static_cast<int>(tone.size())), 400);

    // "null" has no controls: the volume is kept and applied to the samples.
    EXPECT_TRUE(kit->SetVolume(30000));
    EXPECT_EQ(kit->GetVolume(), 30000);
    EXPECT_EQ(channel->Play(tone.data(), 200), 200);

    std::vector<int16_t> heard(160, 1);
    // The null device may return any count from 0 to 160, so only the range is checked.
    const int n = channel->Record(heard.data(), static_cast<int>(heard.size()));
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 160);

    channel->Close();
    // Close releases the port at once, with no need to destroy the kit.
    EXPECT_TRUE(PortIsFree(pty.slave));
}
