// Call scenarios over the control channel (what the far end does in the next
// call, callers that ring, wait and give up, three-way calling), and the
// call's sound on interface 2: the card's test tone out, a record of what
// comes in.
#include "CardFixture.h"
#include "cardsim_testing/ToneCheck.h"

#include <fstream>
#include <iterator>

using namespace cardsim;
using namespace cardsim::test;

namespace {

const std::string kOk = "\r\nOK\r\n";

class CallScenarioTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
        ASSERT_TRUE(Card().SetCallTiming(0, 60000));
    }
    CallState State() { return Card().State().voice.state; }
    std::string Control(const std::string &line) { return Card().Control(line); }
    // Writes a command whose answer is followed by indications, and reads up to the last one.
    std::string Say(const std::string &command, const std::string &until)
    {
        if (!if1->Write(command + "\r")) return "<write failed>";
        return if1->ReadUntil(until);
    }

    std::unique_ptr<RawClient> if1;
};

std::string Bytes(const std::vector<int16_t> &samples)
{
    std::string bytes;
    for (int16_t s : samples) {
        bytes += static_cast<char>(static_cast<uint16_t>(s) & 0xFF);
        bytes += static_cast<char>(static_cast<uint16_t>(s) >> 8);
    }
    return bytes;
}

std::vector<int16_t> Samples(const std::string &bytes)
{
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    return samples;
}

} // namespace

TEST_F(CallScenarioTest, AnArmedScenarioDecidesTheNextDialledCallOnce)
{
    struct Case {
        const char *scenario;
        const char *indications; // after "+ZCORG: 10086"
        CallState after;
    };
    const Case cases[] = {
        {"call scenario answered 20", "\r\n+ZCCNT: 1\r\n", CallState::Active},
        {"call scenario busy 20", "\r\n+ZCEND: 17\r\n", CallState::Idle},
        {"call scenario unanswered 20", "\r\n+ZCEND: 19\r\n", CallState::Idle},
        {"call scenario dropped 20 0", "\r\n+ZCCNT: 1\r\n\r\n+ZCEND: 0\r\n", CallState::Idle},
        {"call scenario three-way 20", "\r\n+ZCCNT: 1\r\n", CallState::Active},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scenario);
        ASSERT_EQ(Control("call connect-delay off"), "OK"); // without the scenario, no answer at all
        ASSERT_EQ(Control(c.scenario), "OK");
        const std::string name = std::string(c.scenario).substr(14, std::string(c.scenario).find(' ', 14) - 14);
        EXPECT_EQ(Control("call scenario"), "OK armed=" + name + " running=-");
        ASSERT_TRUE(if1->Write("ATD10086;\r"));
        const std::string last = std::string(c.indications).substr(std::string(c.indications).rfind("\r\n+") + 2);
        EXPECT_EQ(if1->ReadUntil(last), kOk + "\r\n+ZCORG: 10086\r\n" + c.indications);
        EXPECT_EQ(State(), c.after);
        EXPECT_EQ(Control("call scenario"), "OK armed=- running=" + (c.after == CallState::Idle ? "-" : name));
        if (c.after != CallState::Idle) {
            EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");
        }
    }
    // Used up: the next call is the card's default again (never answered here).
    ASSERT_TRUE(if1->Write("ATD10086;\r"));
    EXPECT_EQ(if1->ReadUntil("+ZCORG: 10086\r\n"), kOk + "\r\n+ZCORG: 10086\r\n");
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 9), "");
    EXPECT_EQ(State(), CallState::Dialling);
}

TEST_F(CallScenarioTest, CallersRingWaitAndGiveUp)
{
    // A withheld caller nobody answers gives up: a missed call.
    ASSERT_EQ(Control("call scenario withheld 30"), "OK");
    EXPECT_EQ(if1->ReadUntil("+ZCEND: 0\r\n"), "\r\nRING\r\n\r\n+CLIP: \"\",128\r\n\r\n+ZCEND: 0\r\n");
    EXPECT_EQ(State(), CallState::Idle);

    // A caller who is answered in time stays.
    ASSERT_EQ(Control("call scenario incoming 13912345678 60000"), "OK");
    EXPECT_EQ(if1->ReadUntil("129\r\n"), "\r\nRING\r\n\r\n+CLIP: \"13912345678\",129\r\n");
    EXPECT_EQ(Say("ATA", "+ZCCNT: 1\r\n"), kOk + "\r\n+ZCCNT: 1\r\n");

    // During that call a second caller comes; taken with a flash it stays.
    ASSERT_EQ(Control("call scenario waiting withheld 10"), "OK");
    EXPECT_EQ(if1->ReadUntil("128\r\n"), "\r\n+CCWA: \"\",128\r\n");
    EXPECT_EQ(if1->Command("AT+ZFLSH"), kOk);
    EXPECT_EQ(State(), CallState::Active);
    // Another one gives up after 30 ms unless taken.
    ASSERT_EQ(Control("call scenario waiting 13700000000 10 30"), "OK");
    EXPECT_EQ(if1->ReadUntil("129\r\n"), "\r\n+CCWA: \"13700000000\",129\r\n");
    EXPECT_TRUE(Card().WaitCallState(CallState::Active, 3000));
    EXPECT_EQ(Card().State().voice.waitingNumber, "");
    EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");

    // Armed while idle: the second caller comes during the next dialled call.
    ASSERT_EQ(Control("call scenario waiting 13800000000 10"), "OK");
    ASSERT_TRUE(if1->Write("ATD10086;\r"));
    EXPECT_EQ(if1->ReadUntil("+CCWA: \"13800000000\",129\r\n"),
              kOk + "\r\n+ZCORG: 10086\r\n\r\n+ZCCNT: 1\r\n\r\n+CCWA: \"13800000000\",129\r\n");
    EXPECT_EQ(Card().State().voice.state, CallState::Waiting);
}

