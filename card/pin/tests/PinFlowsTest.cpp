// The PIN flows against the simulated card's R-UIM through the service
// library as the dashboard loads it: wrong PINs down to the PUK dialog, the
// PUK unlock, switching and changing the PIN, and the dialogs' checks that
// keep short or mismatched codes away from the card.
#include "card/PinFlows.h"
#include "card/PinNames.h"
#include "card/TextTable.h"
#include "card_pin_testing/ScriptedPinDialogs.h"
#include "cardsim_testing/StartedCard.h"
#include "devservice_testing/LoadedService.h"

#include <gtest/gtest.h>

#include <functional>

using namespace carddash;
using card_pin_testing::RecordingBoxes;
using card_pin_testing::ScriptedPinDialogs;

namespace {

class PinFlowsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TextTable().LoadFile(CARDDASH_LOCALIZE_DIR "/en/resource.txt")); }
    void TearDown() override { TextTable().LoadFromText(""); }

    // A card whose R-UIM asks for its PIN (1234, PUK 12345678) and is
    // waiting for it; the service open on its interface-1 port.
    void StartCard(cardsim::RuimState state = cardsim::RuimState::Locked, bool pinRequest = true)
    {
        card = std::make_unique<cardsim_testing::StartedCard>([state, pinRequest](cardsim::Options &options) {
            options.state.ruim = state;
            options.state.security.pinRequest = pinRequest;
        });
        ASSERT_STARTED(*card);
        ASSERT_TRUE(service.Open(card->PortPath(cardsim::Interface1))) << service.LastError();
    }
    IDMCommon *Common() { return service.service ? service.service->GetCommonService() : nullptr; }
    cardsim::CardState State() { return (*card)->State(); }
    size_t Sent(const std::string &prefix) { return card->CountReceived(cardsim::Interface1, prefix); }
    static std::string Count(int text, int n) { return FormatCountText(text, n); }

    std::unique_ptr<cardsim_testing::StartedCard> card;
    devservice_testing::LoadedService service;
    RecordingBoxes boxes;
    CPinPukComm comm{[this] { return Common(); }, boxes};
    ScriptedPinDialogs dialogs{boxes};
    CPinFlows flows{comm, dialogs};
};

TEST_F(PinFlowsTest, WrongPinsLeadToThePukDialogAndTheRightPukWithTheNewPinUnblocks)
{
    StartCard();
    dialogs.Pin("1111");
    dialogs.Pin("2222");
    dialogs.Pin("3333");
    dialogs.Puk("4321", "4321", "12345678");
    EXPECT_TRUE(flows.EnterPinOrPuk());

    EXPECT_EQ(dialogs.pinCounts, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(dialogs.pukCounts, std::vector<int>{10});
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Count(kTextWrongPinCount, 2), Count(kTextWrongPinCount, 1),
                                                       GetText(kTextPinBlocked), GetText(kTextUnblocked)}));
    EXPECT_EQ(boxes.boxes[0].caption, GetText(kTextPinCaption));
    EXPECT_EQ(boxes.boxes[2].caption, GetText(kTextPinCaption));
    EXPECT_EQ(boxes.boxes[3].caption, GetText(kTextUnblockCaption));
    EXPECT_EQ(boxes.boxes[3].type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(State().ruim, cardsim::RuimState::Ready);
    EXPECT_EQ(State().security.pin, "4321");
    // After an unblock the PIN is asked for at power-up.
    EXPECT_TRUE(comm.IsPinLockOn());
}

TEST_F(PinFlowsTest, TheDialogsRefuseShortAndMismatchedCodesBeforeAnyCardCommand)
{
    StartCard();
    dialogs.Pin("123");
    dialogs.Cancel();
    EXPECT_FALSE(flows.EnterPinOrPuk());
    EXPECT_EQ(dialogs.pinCounts, std::vector<int>{3});
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, GetText(kTextPinTooShort));
    EXPECT_EQ(boxes.boxes[0].caption, GetText(kTextPinCaption));
    EXPECT_EQ(Sent("AT+CPIN="), 0u);
    EXPECT_EQ(State().security.pinAttempts, 3);

    // The PUK dialog: empty fields, differing new PINs, a short new PIN.
    (*card)->SetRuim(cardsim::RuimState::Blocked);
    boxes.boxes.clear();
    dialogs.Puk("", "", "12345678");
    dialogs.Puk("4321", "4322", "12345678");
    dialogs.Puk("432", "432", "12345678");
    dialogs.Cancel();
    EXPECT_FALSE(flows.PukPhase());
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{GetText(kTextPukOrPinEmpty), GetText(kTextPinsDiffer),
                                                       GetText(kTextPinTooShort)}));
    EXPECT_EQ(boxes.boxes[1].caption, GetText(kTextUnblockCaption));
    EXPECT_EQ(boxes.boxes[2].caption, GetText(kTextPinCaption));
    EXPECT_EQ(Sent("AT+CPIN="), 0u);
}

