// SoundKit through its seams: fake sound devices and a pseudo-terminal as the
// card's interface-2 port, so that the ready path, every reason not to be
// ready, the channel, the volume and the mute run on any machine.
#include "SoundKitFixture.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace soundtest;

namespace {

// Each test gets a fresh pseudo-terminal and FakeDevices. Every kit a test creates shares those
// devices, so a test steers the fake answers by setting fields of devices before or between calls.
class SoundKitTest : public ::testing::Test {
protected:
    // The backend is FakeBackend over this fixture's devices, but the port is opened by the real
    // serial opener, so only the sound side is faked. The 115200 default is the speed the tests
    // below expect the pseudo-terminal to accept.
    KitPtr Create(const std::string &port, int baud = 115200)
    {
        return KitPtr(soundkit::CreateSoundKitWith(port.c_str(), baud, std::make_unique<FakeBackend>(devices),
                                                   soundkit::OpenSerialPort));
    }
    KitPtr Create() { return Create(pty.slave); }

    // The order is port, codec, playback, capture; the tests index their expected names and errors
    // by this position.
    static std::vector<ISoundComponent *> Components(ISoundKit &kit)
    {
        return {kit.GetPort(), kit.GetCodec(), kit.GetPlayback(), kit.GetCapture()};
    }

    Pty pty;
    FakeDevices devices;
    int window = 0; // stands for the owner window's handle
};

} // namespace

// openStreams counts live FakePcm objects, so 2 means both playback and capture are open. The
// creation checks must leave 0 streams open and the port free; only OpenChannel takes them. A
// second OpenChannel returns the same open channel without opening more streams. After Close, Play
// and Record answer -EBADF, and OpenChannel brings back the same object, even with a null window.
TEST_F(SoundKitTest, AllReadyOpensTheChannelThatHoldsPortAndStreams)
{
    KitPtr kit = Create();
    ASSERT_TRUE(kit);
    const char *names[] = {"port", "codec", "playback", "capture"};
    auto components = Components(*kit);
    for (size_t i = 0; i < components.size(); ++i) {
        EXPECT_STREQ(components[i]->GetName(), names[i]);
        EXPECT_TRUE(components[i]->IsReady()) << names[i];
        EXPECT_EQ(components[i]->GetError(), 0) << names[i];
    }
    EXPECT_TRUE(PortIsFree(pty.slave)) << "the checks leave the port closed";
    EXPECT_EQ(devices.openStreams, 0);

    ISoundChannel *channel = kit->OpenChannel(&window);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsOpen());
    EXPECT_EQ(channel->GetPortName(), pty.slave);
    EXPECT_EQ(channel->GetSampleRate(), 8000);
    EXPECT_FALSE(PortIsFree(pty.slave));
    EXPECT_EQ(devices.openStreams, 2);
    EXPECT_EQ(kit->OpenChannel(&window), channel) << "one channel while it is open";
    EXPECT_EQ(devices.openStreams, 2);

    channel->Close();
    EXPECT_FALSE(channel->IsOpen());
    EXPECT_TRUE(PortIsFree(pty.slave));
    EXPECT_EQ(devices.openStreams, 0);
    const int16_t sample = 1;
    int16_t buffer[4];
    EXPECT_EQ(channel->Play(&sample, 1), -EBADF);
    EXPECT_EQ(channel->Record(buffer, 4), -EBADF);

    EXPECT_EQ(kit->OpenChannel(nullptr), channel) << "a closed channel opens again";
    EXPECT_TRUE(channel->IsOpen());
}

// The fakes return negative errors, but GetError is expected to report them positive: -ENOENT
// becomes ENOENT. A playback device that cannot open also marks the codec, while a refused format
// marks only the codec. Any component that is not ready makes OpenChannel return null and leaves
// nothing open.
TEST_F(SoundKitTest, EachMissingPartMakesItsComponentNotReady)
{
    struct Case {
        const char *what;
        int playbackError, formatError, captureError;
        std::string port;
        int baud;
        // Expected error of port, codec, playback, capture.
        int errors[4];
    };
    const std::string good = pty.slave;
    // Worked row: "no sound at all" sets both opening errors to -ENOENT. It expects codec,
    // playback and capture at ENOENT while the port stays ready.
    const Case cases[] = {
        {"no playback device", -ENOENT, 0, 0, good, 115200, {0, ENOENT, ENOENT, 0}},
        {"voice format refused", 0, -EINVAL, 0, good, 115200, {0, EINVAL, 0, 0}},
        {"no capture device", 0, 0, -ENODEV, good, 115200, {0, 0, 0, ENODEV}},
        {"no sound at all", -ENOENT, 0, -ENOENT, good, 115200, {0, ENOENT, ENOENT, ENOENT}},
        {"missing port", 0, 0, 0, "/nonexistent/ttyNOPE", 115200, {ENOENT, 0, 0, 0}},
        {"speed the port lacks", 0, 0, 0, good, 12345, {EINVAL, 0, 0, 0}},
    };
    // devices is reused from case to case. Each case sets all three error fields so that nothing
    // carries over from the previous one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        devices.playbackError = c.playbackError;
        devices.formatError = c.formatError;
        devices.captureError = c.captureError;
        KitPtr kit = Create(c.port, c.baud);
        ASSERT_TRUE(kit);
        auto components = Components(*kit);
        for (size_t i = 0; i < components.size(); ++i) {
            EXPECT_EQ(components[i]->GetError(), c.errors[i]) << components[i]->GetName();
            EXPECT_EQ(components[i]->IsReady(), c.errors[i] == 0) << components[i]->GetName();
        }
        EXPECT_EQ(kit->OpenChannel(&window), nullptr);
        EXPECT_TRUE(PortIsFree(pty.slave));
        EXPECT_EQ(devices.openStreams, 0);
    }
}

