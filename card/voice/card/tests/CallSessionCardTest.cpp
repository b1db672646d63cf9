// Calls placed, answered, ended, switched and recorded against the
// simulated card through the device session (CMobileManager opening the
// card, the service library in build/bin), without any window.
#include "card/MobileManager.h"
#include "card/ServiceLibrary.h"
#include "card/contacts/MobileManagerSession.h"
#include "card/contacts/PhonebookSet.h"
#include "card/voice/CallManager.h"
#include "card/voice/MobileManagerCallSession.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "voice_testing/FakeVoice.h"

#include "platform/DeviceEnumerator.h"
#include "platform/DeviceTable.h"
#include "platform/FileUtil.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::voice;

namespace {

// Every callback is empty. WindowHandle returns the object itself, so the session gets a handle
// that is not null.
struct Owner : IMobileManagerOwner {
    void Post(DashEvent) override {}
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int) override {}
    void ShowHangUpDisplay() override {}
    void ShowReconnectingDisplay() override {}
    void ShowDialError(const std::string &) override {}
};

// Key notes are dropped, so calls play no key tones.
struct SilentNotes : IKeyNoteOutput {
    void PlayNote(int, int, uint32_t) override {}
};

class CallSessionCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device table is a file in the temporary directory. Its path is set in the
        // environment and also given to the simulated card.
        const std::string table = env.root + "/devices.txt";
        env.Set(platform::kDeviceTableVariable, table);
        card = std::make_unique<cardsim_testing::StartedCard>([&](cardsim::Options &options) {
            options.deviceTablePath = table;
            options.state.ruim = cardsim::RuimState::Unsupported; // a card without a slot calls any number
        });
        ASSERT_STARTED(*card);
        (*card)->SetCallTiming(-1, 60000); // the far end answers when the test says so
        devices = platform::CreateDeviceEnumerator();
        // No sound library is passed, so these calls carry no audio through the PC.
        session = std::make_unique<CMobileManager>(owner, *devices, std::make_unique<CServiceLibrary>(), nullptr);
        phonebookSession = std::make_unique<contacts::CMobileManagerSession>(*session, owner);
        stores = std::make_unique<contacts::CPhonebookSet>(*phonebookSession);
        callSession =
            std::make_unique<CMobileManagerCallSession>(*session, *stores, prompt, std::make_unique<SilentNotes>());
        book = std::make_unique<CCallRecordBook>(env.root + "/callrecord.txt");
        calls = std::make_unique<CCallManager>(*callSession, *book, env.root + "/Config.ini");
        calls->SetListener(&listener);
        // The manager is attached before OpenDevice, so the voice service that the session hands
        // over on open reaches it; the assertion below checks this.
        callSession->Attach(calls.get());
        ASSERT_TRUE(session->OpenDevice()) << session->ErrorText();
        ASSERT_NE(calls->VoiceService(), nullptr) << "the session handed the voice service over";
    }
    void TearDown() override
    {
        // As the dashboard ends: the call manager leaves the session, whose
        // service (and with it the card engine's event thread) goes next.
        if (callSession) callSession->Attach(nullptr);
        session.reset();
        callSession.reset();
        calls.reset();
        // The card goes last, after every object that talks to it has been destroyed.
        card.reset();
    }
    // Reads one value from the card's "call status" text. The value runs from after " field=" to
    // the next space or the end of the text. For example, in "... dtmf=1,#" the field "dtmf" gives
    // "1,#". A field that is not there gives "".
    std::string CardVoice(const std::string &field)
    {
        const std::string status = (*card)->Control("call status");
        const size_t at = status.find(" " + field + "=");
        if (at == std::string::npos) return "";
        // Skips the leading space, the field name and the "=".
        const size_t begin = at + field.size() + 2;
        // When no space follows, the count is huge and substr clamps it to the end of the text.
        return status.substr(begin, status.find(' ', begin) - begin);
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    Owner owner;
    card_testing::ScriptedMessagePrompt prompt;
    voice_testing::RecordingListener listener;
    std::unique_ptr<cardsim_testing::StartedCard> card;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    std::unique_ptr<CMobileManager> session;
    std::unique_ptr<contacts::CMobileManagerSession> phonebookSession;
    std::unique_ptr<contacts::CPhonebookSet> stores;
    std::unique_ptr<CMobileManagerCallSession> callSession;
    std::unique_ptr<CCallRecordBook> book;
    std::unique_ptr<CCallManager> calls;
};

