// A call's audio carried by the channel between a pseudo-terminal standing
// for the card's interface-2 port and fake sound devices: both directions in
// step, the byte order of the port, volume and mute, dropping instead of
// queueing, and stopping.
#include "SoundChannel.h"
#include "SoundKitFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <poll.h>

using namespace soundtest;

namespace {

std::vector<int16_t> Pattern(size_t count, int16_t first)
{
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = static_cast<int16_t>(first + static_cast<int>(i) * 37 - 30000 * static_cast<int>(i % 3 == 0));
    return samples;
}

class AudioPumpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kit = KitPtr(soundkit::CreateSoundKitWith(pty.slave.c_str(), 115200, std::make_unique<FakeBackend>(devices),
                                                  soundkit::OpenSerialPort));
        ASSERT_TRUE(kit);
        channel = static_cast<soundkit::CSoundChannel *>(kit->OpenChannel(nullptr));
        ASSERT_NE(channel, nullptr);
    }

    void CardSends(const std::vector<int16_t> &samples, size_t piece = 0)
    {
        ASSERT_TRUE(soundtest::CardSends(pty.master, samples, piece));
    }
    std::vector<int16_t> CardReceives(size_t count) { return soundtest::CardReceives(pty.master, count); }
    std::vector<int16_t> Exchange(const std::vector<int16_t> &samples)
    {
        return soundtest::CardExchange(pty.master, samples);
    }
    static constexpr size_t kFrame = soundkit::CAudioPump::kStepSamples;
    bool PlayedReaches(size_t count)
    {
        return devices.WaitFor([&] { return devices.played.size() >= count; });
    }
    void SetCapture(std::vector<int16_t> samples)
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        devices.captureSource = std::move(samples);
    }
    std::vector<int16_t> Played()
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        return devices.played;
    }

    Pty pty;
    FakeDevices devices;
    KitPtr kit;
    soundkit::CSoundChannel *channel = nullptr;
};

} // namespace

TEST_F(AudioPumpTest, CarriesBothWaysSampleForSampleInTheCardsByteOrder)
{
    // Lines the card wrote before the call are not sound.
    ASSERT_EQ(write(pty.master, "\r\nRING\r\n", 8), 8);
    const std::vector<int16_t> microphone = Pattern(700, 5);
    SetCapture(microphone);
    ASSERT_TRUE(channel->Start());
    EXPECT_TRUE(channel->Start()) << "starting a running channel changes nothing";

    const std::vector<int16_t> voice = Pattern(480, -7);
    const std::vector<int16_t> heard = Exchange(voice);
    ASSERT_TRUE(PlayedReaches(voice.size()));
    EXPECT_EQ(Played(), voice) << "nothing but the samples the card sent, whole and in order";
    EXPECT_EQ(heard, std::vector<int16_t>(microphone.begin(), microphone.begin() + 480))
        << "one microphone sample for each sample of the card";
    channel->Stop();
    const soundkit::PumpCounts counts = channel->Counts();
    EXPECT_EQ(counts.fromCard, 480u);
    EXPECT_EQ(counts.played, 480u);
    EXPECT_EQ(counts.toCard, 480u);
    EXPECT_EQ(counts.silence, 0u);
    EXPECT_EQ(counts.droppedToPc + counts.droppedToCard, 0u);
}

