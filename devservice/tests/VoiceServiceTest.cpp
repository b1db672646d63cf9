// The voice service of libDevService.so against the simulated card: the call
// commands, and the forwarding of the card's call events to the handler.
#include "ServiceFixture.h"

#include <atomic>
#include <thread>

using servicetest::CallEvents;
using servicetest::ServiceTest;

namespace {

class VoiceTest : public ServiceTest {
protected:
    // Open starts the default card and creates a service on its interface-1 port; it gives null
    // when the card fails to start or creation fails, so each test asserts non-null before using
    // the voice service.
    IVoiceService *OpenVoice()
    {
        IDMService *service = Open();
        return service ? service->GetVoiceService() : nullptr;
    }
    // Gives the newest command line the card received on interface 1, or an empty string when
    // there is none, so that a comparison fails instead of reading past an empty vector.
    std::string Last() const
    {
        std::vector<std::string> lines = Received();
        return lines.empty() ? std::string() : lines.back();
    }
};

} // namespace

TEST_F(VoiceTest, CallCommandsAndTheirEvents)
{
    IVoiceService *voice = OpenVoice();
    ASSERT_NE(voice, nullptr);
    CallEvents events;
    voice->SetEventHandler(&events);
    int res = -1;

    EXPECT_EQ(voice->Call("13912345678", &res), kDMResultOk);
    EXPECT_EQ(res, kDMResultOk);
    EXPECT_EQ(Last(), "ATD13912345678;");
    // Dialing yields exactly two events on the notification thread, originating then connect:1,
    // and WaitFor blocks up to 5 s for both.
    ASSERT_TRUE(events.log.WaitFor(2));
    EXPECT_EQ(events.log.Events(), (std::vector<std::string>{"originating:13912345678", "connect:1"}));

    EXPECT_EQ(voice->SendDTMF('5', &res), kDMResultOk);
    EXPECT_EQ(Last(), "AT+VTS=5");
    EXPECT_EQ(voice->SendFlash("123", &res), kDMResultOk);
    EXPECT_EQ(Last(), "AT+ZFLSH=123");
    // Clearing the received lines leaves only the four plain-flash commands for the exact
    // comparison that follows.
    card->ClearReceived();
    EXPECT_EQ(voice->PlainFlash4(&res), kDMResultOk);
    EXPECT_EQ(voice->PlainFlash5(&res), kDMResultOk);
    EXPECT_EQ(voice->PlainFlash6(&res), kDMResultOk);
    EXPECT_EQ(voice->PlainFlash7(&res), kDMResultOk);
    EXPECT_EQ(Received(), std::vector<std::string>(4, "AT+ZFLSH"));
    // The card keeps five flashes: "123" from SendFlash, then one empty entry for each plain
    // flash.
    EXPECT_EQ(card->State().voice.flashes, (std::vector<std::string>{"123", "", "", "", ""}));

    EXPECT_EQ(voice->HangupCall(&res), kDMResultOk);
    EXPECT_EQ(Last(), "ATH");
    // Hanging up adds the third event, "end", after the two from dialing.
    ASSERT_TRUE(events.log.WaitFor(3));
    EXPECT_EQ(events.log.Events().back(), "end");

    // The card announces an incoming call itself, which should add events four and five, at
    // indexes 3 and 4.
    Control("call incoming 13800000000");
    ASSERT_TRUE(events.log.WaitFor(5));
    std::vector<std::string> ringing = events.log.Events();
    EXPECT_EQ(ringing[3], "incoming::0") << "RING: no number yet";
    EXPECT_EQ(ringing[4], "incoming:13800000000:0") << "+CLIP: the caller";
    EXPECT_EQ(voice->AcceptCall(&res), kDMResultOk);
    EXPECT_EQ(Last(), "ATA");
    ASSERT_TRUE(events.log.WaitFor(6));
    EXPECT_EQ(events.log.Events().back(), "connect:1");
}