TEST_F(CallSessionCard, PlacesAnOutgoingCallSendsDigitsAndHangsUp)
{
    // Keys typed one by one fill the dial field, and 'D' dials it. The manager and the card must
    // both report dialling.
    for (char key : std::string("10086"))
        calls->PressKey(key);
    calls->PressKey('D');
    ASSERT_EQ(calls->State(), kCallDialing);
    EXPECT_EQ(CardVoice("state"), "dialling");
    (*card)->RemoteAnswer();
    ASSERT_TRUE(listener.WaitFor("connected"));
    EXPECT_EQ(calls->State(), kCallInOutgoing);
    // Keys pressed while connected go out as DTMF. The manager joins them into one string, and the
    // card lists them separated by commas.
    calls->PressKey('1');
    calls->PressKey('#');
    EXPECT_EQ(calls->DigitsSent(), "1#");
    EXPECT_EQ(CardVoice("dtmf"), "1,#");
    // 'H' hangs up. The state is idle at once, and the call is stored as dialled and becomes the
    // redial number.
    calls->PressKey('H');
    EXPECT_EQ(calls->State(), kCallIdle);
    EXPECT_EQ(CardVoice("state"), "idle");
    ASSERT_EQ(calls->Dialled().Count(), 1);
    EXPECT_EQ(calls->RedialNumber(), "10086");
    // The record file is parsed straight from disk, not from the list in memory.
    EXPECT_EQ(ParseCallRecordFile([&] {
                  std::string content;
                  platform::ReadWholeFile(book->Path(), content);
                  return content;
              }())
                  .size(),
              1u)
        << "the record reached the file at once";
}

TEST_F(CallSessionCard, AnswersAnIncomingCallEndedByTheFarEnd)
{
    ASSERT_TRUE((*card)->IncomingCall("13912345678"));
    ASSERT_TRUE(listener.WaitFor("incoming", 2)) << "RING, then the caller's number";
    EXPECT_EQ(calls->CurrentCall().number, "13912345678");
    calls->PressKey('D');
    ASSERT_TRUE(listener.WaitFor("connected"));
    EXPECT_EQ(calls->State(), kCallInIncoming);
    (*card)->RemoteHangup();
    ASSERT_TRUE(listener.WaitFor("ended"));
    EXPECT_EQ(calls->Received().Count() + calls->Missed().Count(), 1)
        << "connected for less than a second it counts as missed";
}

TEST_F(CallSessionCard, UnansweredWithheldCallIsMissed)
{
    // An empty number stands for a withheld caller, and the missed record keeps it empty.
    ASSERT_TRUE((*card)->IncomingCall(""));
    ASSERT_TRUE(listener.WaitFor("incoming"));
    (*card)->CancelIncomingCall();
    ASSERT_TRUE(listener.WaitFor("ended"));
    ASSERT_EQ(calls->Missed().Count(), 1);
    EXPECT_EQ(calls->Missed().Records()[0].number, "");
}

TEST_F(CallSessionCard, BusyNumberEndsAsAFailedCall)
{
    (*card)->SetBusyNumber("10010", 17);
    (*card)->SetCallTiming(0, 60000);
    // The dial is accepted, then the card ends the call without connecting. It is still stored as
    // dialled, with a duration of zero.
    ASSERT_TRUE(calls->Dial("10010", ""));
    ASSERT_TRUE(listener.WaitFor("ended"));
    ASSERT_EQ(calls->Dialled().Count(), 1);
    EXPECT_EQ(calls->Dialled().Records()[0].duration, 0u);
}

TEST_F(CallSessionCard, WaitingCallIsAcceptedAndDroppedWithFlashes)
{
    ASSERT_TRUE(calls->Dial("10086", ""));
    (*card)->RemoteAnswer();
    ASSERT_TRUE(listener.WaitFor("connected"));
    ASSERT_TRUE((*card)->IncomingCall("13700000000"));
    ASSERT_TRUE(listener.WaitFor("notice 13700000000"));
    // 'D' during a connected call with a waiting call accepts that call as the second call. 'F'
    // then drops it, and the card logs each flash as "~".
    calls->PressKey('D');
    ASSERT_TRUE(calls->SecondCall());
    calls->PressKey('F');
    EXPECT_FALSE(calls->SecondCall());
    EXPECT_EQ(CardVoice("flash"), "~,~") << "two plain flashes reached the card";
    calls->Hangup();
    EXPECT_EQ(calls->Dialled().Count(), 1);
}

TEST_F(CallSessionCard, ThreeWayCallFlashesTheThirdPartysNumber)
{
    ASSERT_TRUE(calls->Dial("10086", ""));
    (*card)->RemoteAnswer();
    ASSERT_TRUE(listener.WaitFor("connected"));
    // The third party is reached by a flash that carries its number. Flash("3") then sends "3", so
    // the card logs "10000,3", and both calls end up as dialled records.
    ASSERT_TRUE(calls->CallThirdParty("10000"));
    EXPECT_EQ(calls->Flash("3"), kDMResultOk);
    EXPECT_EQ(CardVoice("flash"), "10000,3");
    (*card)->RemoteHangup();
    ASSERT_TRUE(listener.WaitFor("ended"));
    EXPECT_EQ(calls->Dialled().Count(), 2);
}

TEST_F(CallSessionCard, DetachingTheSessionTakesTheServiceFromTheCallManager)
{
    // Destroying the call session takes the service away from the manager, so Dial is refused.
    // TearDown skips Attach when callSession is null.
    callSession.reset();
    EXPECT_EQ(calls->VoiceService(), nullptr);
    EXPECT_FALSE(calls->Dial("10086", ""));
}

} // namespace
