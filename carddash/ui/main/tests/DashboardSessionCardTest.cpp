// What the main window owns beside its widgets (CDashboardSession), against
// the simulated card without the window: the card's phonebooks read in the
// background once the device is open (emergency list first), so that
// emergency calls and the names of card contacts work before the phonebook
// window was ever opened.
#include "card/LockCodeStore.h"
#include "card/ServiceLibrary.h"
#include "card/TextTable.h"
#include "carddash/ui/DashboardSession.h"
#include "card_testing/EventRecorder.h"
#include "card_testing/ScriptedPrompts.h"
#include "cardsim_testing/StartedCard.h"
#include "platform/DeviceTable.h"
#include "platform_testing/ScopedProgramPath.h"
#include "platform_testing/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace carddash;
using namespace carddash::ui;

namespace {

// A fake main window that serves as both the manager's owner and the message window. Posted events
// are recorded so a test can wait for one; every display callback does nothing; the question about
// sent messages is always answered false.
struct Window : IMobileManagerOwner, ISMSWindow {
    void Post(DashEvent event) override { events.Record(std::move(event)); }
    void *WindowHandle() override { return this; }
    void ShowErrorMessage(int) override {}
    void ShowHangUpDisplay() override {}
    void ShowReconnectingDisplay() override {}
    void ShowDialError(const std::string &) override {}
    void SetStatusPolling(bool) override {}
    bool ConfirmSentMessages() override { return false; }
    card_testing::EventRecorder events;
};

class DashboardSessionOnCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The device table path goes both into the environment and into the simulated card's
        // options, so the enumerator finds the ports the card writes there.
        env.Set(platform::kDeviceTableVariable, env.root + "/devices.txt");
        card = std::make_unique<cardsim_testing::StartedCard>([&](cardsim::Options &options) {
            options.deviceTablePath = env.root + "/devices.txt";
            options.state.ruim = cardsim::RuimState::Unsupported;
            // A phone-memory contact at index 3, used to show that names are found without any
            // window.
            options.state.phonebook.storages["ME"].entries[3] = cardsim::PhonebookEntry::FromUtf8("13912345678", "Anna");
        });
        ASSERT_STARTED(*card);
        devices = platform::CreateDeviceEnumerator();
        session = std::make_unique<CDashboardSession>(window, window, prompt, progress, *devices,
                                                      std::make_unique<CServiceLibrary>(), nullptr);
        // Each test starts with the device open; on failure the manager's error text is printed.
        ASSERT_TRUE(session->manager.OpenDevice()) << session->manager.ErrorText();
    }
    void TearDown() override
    {
        // The session goes before the card it talks to. The lock code is cleared because
        // CLockCodeStore is one instance shared by every test.
        session.reset();
        CLockCodeStore::Instance().SetCode("", 0);
        card.reset();
    }

    platform_testing::TempEnvironment env;
    platform_testing::ScopedProgramPath inBuild{std::string(SUITE_BIN_DIR) + "/CardDash"};
    Window window;
    card_testing::ScriptedMessagePrompt prompt;
    card_testing::ScriptedProgressRunner progress;
    std::unique_ptr<cardsim_testing::StartedCard> card;
    std::unique_ptr<platform::IDeviceEnumerator> devices;
    std::unique_ptr<CDashboardSession> session;
};

TEST_F(DashboardSessionOnCard, TheCardsDataIsThereWithoutAnyPanelAndEmergencyCallsReachTheCard)
{
    session->DeviceOpened();
    // DeviceOpened starts the phonebook reads in the background; waiting for the loaded event
    // keeps the checks after it from racing those reads.
    ASSERT_TRUE(window.events.WaitFor<events::CardPhonebooksLoaded>());
    EXPECT_TRUE(session->set.Emergency().IsLoaded());
    EXPECT_TRUE(session->set.Device().IsLoaded());
    EXPECT_EQ(session->set.GetNameByNumber("13912345678"), "Anna") << "a card contact's name, no window opened";
    EXPECT_TRUE(prompt.Texts().empty());

    // Without an R-UIM, and while locked, the card's emergency numbers still go out.
    struct Case {
        const char *what;
        bool noRuim;
        int lockType;
    } cases[] = {{"no R-UIM", true, 0}, {"locked", false, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        session->callSession.SetNoRuimMode(c.noRuim);
        ASSERT_TRUE(CLockCodeStore::Instance().SetCode("1234", c.lockType));
        // Counting before and after each dial means the first case's command does not count for
        // the second.
        const size_t before = card->CountReceived(cardsim::Port::Interface1, "ATD110");
        EXPECT_TRUE(session->calls.Dial("110", {}));
        EXPECT_EQ(card->CountReceived(cardsim::Port::Interface1, "ATD110"), before + 1);
        session->calls.Hangup();
        // Only the emergency number goes through; a normal number is refused in both cases.
        EXPECT_FALSE(session->calls.Dial("10086", {})) << "any other number is refused";
    }
    // One notice per refusal, and there are two cases.
    EXPECT_EQ(prompt.Count(), 2u) << "the refusals' notices, shown after the call manager's lock";
}

} // namespace
