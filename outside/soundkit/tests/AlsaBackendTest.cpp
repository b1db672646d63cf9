// SoundKit on the real ALSA library: the exported factory on this machine's
// default devices, and the whole audio path on ALSA's "null" device, which
// takes and gives samples without sound hardware.
#include "SoundKitFixture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace soundtest;

namespace {

bool DefaultPlaybackExists()
{
    std::unique_ptr<soundkit::IPcm> pcm;
    return soundkit::CreateAlsaBackend("default")->OpenPcm(soundkit::PcmStream::Playback, pcm) == 0;
}

} // namespace

TEST(AlsaSoundKit, WithoutSoundHardwareTheKitIsNotReadyAndHoldsNothing)
{
    if (DefaultPlaybackExists()) GTEST_SKIP() << "this machine has a playback device";
    Pty pty;
    KitPtr kit(CreateSoundKit(pty.slave.c_str(), 115200));
    ASSERT_TRUE(kit) << "an object that answers not ready, not null";
    EXPECT_TRUE(kit->GetPort()->IsReady());
    EXPECT_FALSE(kit->GetPlayback()->IsReady());
    EXPECT_NE(kit->GetPlayback()->GetError(), 0);
    EXPECT_FALSE(kit->GetCodec()->IsReady());
    EXPECT_EQ(kit->OpenChannel(nullptr), nullptr);
    EXPECT_TRUE(PortIsFree(pty.slave));
    kit.reset();
    EXPECT_TRUE(PortIsFree(pty.slave));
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
    EXPECT_EQ(channel->Play(tone.data(), static_cast<int>(tone.size())), 400);

    // "null" has no controls: the volume is kept and applied to the samples.
    EXPECT_TRUE(kit->SetVolume(30000));
    EXPECT_EQ(kit->GetVolume(), 30000);
    EXPECT_EQ(channel->Play(tone.data(), 200), 200);

    std::vector<int16_t> heard(160, 1);
    const int n = channel->Record(heard.data(), static_cast<int>(heard.size()));
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 160);

    channel->Close();
    EXPECT_TRUE(PortIsFree(pty.slave));
}