TEST_F(AudioPumpTest, VolumeScalesWhatIsPlayedAndMuteOrAMissingMicrophoneSendsSilence)
{
    devices.mixerResult = -ENOENT; // no volume control: the channel scales
    ASSERT_TRUE(kit->SetVolume(kSoundKitVolumeMax / 2));
    SetCapture(Pattern(160, 100));
    ASSERT_TRUE(channel->Start());

    const std::vector<int16_t> voice(160, 20000);
    CardSends(voice);
    ASSERT_TRUE(PlayedReaches(160));
    const std::vector<int16_t> played = Played();
    EXPECT_EQ(played.front(), static_cast<int16_t>(20000 * (kSoundKitVolumeMax / 2) / kSoundKitVolumeMax));
    EXPECT_EQ(CardReceives(160), Pattern(160, 100));

    // Muted, the microphone is still read (it does not run over) but the
    // card hears silence.
    SetCapture(Pattern(160, 100));
    ASSERT_TRUE(kit->SetMute(1));
    CardSends(voice);
    EXPECT_EQ(CardReceives(160), std::vector<int16_t>(160, 0));
    EXPECT_TRUE(devices.WaitFor([&] { return devices.captureSource.empty(); }));

    // No microphone samples at all: the card still gets its 20 ms, silent.
    ASSERT_TRUE(kit->SetMute(0));
    CardSends(voice);
    EXPECT_EQ(CardReceives(160), std::vector<int16_t>(160, 0));
    channel->Stop();
    EXPECT_EQ(channel->Counts().silence, 160u);
}

TEST_F(AudioPumpTest, DropsWhatASlowSideCannotTakeInsteadOfQueueingIt)
{
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        devices.writeRoom = 100; // the playback device is full after 100 samples
    }
    ASSERT_TRUE(channel->Start());
    Exchange(Pattern(480, 1));
    EXPECT_EQ(Played().size(), 100u);

    // When the device has room again, what it plays is what the card sends
    // now, not what was waiting.
    {
        std::lock_guard<std::mutex> guard(devices.lock);
        devices.writeRoom = INT_MAX;
    }
    const std::vector<int16_t> later = Pattern(160, 999);
    Exchange(later);
    ASSERT_TRUE(PlayedReaches(260));
    const std::vector<int16_t> played = Played();
    EXPECT_EQ(std::vector<int16_t>(played.begin() + 100, played.end()), later);

    // A card that stops reading its port: the microphone samples it cannot
    // take are dropped, the card's voice keeps playing.
    const size_t flood = 48000; // 6 s, more than the port's buffers hold
    for (size_t at = 0; at < flood; at += 4000)
        CardSends(Pattern(4000, static_cast<int16_t>(at)));
    ASSERT_TRUE(PlayedReaches(260 + flood));
    channel->Stop();
    const soundkit::PumpCounts counts = channel->Counts();
    EXPECT_EQ(counts.droppedToPc, 380u);
    EXPECT_GT(counts.droppedToCard, 0u) << "the port's buffers filled up and the rest was dropped";
    EXPECT_EQ(counts.toCard + counts.droppedToCard, counts.fromCard) << "every sample answered or dropped";
}

TEST_F(AudioPumpTest, StopAndCloseEndTheThreadsAndAChannelStartsAgain)
{
    ASSERT_TRUE(channel->Start());
    channel->Stop(); // both threads are blocked waiting: they end at once
    channel->Stop();
    EXPECT_GE(devices.restarts, 3) << "both streams started fresh, playback dropped at the stop";

    ASSERT_TRUE(channel->Start());
    CardSends(Pattern(160, 3));
    ASSERT_TRUE(PlayedReaches(160));
    CardReceives(160);
    channel->Close(); // while running
    EXPECT_FALSE(channel->IsOpen());
    EXPECT_TRUE(PortIsFree(pty.slave));
    EXPECT_FALSE(channel->Start()) << "a closed channel carries nothing";

    ASSERT_EQ(kit->OpenChannel(nullptr), channel);
    ASSERT_TRUE(channel->Start());
    EXPECT_EQ(channel->Counts().fromCard, 0u) << "counted afresh";
    kit.reset(); // released while running
}

TEST_F(AudioPumpTest, ACardPulledOutEndsTheThreadsAndStopStillReturns)
{
    ASSERT_TRUE(channel->Start());
    CardSends(Pattern(160, 3));
    ASSERT_TRUE(PlayedReaches(160));
    close(pty.master);
    pty.master = -1;
    channel->Stop();
    channel->Close();
}