TEST_F(PinFlowsTest, AWrongPukCountsDownAndTheLastOneMakesTheCardUnusable)
{
    StartCard(cardsim::RuimState::Blocked);
    cardsim::RuimSecurity security = State().security;
    security.pinAttempts = 0;
    security.pukAttempts = 2;
    ASSERT_TRUE((*card)->SetRuimSecurity(security));
    dialogs.Puk("4321", "4321", "00000000");
    dialogs.Puk("4321", "4321", "00000001");
    EXPECT_FALSE(flows.EnterPinOrPuk());
    EXPECT_TRUE(dialogs.pinCounts.empty());
    EXPECT_EQ(dialogs.pukCounts, (std::vector<int>{2, 1}));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{Count(kTextWrongPinCount, 1), GetText(kTextCardUnusable)}));
}

TEST_F(PinFlowsTest, DisablingWithAWrongPinShowsTheCountAndTheRightPinSwitchesTheRequestOffAndOn)
{
    StartCard();
    dialogs.Pin("1234");
    ASSERT_TRUE(flows.EnterPinOrPuk());
    ASSERT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(comm.IsPinLockOn()) << "the card wanted its PIN at start-up";

    dialogs.Pin("9999");
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::Done);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, Count(kTextDisablePinFailed, 2));
    EXPECT_EQ(boxes.boxes[0].caption, GetText(kTextPinCaption));
    EXPECT_TRUE(State().security.pinRequest);

    dialogs.Pin("1234");
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::Done);
    EXPECT_EQ(boxes.boxes.back().text, GetText(kTextPinDisabled));
    EXPECT_FALSE(State().security.pinRequest);
    EXPECT_FALSE(comm.IsPinLockOn());

    dialogs.Pin("1234");
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::Done);
    EXPECT_EQ(boxes.boxes.back().text, GetText(kTextPinEnabled));
    EXPECT_TRUE(State().security.pinRequest);
    EXPECT_EQ(dialogs.pinCounts, (std::vector<int>{3, 3, 2, 3}));
}

TEST_F(PinFlowsTest, APinBlockedWhileDisablingIsUnblockedAndThenDisabledOrTheDashboardCloses)
{
    StartCard();
    dialogs.Pin("1234");
    ASSERT_TRUE(flows.EnterPinOrPuk());
    cardsim::RuimSecurity security = State().security;
    security.pinAttempts = 1;
    ASSERT_TRUE((*card)->SetRuimSecurity(security));

    dialogs.Pin("0000");
    dialogs.Puk("5555", "5555", "12345678");
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::Done);
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{GetText(kTextPinBlocked), GetText(kTextUnblocked), GetText(kTextPinDisabled)}));
    EXPECT_EQ(State().security.pin, "5555");
    EXPECT_FALSE(State().security.pinRequest) << "the wish to switch it off is carried out with the new PIN";

    // Blocked again, and the PUK dialog cancelled: the dashboard closes.
    security = State().security;
    security.pinAttempts = 1;
    ASSERT_TRUE((*card)->SetRuimSecurity(security));
    dialogs.Pin("0000");
    dialogs.Cancel();
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::CloseDashboard);
    // With the PIN blocked nothing is asked and the dashboard closes.
    const size_t asked = dialogs.pinCounts.size();
    EXPECT_EQ(flows.TogglePinLock(), PinFlowEnd::CloseDashboard);
    EXPECT_EQ(dialogs.pinCounts.size(), asked);
}

