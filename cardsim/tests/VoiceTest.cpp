// Voice calls over the card's ports: dialling with its indications,
// incoming calls that ring until answered, call waiting and flash, hanging
// up from either side, the in-call commands, and what dialling needs.
#include "CardFixture.h"

#include <algorithm>

using namespace cardsim;
using namespace cardsim::test;

namespace {

const std::string kOk = "\r\nOK\r\n";
// One ring: RING and the caller-ID line for the number most tests use.
const std::string kRing = "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129\r\n";

// Fixture for voice tests. Echo is off only on if1; if2 only listens, so it sees indications
// alone.
class VoiceTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        if2 = Open(Port::Interface2);
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
        // Calls connect at once: the indication comes with the dial answer.
        ASSERT_TRUE(Card().SetCallTiming(0, 3000));
    }

    CallState State() { return Card().State().voice.state; }

    // Writes a command whose answer is followed by indications, and reads up to the last one.
    std::string Say(const std::string &command, const std::string &until)
    {
        // The carriage return is added here, so callers pass the bare command.
        if (!if1->Write(command + "\r")) return "<write failed>";
        return if1->ReadUntil(until);
    }

    std::unique_ptr<RawClient> if1;
    std::unique_ptr<RawClient> if2;
};

TEST_F(VoiceTest, DiallingAnnouncesOriginatingThenConnected)
{
    ASSERT_TRUE(if1->Write("ATD13912345678;\r"));
    // Both ports get the originating and connected indications.
    const std::string dialled = "\r\n+ZCORG: 13912345678\r\n\r\n+ZCCNT: 1\r\n";
    EXPECT_EQ(if1->ReadUntil("+ZCCNT: 1\r\n"), kOk + dialled);
    EXPECT_EQ(if2->ReadUntil("+ZCCNT: 1\r\n"), dialled);
    EXPECT_EQ(State(), CallState::Active);
    // During a call DTMF takes digits or a quoted string, flash works with or without digits, and
    // a second ATD or an ATA is refused.
    const std::pair<const char *, std::string> inCall[] = {
        {"AT+VTS=1", kOk},
        {"AT+VTS=\"*#AD\"", kOk},
        {"AT+VTS=12E", "\r\nERROR\r\n"},
        {"AT+ZFLSH", kOk},
        {"AT+ZFLSH=123", kOk},
        {"AT+ZFLSH=12x", "\r\nERROR\r\n"},
        {"ATD10086;", "\r\n+CME ERROR: 3\r\n"}, // one call at a time
        {"ATA", "\r\nERROR\r\n"},
    };
    for (const auto &[command, answer] : inCall)
        EXPECT_EQ(if1->Command(command), answer) << command;
    // Hanging up reports the seconds the call was connected (none here).
    EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");
    EXPECT_EQ(if2->ReadUntil("+ZCEND: 0\r\n"), "\r\n+ZCEND: 0\r\n");
    EXPECT_EQ(State(), CallState::Idle);
    // ATH with no call gives a plain OK.
    EXPECT_EQ(if1->Command("ATH"), kOk); // no call: nothing follows
    // No +ZCEND follows.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 11), "");

    VoiceState voice = Card().State().voice;
    // The records list each dialled number, DTMF string and flash; a bare ZFLSH is kept as "".
    EXPECT_EQ(voice.dialled, std::vector<std::string>{"13912345678"});
    EXPECT_EQ(voice.dtmf, (std::vector<std::string>{"1", "*#AD"}));
    EXPECT_EQ(voice.flashes, (std::vector<std::string>{"", "123"}));
    // The status line shows "~" for an empty flash and "-" for empty fields and lists.
    EXPECT_EQ(Card().Control("call status"), "OK state=idle number=- waiting=- speaker=3 mic=3 mute=0 "
                                             "dialled=13912345678 dtmf=1,*#AD flash=~,123 tones=-");
}

