// The call-forwarding dialog's model, its dial strings, and the voice
// button's service code.
#include "card/voice/ForwardService.h"

#include "card/TextTable.h"
#include "card/voice/CallManager.h"
#include "card/voice/VoiceNames.h"
#include "card_testing/ScriptedPrompts.h"
#include "voice_testing/FakeVoice.h"

#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash::voice;

namespace {

// The table has four entries. A dial string is the activation code followed by the target while
// activating, for example "*305" + "13912345678" = "*30513912345678", and the deactivation code
// alone while deactivating, such as "*306". The fourth entry needs no target and deactivates with
// "*308".
TEST(ForwardService, InitialTableAndDialStrings)
{
    const auto services = InitialForwardServices();
    ASSERT_EQ(services.size(), 4u);
    // The names in the user's language.
    EXPECT_EQ(services[0].name, carddash::GetText(kTextForwardImmediate));
    EXPECT_EQ(services[3].name, carddash::GetText(kTextForwardDeactivateAll));
    EXPECT_EQ(services[1].activationCode, "*305");
    EXPECT_EQ(services[2].deactivationCode, "*304");
    EXPECT_FALSE(services[3].needsTarget);

    // A copy is edited, so the entries of services stay as the table built them.
    TForwardService busy = services[1];
    busy.targetNumber = "13912345678";
    EXPECT_EQ(ForwardDialString(busy), "*30513912345678");
    busy.activate = false;
    EXPECT_EQ(ForwardDialString(busy), "*306");
    TForwardService all = services[3];
    all.activate = false;
    EXPECT_EQ(ForwardDialString(all), "*308");
}

// prompt is declared before model and so is constructed first, which matters because the model
// keeps a reference to it; its warnings are recorded instead of shown.
class ForwardingModel : public ::testing::Test {
protected:
    card_testing::ScriptedMessagePrompt prompt;
    CCallForwardingModel model{prompt};
};

TEST_F(ForwardingModel, OpensOnTheFirstServiceActive)
{
    EXPECT_EQ(model.Selection(), 0);
    EXPECT_EQ(model.Radio(), CCallForwardingModel::kActive);
    EXPECT_EQ(model.ServiceNumber(), "*301");
    EXPECT_TRUE(model.TargetEnabled());
    EXPECT_TRUE(model.RadiosEnabled());
    EXPECT_FALSE(model.Chosen());
}

// Entry 3 clears a target typed earlier, forces Deactive and disables both the radios and the
// target field, so a later SetRadio(kActive) is ignored.
TEST_F(ForwardingModel, DeactivateAllForcesDeactiveAndDisablesTheRest)
{
    model.SetTarget("123");
    model.SelectService(3);
    EXPECT_EQ(model.Radio(), CCallForwardingModel::kDeactive);
    EXPECT_FALSE(model.RadiosEnabled());
    EXPECT_FALSE(model.TargetEnabled());
    EXPECT_EQ(model.Target(), "");
    EXPECT_EQ(model.ServiceNumber(), "*308");
    model.SetRadio(CCallForwardingModel::kActive);
    EXPECT_EQ(model.Radio(), CCallForwardingModel::kDeactive) << "the radios are disabled";
    ASSERT_TRUE(model.Confirm());
    EXPECT_EQ(ForwardDialString(*model.Chosen()), "*308");
}

// The radio switches the service number between the selected entry's activation code (*305) and
// its deactivation code (*306); choosing Deactive also empties the target.
TEST_F(ForwardingModel, SwitchingToDeactiveEmptiesTheTarget)
{
    model.SelectService(1);
    model.SetTarget("13912345678");
    model.SetRadio(CCallForwardingModel::kDeactive);
    EXPECT_EQ(model.Target(), "");
    EXPECT_FALSE(model.TargetEnabled());
    EXPECT_EQ(model.ServiceNumber(), "*306");
    model.SetRadio(CCallForwardingModel::kActive);
    EXPECT_EQ(model.ServiceNumber(), "*305");
    EXPECT_TRUE(model.TargetEnabled());
}

// Confirm checks the target first and then the service number. Each failure adds one OK box with
// an information icon and leaves Chosen empty.
TEST_F(ForwardingModel, ChecksBeforeOk)
{
    model.SelectService(1);
    EXPECT_FALSE(model.Confirm());
    EXPECT_EQ(prompt.Texts(), std::vector<std::string>{carddash::GetText(kTextTargetNumberEmpty)});
    model.SetServiceNumber("");
    EXPECT_FALSE(model.Confirm());
    EXPECT_EQ(prompt.Texts().back(), carddash::GetText(kTextServiceNumberEmpty));
    EXPECT_EQ(prompt.ShownBoxes().back().type, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_FALSE(model.Chosen());

    // An edited service number takes the place of the activation code: "*72" + "13912345678".
    model.SetServiceNumber("*72");
    model.SetTarget("13912345678");
    ASSERT_TRUE(model.Confirm());
    EXPECT_EQ(ForwardDialString(*model.Chosen()), "*7213912345678") << "the edited code is dialled";
    EXPECT_EQ(InitialForwardServices()[1].activationCode, "*305") << "the table is built anew for every dialog";
}

// DialServiceNumber refuses without a panel window, dials "*228" once while idle, refuses during
// that call, and without a card after the hang-up it shows a message through the session and
// returns false.
TEST(ServiceNumber, VoiceButtonDialsStar228OnlyWhileIdle)
{
    platform_testing::TempEnvironment env;
    voice_testing::FakeCallSession session;
    voice_testing::FakeVoiceService service;
    CCallRecordBook book(env.root + "/callrecord.txt");
    CCallManager manager(session, book, env.root + "/Config.ini");
    manager.SetVoiceService(&service);
    EXPECT_FALSE(DialServiceNumber(manager, false)) << "no panel window";
    EXPECT_TRUE(DialServiceNumber(manager, true));
    EXPECT_FALSE(DialServiceNumber(manager, true)) << "not during that call";
    EXPECT_EQ(service.Count("Call *228"), 1u);
    manager.Hangup();
    session.noRuim = true;
    EXPECT_FALSE(DialServiceNumber(manager, true));
    EXPECT_EQ(session.Events().back(), "text 447");
}

} // namespace