// The port is taken at two moments. A holder present at creation makes the port report EBUSY. A
// holder that arrives after the checks passed makes OpenChannel fail with no stream left open.
// Once that holder is gone, a later OpenChannel succeeds.
TEST_F(SoundKitTest, BusyPortIsNotReadyAndNeverTakenOver)
{
    {
        platform::SerialDevice holder;
        ASSERT_EQ(holder.Open(pty.slave), 0);
        KitPtr kit = Create();
        ASSERT_TRUE(kit);
        EXPECT_FALSE(kit->GetPort()->IsReady());
        EXPECT_EQ(kit->GetPort()->GetError(), EBUSY);
        EXPECT_EQ(kit->OpenChannel(&window), nullptr);
    }

    // Taken by another between the checks and the opening of the channel.
    KitPtr kit = Create();
    ASSERT_TRUE(kit->GetPort()->IsReady());
    // Kept on the heap so that it can let go of the port in mid-test through reset.
    auto holder = std::make_unique<platform::SerialDevice>();
    ASSERT_EQ(holder->Open(pty.slave), 0);
    EXPECT_EQ(kit->OpenChannel(&window), nullptr);
    EXPECT_EQ(devices.openStreams, 0) << "no stream is left open";
    holder.reset();
    ISoundChannel *channel = kit->OpenChannel(&window);
    ASSERT_NE(channel, nullptr);
    EXPECT_TRUE(channel->IsOpen());
}

// The capture check passed at creation, but the opening fails later. OpenChannel must then return
// null with the port free and the playback stream closed again (openStreams 0), and it succeeds
// once the error clears.
TEST_F(SoundKitTest, StreamThatFailsAtOpeningReleasesThePort)
{
    KitPtr kit = Create();
    ASSERT_TRUE(kit->GetCapture()->IsReady());
    devices.captureError = -EBUSY; // another program took the microphone since
    EXPECT_EQ(kit->OpenChannel(&window), nullptr);
    EXPECT_TRUE(PortIsFree(pty.slave));
    EXPECT_EQ(devices.openStreams, 0);
    devices.captureError = 0;
    EXPECT_NE(kit->OpenChannel(&window), nullptr);
}

// The range is 0 to 65535, and the volume starts at the top. Worked rows: -5 clamps to 0 and 70000
// clamps to 65535. 65535 / 4 is stored as 16383, and the mixer gets 16383.0 / 65535, about 0.25.
// FakeBackend records a level only while mixerResult is 0, so each call adds exactly one entry.
TEST_F(SoundKitTest, VolumeIsClampedIntoItsRangeAndSetOnTheMixer)
{
    KitPtr kit = Create();
    int first = -1, second = -1;
    kit->GetVolumeRange(&first, &second);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 65535);
    kit->GetVolumeRange(nullptr, nullptr);
    EXPECT_EQ(kit->GetVolume(), 65535);

    struct Case {
        int requested, stored;
        double level;
    };
    const Case cases[] = {
        {-5, 0, 0.0}, {0, 0, 0.0}, {65535 / 4, 16383, 16383.0 / 65535}, {65535, 65535, 1.0}, {70000, 65535, 1.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requested);
        devices.mixerLevels.clear();
        EXPECT_TRUE(kit->SetVolume(c.requested));
        EXPECT_EQ(kit->GetVolume(), c.stored);
        ASSERT_EQ(devices.mixerLevels.size(), 1u);
        EXPECT_DOUBLE_EQ(devices.mixerLevels[0], c.level);
    }

    // A mixer that fails with -EIO makes SetVolume fail and keeps the old volume. The next test
    // shows that -ENOENT is treated differently.
    devices.mixerResult = -EIO;
    EXPECT_FALSE(kit->SetVolume(100)) << "a control that refuses is a failure";
    EXPECT_EQ(kit->GetVolume(), 65535) << "the volume stays as it was";
}