TEST_F(VoiceTest, TheFarEndDecidesWhenADialledCallConnectsOrFails)
{
    // With the delay off, a dialled call stays in Dialling until the control line connects it.
    ASSERT_EQ(Card().Control("call connect-delay off"), "OK");
    EXPECT_EQ(Say("ATD10086;", "+ZCORG: 10086\r\n"), kOk + "\r\n+ZCORG: 10086\r\n");
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 2), ""); // never connects by itself
    EXPECT_EQ(State(), CallState::Dialling);
    EXPECT_EQ(Card().Control("call connect"), "OK");
    EXPECT_EQ(if1->ReadUntil("+ZCCNT: 1\r\n"), "\r\n+ZCCNT: 1\r\n");
    // Once connected, a second connect is refused, and after hangup a second hangup is refused
    // too.
    EXPECT_EQ(Card().Control("call connect"), "ERROR no call being dialled");
    EXPECT_EQ(Card().Control("call hangup"), "OK");
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 0\r\n"), "\r\n+ZCEND: 0\r\n");
    EXPECT_EQ(Card().Control("call hangup"), "ERROR no call");

    // A busy number ends instead of connecting; the default reason is 17.
    ASSERT_EQ(Card().Control("call connect-delay 0"), "OK");
    ASSERT_EQ(Card().Control("call busy 10010"), "OK");
    ASSERT_EQ(Card().Control("call busy 10011 21"), "OK");
    ASSERT_TRUE(if1->Write("ATD10010;\r"));
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 17\r\n"), kOk + "\r\n+ZCORG: 10010\r\n\r\n+ZCEND: 17\r\n");
    ASSERT_TRUE(if1->Write("ATD10011;\r"));
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 21\r\n"), kOk + "\r\n+ZCORG: 10011\r\n\r\n+ZCEND: 21\r\n");
    EXPECT_EQ(State(), CallState::Idle);
    // "off" removes the number from the busy list, and it connects again.
    ASSERT_EQ(Card().Control("call busy 10010 off"), "OK");
    ASSERT_TRUE(if1->Write("ATD10010;\r"));
    EXPECT_EQ(if1->ReadUntil("+ZCCNT: 1\r\n"), kOk + "\r\n+ZCORG: 10010\r\n\r\n+ZCCNT: 1\r\n");
}

TEST_F(VoiceTest, DefaultConnectDelayStillKeepsTheOrder)
{
    // With a 300 connect delay the order is still OK, +ZCORG, +ZCCNT.
    ASSERT_TRUE(Card().SetCallTiming(300, 3000));
    ASSERT_TRUE(if1->Write("ATD10086;\r"));
    EXPECT_EQ(if1->ReadUntil("+ZCCNT: 1\r\n"), kOk + "\r\n+ZCORG: 10086\r\n\r\n+ZCCNT: 1\r\n");
}

TEST_F(VoiceTest, IncomingCallRingsUntilAnswered)
{
    ASSERT_TRUE(Card().SetCallTiming(0, 20));
    auto modem = Open(Port::Modem);
    EXPECT_EQ(if1->Command("ATA"), "\r\nERROR\r\n"); // nothing rings yet
    ASSERT_EQ(Card().Control("call incoming 13912345678"), "OK");
    // Repeated. The rings go on every 20 ms: a read may catch more of them
    // (a busy machine lets them pile up), also a part of the next one, and
    // more come in between the answers below; they are taken out there.
    const std::string threeRings = kRing + kRing + kRing;
    // ReadUntil may return bytes past the three rings; they are kept as pending.
    const std::string firstRings = if1->ReadUntil(threeRings);
    EXPECT_EQ(firstRings.substr(0, threeRings.size()), threeRings);
    const std::string pending = firstRings.substr(std::min(firstRings.size(), threeRings.size()));
    // Removes every whole ring. A partial ring at the end of pending is completed by the next
    // bytes, so once joined it is removed as a whole.
    auto withoutRings = [](std::string got) {
        for (size_t at; (at = got.find(kRing)) != std::string::npos;)
            got.erase(at, kRing.size());
        return got;
    };
    // if2 hears the rings too.
    EXPECT_EQ(if2->ReadUntil(kRing).substr(0, kRing.size()), kRing);
    EXPECT_EQ(State(), CallState::Incoming);
    // A second incoming call is refused while one rings.
    EXPECT_EQ(Card().Control("call incoming 10086"), "ERROR line busy (incoming)");
    // DTMF is refused while ringing; the pending bytes go first so no broken ring remains.
    EXPECT_EQ(withoutRings(pending + if1->Command("AT+VTS=1")), "\r\nERROR\r\n");

    std::string answered = Say("ATA", "+ZCCNT: 1\r\n");
    // Rings written before the answer may precede it; after it only the connection comes.
    size_t ok = answered.find(kOk);
    ASSERT_NE(ok, std::string::npos) << answered;
    EXPECT_EQ(answered.substr(ok), kOk + "\r\n+ZCCNT: 1\r\n");
    EXPECT_EQ(State(), CallState::Active);
    EXPECT_EQ(Card().State().voice.number, "13912345678");
    // Nothing more arrives after the answer.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 4), ""); // the ringing stopped
    // The modem port, which carries commands while no data call runs, heard
    // the same: rings, then the connection, then nothing more.
    const std::string connected = "\r\n+ZCCNT: 1\r\n";
    std::string heard = modem->ReadUntil(connected);
    // The modem port must have heard at least one ring before the connection.
    ASSERT_GT(heard.size(), connected.size());
    const std::string rings = heard.substr(0, heard.size() - connected.size());
    EXPECT_EQ(heard.substr(rings.size()), connected);
    ASSERT_FALSE(rings.empty());
    // The rings are whole: the bytes before the connection divide exactly into rings.
    EXPECT_EQ(rings.size() % kRing.size(), 0u) << rings;
    for (size_t at = 0; at < rings.size(); at += kRing.size())
        EXPECT_EQ(rings.substr(at, kRing.size()), kRing);
    EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 0), "");

    EXPECT_EQ(Card().Control("call hangup"), "OK");
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 0\r\n"), "\r\n+ZCEND: 0\r\n");
}

