// A call's audio through the PC, end to end: the simulated card routes call
// audio to the PC and plays its test tone on interface 2; the device session
// opens the real SoundKit on that port and on ALSA devices that are files
// (the "file" plugin over "null", from a test configuration), and the call
// manager starts and stops the audio with the call.
#include "card/MobileManager.h"
#include "card/ServiceLibrary.h"
#include "card/SoundKitLibrary.h"
#include "card/contacts/MobileManagerSession.h"
#include "card/contacts/PhonebookSet.h"
#include "card/voice/CallManager.h"
#include "card/voice/MobileManagerCallSession.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "cardsim_testing/ToneCheck.h"
#include "voice_testing/FakeVoice.h"

#include "SoundKit.h"
#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform/FileUtil.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace carddash;
using namespace carddash::voice;
using cardsim_testing::Rms;
using cardsim_testing::ToneShare;
using cardsim_testing::ToneShareOfPieces;

namespace {

constexpr int kCardToneHz = 600;
constexpr int kCardToneLevel = 9000;
constexpr int kMicrophoneHz = 1400;
constexpr int kMicrophoneLevel = 6000;

struct Owner : IMobileManagerOwner {
    void Post(DashEvent) override {}
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int) override {}
    void ShowHangUpDisplay() override {}
    void ShowReconnectingDisplay() override {}
    void ShowDialError(const std::string &) override {}
};

struct SilentNotes : IKeyNoteOutput {
    void PlayNote(int, int, uint32_t) override {}
};

std::string Encode(const std::vector<int16_t> &samples)
{
    std::string bytes;
    for (int16_t s : samples) {
        bytes += static_cast<char>(static_cast<uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<uint16_t>(s) >> 8);
    }
    return bytes;
}

std::vector<int16_t> Decode(const std::string &bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

std::vector<int16_t> Slice(const std::vector<int16_t> &samples, size_t from, size_t count)
{
    from = std::min(from, samples.size());
    return std::vector<int16_t>(samples.begin() + from, samples.begin() + std::min(samples.size(), from + count));
}

class CallAudioCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The PC's sound devices: playback into a file, a microphone that
        // says a 1400 Hz tone for ten seconds.
        played = env.root + "/played.raw";
        microphone.resize(10 * 8000);
        for (size_t i = 0; i < microphone.size(); ++i)
            microphone[i] = static_cast<int16_t>(
                std::lround(kMicrophoneLevel * std::sin(2 * M_PI * kMicrophoneHz * static_cast<double>(i) / 8000)));
        ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/microphone.raw", Encode(microphone)));
        const std::string config = "pcm.!default {\n  type asym\n"
                                   "  playback.pcm { type file slave.pcm { type null } file \"" +
                                   played +
                                   "\" format \"raw\" }\n"
                                   "  capture.pcm { type file slave.pcm { type null } file \"/dev/null\" infile \"" +
                                   env.root + "/microphone.raw\" format \"raw\" }\n}\n";
        ASSERT_TRUE(platform::WriteFileAtomically(env.root + "/asound.conf", config));
        env.Set("ALSA_CONFIG_PATH", env.root + "/asound.conf");

        const std::string table = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, table);
        card = std::make_unique<cardsim_testing::StartedCard>([&](cardsim::Options &options) {
            options.deviceTablePath = table;
            options.state.ruim = cardsim::RuimState::Unsupported;
            options.state.voice.sound = {true, kCardToneHz, kCardToneLevel};
        });
        ASSERT_STARTED(*card);
        (*card)->SetCallTiming(-1, 60000);
        devices = platform::CreateDeviceEnumerator();
        auto library = std::make_unique<CSoundKitLibrary>();
        sound = library.get();
        session =
            std::make_unique<CMobileManager>(owner, *devices, std::make_unique<CServiceLibrary>(), std::move(library));
        phonebookSession = std::make_unique<contacts::CMobileManagerSession>(*session, owner);
        stores = std::make_unique<contacts::CPhonebookSet>(*phonebookSession);
        callSession =
            std::make_unique<CMobileManagerCallSession>(*session, *stores, prompt, std::make_unique<SilentNotes>());
        book = std::make_unique<CCallRecordBook>(env.root + "/callrecord.txt");
        calls = std::make_unique<CCallManager>(*callSession, *book, env.root + "/Config.ini");
        calls->SetListener(&listener);
        callSession->Attach(calls.get());
        ASSERT_TRUE(session->OpenDevice()) << session->ErrorText();
        ASSERT_NE(sound->Channel(), nullptr) << "the sound library opened its channel on interface 2";
        ASSERT_TRUE(callSession->RoutesAudioThroughPC());
    }
    void TearDown() override { EndSession(); }
    void EndSession()
    {
        if (callSession) callSession->Attach(nullptr);
        session.reset();
        callSession.reset();
        calls.reset();
        card.reset();
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    std::string played;
    std::vector<int16_t> microphone;
    Owner owner;
    card_testing::ScriptedMessagePrompt prompt;
    voice_testing::RecordingListener listener;
    std::unique_ptr<cardsim_testing::StartedCard> card;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    CSoundKitLibrary *sound = nullptr;
    std::unique_ptr<CMobileManager> session;
    std::unique_ptr<contacts::CMobileManagerSession> phonebookSession;
    std::unique_ptr<contacts::CPhonebookSet> stores;
    std::unique_ptr<CMobileManagerCallSession> callSession;
    std::unique_ptr<CCallRecordBook> book;
    std::unique_ptr<CCallManager> calls;
};

} // namespace