TEST_F(VoiceTest, LevelsTonesAndTheUnsupportedSlots)
{
    IVoiceService *voice = OpenVoice();
    ASSERT_NE(voice, nullptr);
    int res = -1;
    struct Case {
        std::function<int()> call;
        const char *line;
    };
    // Each case pairs a call with the exact line the card must get; the tone lines show the
    // duration in tenths of a second (100 ms gives 1, 250 ms gives 2, 9000 ms is capped at 50) and
    // a frequency of 100 raised to 150.
    const Case cases[] = {
        {[&] { return voice->PlayTone(941, 100, &res); }, "AT+ZTONE=1,1,941,2,1"},
        {[&] { return voice->PlayTone(941, 250, &res); }, "AT+ZTONE=1,1,941,2,2"},
        {[&] { return voice->PlayTone(100, 9000, &res); }, "AT+ZTONE=1,1,150,2,50"},
        {[&] { return voice->SetSpeakerVolume(3, &res); }, "AT+VGR=3"},
        {[&] { return voice->SetMicVolume(4, &res); }, "AT+VGT=4"},
        {[&] { return voice->SetMute(1, &res); }, "AT+CMUT=1"},
    };
    for (const Case &c : cases) {
        // Resetting res before each case keeps an Ok left from the previous case from passing the
        // check.
        res = -1;
        EXPECT_EQ(c.call(), kDMResultOk) << c.line;
        EXPECT_EQ(res, kDMResultOk) << c.line;
        EXPECT_EQ(Last(), c.line);
    }
    EXPECT_EQ(card->State().voice.speakerLevel, 3);
    EXPECT_EQ(card->State().voice.micLevel, 4);
    EXPECT_TRUE(card->State().voice.muted);
    voice->PlayTone(941, 50, &res);
    EXPECT_EQ(Last(), "AT+ZTONE=1,1,941,2,0") << "under a tenth of a second";

    // The reserved slots must answer not-supported without sending anything, so the count of
    // received lines must not change.
    const size_t sent = Received().size();
    EXPECT_EQ(voice->Reserved10(&res), kDMResultNotSupported);
    EXPECT_EQ(res, kDMResultNotSupported);
    res = -1;
    EXPECT_FALSE(voice->Reserved14(&res));
    EXPECT_EQ(res, kDMResultNotSupported);
    EXPECT_EQ(Received().size(), sent);
}

TEST_F(VoiceTest, EventLinesReachTheHandlerSlots)
{
    IVoiceService *voice = OpenVoice();
    ASSERT_NE(voice, nullptr);
    CallEvents events;
    voice->SetEventHandler(&events);
    // Seven CRLF-framed lines, each giving one event; +ZCEND with and without a number both report
    // "end".
    ASSERT_TRUE(SendLines("\r\nRING\r\n\r\n+CLIP: \"13800000000\",129\r\n\r\n+CCWA: \"13700000000\",129\r\n"
                          "\r\n+ZFLSH\r\n\r\n+ZCCNT: 4\r\n\r\n+ZCEND\r\n\r\n+ZCEND: 3\r\n"));
    ASSERT_TRUE(events.log.WaitFor(7));
    EXPECT_EQ(events.log.Events(),
              (std::vector<std::string>{"incoming::0", "incoming:13800000000:0", "waiting:13700000000", "flash",
                                        "connect:4", "end", "end"}));
}

TEST_F(VoiceTest, WithoutAHandlerEventsAreDroppedAndCommandsStillWork)
{
    IDMService *service = Open();
    ASSERT_NE(service, nullptr);
    IVoiceService *voice = service->GetVoiceService();
    CallEvents marker;
    // The marker is only an SMS handler at first, so of these lines only the storage-full one can
    // reach it.
    service->GetSMSService()->GetSMSAPI()->AddEventHandler(&marker);
    // The storage-full line comes after the call lines on the same thread:
    // once it is seen, the call events have been dropped.
    ASSERT_TRUE(SendLines("\r\nRING\r\n\r\n+ZCEND: 1\r\n\r\n+ZMGF: \"MT\"\r\n"));
    ASSERT_TRUE(marker.log.WaitFor(1));
    EXPECT_EQ(marker.log.Events(), std::vector<std::string>{"full"});
    int res = -1;
    EXPECT_EQ(voice->SetMute(0, &res), kDMResultOk);

    // With the marker now also the voice handler, +ZCEND: 2 gives the second event, "end"; after
    // the handler is cleared, RING is dropped and the next storage-full is the third event.
    voice->SetEventHandler(&marker);
    ASSERT_TRUE(SendLines("\r\n+ZCEND: 2\r\n"));
    ASSERT_TRUE(marker.log.WaitFor(2));
    voice->SetEventHandler(nullptr);
    ASSERT_TRUE(SendLines("\r\nRING\r\n\r\n+ZMGF: \"MT\"\r\n"));
    ASSERT_TRUE(marker.log.WaitFor(3));
    EXPECT_EQ(marker.log.Events(), (std::vector<std::string>{"full", "end", "full"}));
}