// At volume 0 the samples still come out unchanged, because the mixer took the volume. Once the
// mixer answers -ENOENT, SetVolume still succeeds and the channel scales each sample. At 32767,
// 1000 becomes 499 and -32768 becomes -16383, consistent with scaling by volume/65535 and
// truncating toward zero.
TEST_F(SoundKitTest, PlayedSamplesAreScaledOnlyWhenNoMixerTookTheVolume)
{
    KitPtr kit = Create();
    ISoundChannel *channel = kit->OpenChannel(&window);
    ASSERT_NE(channel, nullptr);
    const std::vector<int16_t> samples = {1000, -1000, 32767, -32768};
    const int count = static_cast<int>(samples.size());

    ASSERT_TRUE(kit->SetVolume(0));
    EXPECT_EQ(channel->Play(samples.data(), count), count);
    EXPECT_EQ(devices.played, samples) << "the mixer control carries the volume";

    struct Case {
        int volume;
        std::vector<int16_t> expected;
    };
    const Case cases[] = {
        {0, {0, 0, 0, 0}},
        {65535 / 2, {499, -499, 16383, -16383}},
        {65535, samples},
    };
    devices.mixerResult = -ENOENT;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        ASSERT_TRUE(kit->SetVolume(c.volume)) << "without a control the channel keeps the volume";
        EXPECT_EQ(kit->GetVolume(), c.volume);
        devices.played.clear();
        EXPECT_EQ(channel->Play(samples.data(), count), count);
        EXPECT_EQ(devices.played, c.expected);
    }

    // A device with less room than a block takes part of it, across the
    // steps in which the samples are scaled; the rest is left to the caller.
    ASSERT_TRUE(kit->SetVolume(65535 / 2));
    devices.played.clear();
    // FakePcm takes at most writeRoom samples and lowers it by that count. The first Play
    // therefore stores 300 and leaves no room, and 2 at half volume truncates to 0.
    devices.writeRoom = 300;
    std::vector<int16_t> block(1000, 2);
    EXPECT_EQ(channel->Play(block.data(), 1000), 300);
    EXPECT_EQ(devices.played, std::vector<int16_t>(300, 0)) << "2 at half volume";
    EXPECT_EQ(channel->Play(block.data(), 1000), 0) << "a full device takes nothing";
}

// A muted Record still takes samples from the stream: two are removed from captureSource, but the
// caller gets zeros. After unmuting, the remaining 7 and 9 arrive; with the source empty, Record
// returns 0.
TEST_F(SoundKitTest, MuteSilencesTheMicrophoneButKeepsReadingIt)
{
    KitPtr kit = Create();
    ISoundChannel *channel = kit->OpenChannel(&window);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(kit->IsMuted());

    devices.captureSource = {5, -5, 7, 9};
    int16_t buffer[8] = {};
    EXPECT_TRUE(kit->SetMute(1));
    EXPECT_TRUE(kit->IsMuted());
    EXPECT_EQ(channel->Record(buffer, 2), 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(devices.captureSource.size(), 2u) << "the stream was drained";

    EXPECT_TRUE(kit->SetMute(0));
    EXPECT_FALSE(kit->IsMuted());
    EXPECT_EQ(channel->Record(buffer, 8), 2);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[1], 9);
    EXPECT_EQ(channel->Record(buffer, 8), 0) << "nothing waiting";

    // The argument rules: a null buffer with count 0 is allowed, while a null buffer with a
    // positive count, or a negative count, gives -EINVAL.
    EXPECT_EQ(channel->Play(nullptr, 0), 0);
    EXPECT_EQ(channel->Play(nullptr, 3), -EINVAL);
    EXPECT_EQ(channel->Record(buffer, -1), -EINVAL);
}

// reset goes through KitDeleter to ReleaseSoundKit. Releasing a kit with an open channel must free
// the port and close both streams.
TEST_F(SoundKitTest, ReleaseClosesAnOpenChannelAndIgnoresNull)
{
    ReleaseSoundKit(nullptr);
    KitPtr kit = Create();
    ASSERT_NE(kit->OpenChannel(&window), nullptr);
    ASSERT_FALSE(PortIsFree(pty.slave));
    kit.reset();
    EXPECT_TRUE(PortIsFree(pty.slave));
    EXPECT_EQ(devices.openStreams, 0);
}

// Uses the public CreateSoundKit rather than the fixture. A null or empty port, or a zero or
// negative speed, must give null and leave the port untouched.
TEST(SoundKitCreate, RefusesMissingPortOrSpeed)
{
    Pty pty;
    EXPECT_EQ(CreateSoundKit(nullptr, 115200), nullptr);
    EXPECT_EQ(CreateSoundKit("", 115200), nullptr);
    EXPECT_EQ(CreateSoundKit(pty.slave.c_str(), 0), nullptr);
    EXPECT_EQ(CreateSoundKit(pty.slave.c_str(), -115200), nullptr);
    EXPECT_TRUE(PortIsFree(pty.slave));
}