TEST_F(CallAudioCard, AConnectedCallCarriesTheCardsToneToThePcAndTheMicrophoneToTheCard)
{
    ISoundKit *kit = sound->Kit();
    ASSERT_TRUE(kit->SetVolume(kSoundKitVolumeMax / 2)) << "the dial pad's volume, half way";
    ASSERT_TRUE(calls->Dial("10086", ""));
    EXPECT_EQ((*card)->CallSoundHeard().size(), 0u) << "no sound before the call connects";
    ASSERT_TRUE((*card)->RemoteAnswer());
    ASSERT_TRUE(listener.WaitFor("connected"));

    // One second of the call: the card heard the microphone, sample for
    // sample from its start (a sample the card was owed and did not get
    // would have left a gap).
    ASSERT_TRUE((*card)->WaitCallSoundHeard(8000, 20000)) << (*card)->Control("call sound");
    const std::vector<int16_t> heard = (*card)->CallSoundHeard();
    EXPECT_EQ(Slice(heard, 0, 8000), Slice(microphone, 0, 8000));
    EXPECT_GT(ToneShare(Slice(heard, 0, 8000), kMicrophoneHz), 0.95);

    // Muted, the card hears silence from then on.
    ASSERT_TRUE(kit->SetMute(1));
    const size_t muted = (*card)->CallSoundStatus().heard;
    ASSERT_TRUE((*card)->WaitCallSoundHeard(muted + 1600, 20000));
    const std::vector<int16_t> tail = Slice((*card)->CallSoundHeard(), muted + 800, 800);
    EXPECT_EQ(tail, std::vector<int16_t>(800, 0));

    calls->Hangup();
    EXPECT_FALSE((*card)->CallSoundStatus().running) << "the call is over on the card";
    const uint64_t sent = (*card)->CallSoundStatus().sent;
    EndSession(); // the session closes the sound devices: the playback file is complete

    // The PC played the card's tone at half the volume: at most what the
    // card sent, nothing else.
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(played, bytes));
    const std::vector<int16_t> pc = Decode(bytes);
    ASSERT_GE(pc.size(), 8000u - 320u) << "at least the second the card heard back, but for the device's 40 ms";
    // The card's end-of-call line on interface 2 ("\r\n+ZCEND: 0\r\n", six
    // samples) may still reach the speaker before the call manager stops the
    // audio: a click, nothing more.
    EXPECT_LE(pc.size(), sent + 6);
    const std::vector<int16_t> body = Slice(pc, 400, pc.size() - 800);
    // On a busy machine the card drops tone samples the PC did not read in
    // time: judged piece by piece, the gaps do not hide the tone.
    EXPECT_GT(ToneShareOfPieces(body, kCardToneHz), 0.9) << "whole: " << ToneShare(body, kCardToneHz);
    EXPECT_NEAR(Rms(body), kCardToneLevel / 2 / std::sqrt(2.0), 150);
}

TEST_F(CallAudioCard, WithoutAConnectedCallNothingMoves)
{
    ASSERT_TRUE((*card)->IncomingCall("13912345678"));
    ASSERT_TRUE(listener.WaitFor("incoming", 2));
    calls->Hangup(); // a missed call: it never connected
    ASSERT_TRUE(listener.WaitFor("ended"));
    EXPECT_EQ((*card)->CallSoundStatus().heard, 0u);
    EXPECT_EQ((*card)->CallSoundStatus().sent, 0u);
    EndSession();
    std::string bytes;
    platform::ReadWholeFile(played, bytes);
    EXPECT_TRUE(bytes.empty()) << bytes.size() << " bytes played";
}