TEST_F(VoiceTest, WithheldCancelledAndBarredIncomingCalls)
{
    ASSERT_TRUE(Card().IncomingCall(""));
    // An empty number gives caller ID type 128.
    EXPECT_EQ(if1->ReadUntil(",128\r\n"), "\r\nRING\r\n\r\n+CLIP: \"\",128\r\n");
    // Cancelling ends with +ZCEND: 0 and Idle; a second cancel fails.
    ASSERT_TRUE(Card().CancelIncomingCall());
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 0\r\n"), "\r\n+ZCEND: 0\r\n");
    EXPECT_EQ(State(), CallState::Idle);
    EXPECT_FALSE(Card().CancelIncomingCall());

    // ATH rejects a ringing call.
    ASSERT_EQ(Card().Control("call incoming +8613900000000"), "OK");
    // A + number gives type 145.
    EXPECT_EQ(if1->ReadUntil(",145\r\n"), "\r\nRING\r\n\r\n+CLIP: \"+8613900000000\",145\r\n");
    EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");

    ASSERT_EQ(Card().Control("ruim bar ai on"), "OK");
    // Barring is checked before the number, so even "12a" gets the barred error.
    EXPECT_EQ(Card().Control("call incoming 10086"), "ERROR incoming calls barred");
    EXPECT_EQ(Card().Control("call incoming 12a"), "ERROR incoming calls barred");
    ASSERT_EQ(Card().Control("ruim bar ai off"), "OK");
    // Unbarred, "12a" is refused as a bad number.
    EXPECT_EQ(Card().Control("call incoming 12a"), "ERROR bad number");
    Card().Remove();
    // After Remove, incoming calls are refused as card removed.
    EXPECT_EQ(Card().Control("call incoming 10086"), "ERROR card removed");
}

TEST_F(VoiceTest, CallWaitingAndFlashTakeTheSecondCaller)
{
    ASSERT_TRUE(if1->Write("ATD10086;\r"));
    ASSERT_EQ(if1->ReadUntil("+ZCCNT: 1\r\n"), kOk + "\r\n+ZCORG: 10086\r\n\r\n+ZCCNT: 1\r\n");
    // A call arriving during an active call gives +CCWA and the Waiting state.
    ASSERT_TRUE(Card().IncomingCall("13912345678"));
    EXPECT_EQ(if1->ReadUntil(",129\r\n"), "\r\n+CCWA: \"13912345678\",129\r\n");
    EXPECT_EQ(State(), CallState::Waiting);
    // Flash takes the waiting caller, who becomes the active number.
    EXPECT_EQ(if1->Command("AT+ZFLSH"), kOk);
    EXPECT_EQ(State(), CallState::Active);
    EXPECT_EQ(Card().State().voice.number, "13912345678");

    // A second waiting call that gives up just disappears.
    ASSERT_TRUE(Card().IncomingCall("10010"));
    EXPECT_EQ(if1->ReadUntil(",129\r\n"), "\r\n+CCWA: \"10010\",129\r\n");
    // A waiting caller who gives up leaves the call Active.
    EXPECT_EQ(Card().Control("call cancel"), "OK");
    EXPECT_EQ(State(), CallState::Active);
    EXPECT_EQ(Card().Control("call flash"), "OK");
    // The control flash writes +ZFLSH to the port.
    EXPECT_EQ(if1->ReadUntil("+ZFLSH\r\n"), "\r\n+ZFLSH\r\n");

    // Power-off drops the call without a word.
    ASSERT_EQ(Card().Control("power off"), "OK");
    // Power-off leaves the call Idle; the test reads no indication.
    EXPECT_EQ(State(), CallState::Idle);
}