// The callback records are one per process: the newest service gets the
// events of every card, and a released service is never called again.
TEST_F(VoiceTest, EventsGoToTheNewestServiceAndNeverToAReleasedOne)
{
    // The second card is made before Open, so Open(second) starts it then.
    cardsim::SimCard *second = MakeCard("second");
    IDMService *first = Open();
    IDMService *newer = Open(second);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(newer, nullptr);
    CallEvents firstEvents, newerEvents;
    first->GetVoiceService()->SetEventHandler(&firstEvents);
    newer->GetVoiceService()->SetEventHandler(&newerEvents);
    // The lines go to the first card, yet only the newer service's handler should see them.
    ASSERT_TRUE(SendLines("\r\nRING\r\n"));
    ASSERT_TRUE(newerEvents.log.WaitFor(1));
    EXPECT_EQ(newerEvents.log.Events(), std::vector<std::string>{"incoming::0"});

    // Release also removes the service from the fixture's list, so tear-down does not release it
    // again.
    Release(newer);
    ASSERT_TRUE(SendLines("\r\nRING\r\n\r\n+ZCEND: 1\r\n")); // on the first card: nobody to tell
    IDMService *newest = Open(second);
    ASSERT_NE(newest, nullptr);
    CallEvents newestEvents;
    newest->GetVoiceService()->SetEventHandler(&newestEvents);
    ASSERT_TRUE(SendLines("\r\n+ZFLSH\r\n"));
    // The flash is sent on the first card; the newest handler gets it, the first handler has never
    // been called, and the released one still holds only its single event.
    ASSERT_TRUE(newestEvents.log.WaitForEvent("flash"));
    EXPECT_TRUE(firstEvents.log.Events().empty());
    EXPECT_EQ(newerEvents.log.Events().size(), 1u);
}

// A program that takes its handler away while an event is being handled
// (its call manager going) may free the handler as soon as the call
// returns: the call waits for the handler in progress.
TEST_F(VoiceTest, TakingTheHandlerAwayWaitsForTheEventInProgress)
{
    IVoiceService *voice = OpenVoice();
    ASSERT_NE(voice, nullptr);
    std::atomic<bool> takenAway{false};
    // Holds OnCallEnd on the notification thread until release is set, then records whether the
    // owner had already marked the handler as taken away.
    struct Blocking : CallEvents {
        explicit Blocking(std::atomic<bool> &away) : takenAway(away) {}
        std::atomic<bool> &takenAway;
        platform::Event inside{true, false};
        platform::Event release{true, false};
        std::atomic<bool> awayWhileInside{false};
        void OnCallEnd() override
        {
            inside.Set();
            platform::WaitForObject(release, 10000);
            awayWhileInside.store(takenAway.load());
        }
    } handler(takenAway);
    voice->SetEventHandler(&handler);
    ASSERT_TRUE(SendLines("\r\n+ZCEND: 1\r\n"));
    // The handler must be running before the owner thread tries to take it away.
    ASSERT_EQ(platform::WaitForObject(handler.inside, 10000), platform::kWaitObject0);

    platform::Event returned{true, false};
    // The flag is set only after SetEventHandler returns, so a call that waits for the running
    // handler keeps it false while the handler is inside.
    std::thread owner([&] {
        voice->SetEventHandler(nullptr);
        takenAway.store(true);
        returned.Set();
    });
    // A call that does not wait for the handler returns at once: it has 200
    // ms to do so before the handler is let go.
    EXPECT_EQ(platform::WaitForObject(returned, 200), platform::kWaitTimeout) << "returned while the handler ran";
    // Letting the handler finish should let SetEventHandler return, after which the owner sets the
    // flag and can be joined.
    handler.release.Set();
    owner.join();
    EXPECT_TRUE(takenAway.load());
    EXPECT_FALSE(handler.awayWhileInside.load()) << "the handler was taken away while it ran";
}