TEST_F(PinFlowsTest, ChangingThePinChecksTheCurrentOneOnTheCard)
{
    // A ready R-UIM, as after the start-up: it takes no PIN entry, and the
    // change command checks the current PIN.
    StartCard(cardsim::RuimState::Ready, false);
    dialogs.Change("1234", "5678", "5679"); // refused by the dialog
    dialogs.Change("1234", "567", "567");   // refused by the dialog
    dialogs.Change("9999", "5678", "5678"); // wrong current PIN
    dialogs.Change("1234", "5678", "5678");
    EXPECT_EQ(flows.ChangePinFlow(), PinFlowEnd::Done);
    EXPECT_EQ(dialogs.changeCounts, (std::vector<int>{3, 2}));
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{GetText(kTextPasswordsDiffer), GetText(kTextPinTooShort),
                                                       Count(kTextWrongPinCount, 2), GetText(kTextPinSaved)}));
    EXPECT_EQ(boxes.boxes.back().caption, GetText(kTextChangePinCaption));
    EXPECT_EQ(State().security.pin, "5678");
    EXPECT_EQ(Sent("AT+CPIN="), 0u);

    // The card refuses a new PIN that is not digits: 136.
    dialogs.Change("5678", "abcd", "abcd");
    EXPECT_EQ(flows.ChangePinFlow(), PinFlowEnd::Done);
    EXPECT_EQ(boxes.boxes.back().text, GetText(kTextChangePinFailed));
    EXPECT_EQ(State().security.pin, "5678");

    // Cancel stops; a PIN already blocked goes to the PUK dialog.
    dialogs.Cancel();
    EXPECT_EQ(flows.ChangePinFlow(), PinFlowEnd::Done);
    (*card)->SetRuim(cardsim::RuimState::Blocked);
    cardsim::RuimSecurity security = State().security;
    security.pinAttempts = 0;
    ASSERT_TRUE((*card)->SetRuimSecurity(security));
    dialogs.Cancel();
    EXPECT_EQ(flows.ChangePinFlow(), PinFlowEnd::CloseDashboard);
    EXPECT_EQ(dialogs.pukCounts, std::vector<int>{10});
}

TEST_F(PinFlowsTest, WithoutAServiceEveryOperationFailsQuietlyToZeroAttempts)
{
    CPinPukComm none([] { return static_cast<IDMCommon *>(nullptr); }, boxes);
    EXPECT_EQ(none.ReadPinAttempts(), 0);
    EXPECT_EQ(none.ReadPukAttempts(), 0);
    EXPECT_FALSE(none.IsPinLockOn());
    EXPECT_FALSE(none.VerifyPin("1234"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{GetText(kTextPinBlocked)});
}

TEST_F(PinFlowsTest, AMenuFlowWhoseAttemptsQueryFailsSaysSoAndKeepsTheDashboard)
{
    // The card stops answering while the menu's flow runs: its zero is no
    // count, so the dashboard is not closed behind the user's back.
    CPinPukComm silent([] { return static_cast<IDMCommon *>(nullptr); }, boxes);
    ScriptedPinDialogs silentDialogs{boxes};
    CPinFlows silentFlows{silent, silentDialogs};
    for (auto flow : {&CPinFlows::TogglePinLock, &CPinFlows::ChangePinFlow}) {
        boxes.boxes.clear();
        EXPECT_EQ((silentFlows.*flow)(), PinFlowEnd::Done);
        ASSERT_FALSE(boxes.Texts().empty());
        EXPECT_EQ(boxes.Texts().back(), GetText(kTextCardUnusable));
    }
}

} // namespace

// A code holding what would leave its field of the card's command line (a
// comma turns a PIN entry into a PUK unlock, a ';' chains a command) never
// reaches the card: no attempt is used, and the message says the code is at
// fault instead of counting attempts down.
TEST_F(PinFlowsTest, ACodeTheCardCannotBeSentIsRefusedWithoutUsingAnAttempt)
{
    StartCard(cardsim::RuimState::Ready, false); // a PIN change then goes to the card at once
    struct Case {
        const char *name;
        std::function<bool()> run;
        int caption;
    } cases[] = {
        {"PIN entry", [&] { return comm.VerifyPin("1234,5678"); }, kTextPinCaption},
        {"PUK unlock", [&] { return comm.UnlockWithPuk("12345678", "1234;+CLCK=\"SC\",0,1234"); }, kTextUnblockCaption},
        {"PIN change", [&] { return comm.ChangePin("1234", "43 21"); }, kTextChangePinCaption},
        {"PIN request", [&] { return comm.SetPinLock("12\"34", false); }, kTextPinCaption},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.boxes.clear();
        EXPECT_FALSE(c.run());
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, GetText(kTextCodeRefused));
        EXPECT_EQ(boxes.boxes.back().caption, GetText(c.caption));
    }
    EXPECT_EQ(Sent("AT+CPIN="), 0u);
    EXPECT_EQ(Sent("AT+CPWD="), 0u);
    EXPECT_EQ(Sent("AT+CLCK="), 0u);
    EXPECT_EQ(State().security.pinAttempts, 3);
    EXPECT_EQ(State().security.pin, "1234");
}