TEST_F(CallScenarioTest, ThreeWayCallingFollowsTheFlashes)
{
    ASSERT_EQ(Control("call scenario three-way 0"), "OK");
    ASSERT_TRUE(if1->Write("ATD10086;\r"));
    if1->ReadUntil("+ZCCNT: 1\r\n");
    EXPECT_EQ(Control("call three-way"), "OK third=- joined=0");
    const std::pair<const char *, const char *> steps[] = {
        {"AT+ZFLSH=10000", "OK third=10000 joined=0"}, // the third party is called
        {"AT+ZFLSH=3", "OK third=10000 joined=1"},     // and joined to the call
        {"AT+ZFLSH=2", "OK third=- joined=0"},         // and dropped again
    };
    for (const auto &[command, status] : steps) {
        EXPECT_EQ(if1->Command(command), kOk) << command;
        EXPECT_EQ(Control("call three-way"), status) << command;
    }
}

TEST_F(CallScenarioTest, BadScenariosAreRefused)
{
    const std::pair<const char *, const char *> cases[] = {
        {"call scenario bogus", "ERROR usage"},
        {"call scenario answered soon", "ERROR usage"},
        {"call scenario answered 1 2 3", "ERROR usage"},
        {"call scenario waiting", "ERROR usage"},
        {"call scenario waiting 12a", "ERROR bad number"},
        {"call scenario incoming withheld", "ERROR usage"},
        {"call tone 4000", "ERROR out of range"},
        {"call tone 440 40000", "ERROR out of range"},
        {"call sound maybe", "ERROR usage"},
        {"call heard", "ERROR usage"},
    };
    for (const auto &[line, answer] : cases)
        EXPECT_EQ(Control(line).rfind(answer, 0), 0u) << line << " -> " << Control(line);
    ASSERT_EQ(Control("call scenario answered"), "OK");
    ASSERT_EQ(Control("call scenario none"), "OK");
    EXPECT_EQ(Control("call scenario"), "OK armed=- running=-");
}

TEST_F(CallScenarioTest, DuringAConnectedCallInterfaceTwoCarriesTheToneAndARecordOfWhatComesIn)
{
    auto if2 = Open(Port::Interface2);
    ASSERT_EQ(Control("call sound on"), "OK");
    ASSERT_EQ(Control("call tone 600 9000"), "OK");
    ASSERT_EQ(Say("ATD10086;", "+ZCCNT: 1\r\n"), kOk + "\r\n+ZCORG: 10086\r\n\r\n+ZCCNT: 1\r\n");
    // The lines before the connection still come; from it on, sound only.
    if2->ReadUntil("+ZCORG: 10086\r\n");
    std::string tone;
    while (tone.size() < 2 * 1600) {
        const std::string got = if2->ReadUntil(std::string(1, '\x7F') + "never", 50);
        ASSERT_TRUE(!got.empty() || Card().CallSoundStatus().running) << "the sound stopped";
        tone += got;
    }
    const std::vector<int16_t> heardByPc = Samples(tone.substr(0, 2 * 1600));
    EXPECT_GT(cardsim_testing::ToneShareOfPieces(heardByPc, 600), 0.9);
    EXPECT_NEAR(cardsim_testing::Rms(heardByPc), 9000 / std::sqrt(2.0), 300);

    // What the computer sends is recorded sample for sample, even when its
    // writes split samples.
    std::vector<int16_t> spoken(800);
    for (size_t i = 0; i < spoken.size(); ++i)
        spoken[i] = static_cast<int16_t>(i * 41 - 16000);
    const std::string bytes = Bytes(spoken) + "AT\r"; // commands are sound too now
    for (size_t at = 0; at < bytes.size(); at += 333)
        ASSERT_TRUE(if2->Write(bytes.substr(at, 333)));
    ASSERT_TRUE(Card().WaitCallSoundHeard(801, 3000));
    std::vector<int16_t> recorded = Card().CallSoundHeard();
    recorded.resize(800);
    EXPECT_EQ(recorded, spoken);
    EXPECT_TRUE(Card().State().voice.state == CallState::Active);

    const std::string file = Dir().Path().string() + "/heard.raw";
    EXPECT_EQ(Control("call heard " + file), "OK 801");
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.substr(0, 1600), Bytes(spoken));

    // After the call the port reads commands again and the record stays.
    EXPECT_EQ(Say("ATH", "+ZCEND: 0\r\n"), kOk + "\r\n+ZCEND: 0\r\n");
    if2->ReadUntil("+ZCEND: 0\r\n");
    EXPECT_EQ(if2->Command("AT"), "AT\r\r\nOK\r\n");
    const std::string status = Control("call sound");
    EXPECT_EQ(status.rfind("OK on=1 running=0 tone=600/9000 sent=", 0), 0u) << status;
    EXPECT_NE(status.find(" heard=801"), std::string::npos) << status;
}