TEST_F(VoiceTest, WithoutAUsableRuimOnlyEmergencyNumbersGetThrough)
{
    struct Case {
        RuimState ruim;
        bool outgoingBarred;
        const char *number;
        bool allowed;
    };
    // The emergency numbers get through in every state tried; an unsupported RUIM dials like a
    // ready one, and outgoing barring stops only ordinary numbers.
    const Case cases[] = {
        {RuimState::Ready, false, "10086", true},   {RuimState::Unsupported, false, "10086", true},
        {RuimState::Absent, false, "10086", false}, {RuimState::Absent, false, "112", true},
        {RuimState::Locked, false, "10086", false}, {RuimState::Locked, false, "120", true},
        {RuimState::Blocked, false, "119", true},   {RuimState::Unusable, false, "10086", false},
        {RuimState::Ready, true, "10086", false},   {RuimState::Ready, true, "110", true},
    };
    for (const auto &c : cases) {
        Card().SetRuim(c.ruim);
        // The current security settings are copied, one field changed, and written back.
        RuimSecurity security = Card().State().security;
        security.outgoingBarred = c.outgoingBarred;
        ASSERT_TRUE(Card().SetRuimSecurity(security));
        std::string dial = std::string("ATD") + c.number + ";";
        if (!c.allowed) {
            // Refused dials answer +CME ERROR: 3 and start no call.
            EXPECT_EQ(if1->Command(dial), "\r\n+CME ERROR: 3\r\n") << dial << " " << RuimStateName(c.ruim);
            continue;
        }
        EXPECT_EQ(Say(dial, "+ZCCNT: 1\r\n"), kOk + "\r\n+ZCORG: " + c.number + "\r\n\r\n+ZCCNT: 1\r\n")
            << dial << " " << RuimStateName(c.ruim);
        // Each allowed call is hung up to free the line for the next row.
        EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");
    }
    const std::pair<const char *, const char *> malformed[] = {
        {"ATD10086", "\r\nERROR\r\n"}, // a data call
        {"ATD;", "\r\nERROR\r\n"},
        {"ATD12-34;", "\r\nERROR\r\n"},
    };
    // Ready is restored, so the malformed lines fail on form, not on the RUIM.
    Card().SetRuim(RuimState::Ready);
    for (const auto &[command, answer] : malformed)
        EXPECT_EQ(if1->Command(command), answer) << command;
}

TEST_F(VoiceTest, LevelsMuteAndTonesAnyTime)
{
    // Levels go up to 5 and 6 is refused; mute takes 0 or 1; ZTONE needs five values; flash and
    // DTMF are refused outside a call.
    const std::pair<const char *, std::string> cases[] = {
        {"AT+VGR?", "\r\n+VGR: 3\r\n" + kOk},
        {"AT+VGR=5", kOk},
        {"AT+VGR?", "\r\n+VGR: 5\r\n" + kOk},
        {"AT+VGR=6", "\r\nERROR\r\n"},
        {"AT+VGT=0", kOk},
        {"AT+VGT?", "\r\n+VGT: 0\r\n" + kOk},
        {"AT+VGT=x", "\r\nERROR\r\n"},
        {"AT+CMUT=1", kOk},
        {"AT+CMUT?", "\r\n+CMUT: 1\r\n" + kOk},
        {"AT+CMUT=2", "\r\nERROR\r\n"},
        {"AT+ZTONE=1,1,941,2,1", kOk},
        {"AT+ZTONE=1,1,150,4", "\r\nERROR\r\n"},
        {"AT+ZFLSH", "\r\nERROR\r\n"}, // flash and DTMF only during a call
        {"AT+VTS=1", "\r\nERROR\r\n"},
    };
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(if1->Command(command), answer) << command;
    VoiceState voice = Card().State().voice;
    // Only the accepted ZTONE is recorded, from its last three values: 941, 2, 1.
    EXPECT_EQ(voice.tones, std::vector<ToneRecord>{(ToneRecord{941, 2, 1})});
    EXPECT_TRUE(voice.muted);
    EXPECT_EQ(voice.speakerLevel, 5);
    EXPECT_EQ(voice.micLevel, 0);
}

} // namespace
