// The online lock through the real device session: a card without
// interface 1 is reached through DevService on its modem port, so while a
// dial-up connection holds that port (over the direct back end) neither the
// message nor the phonebook workflows touch the card, and after the
// hang-up both reach it again.
#include "SessionFixture.h"

#include "card/DialThread.h"
#include "card/SMSNames.h"
#include "card/SMSWorkflows.h"
#include "card/contacts/ContactNames.h"
#include "platform/Ras.h"

#include <set>

using namespace carddash;
using namespace sessiontest;
using Location = contacts::PhonebookLocation;

namespace {

class ModemPortOnly : public SessionFixture {
protected:
    void ConfigureCard(cardsim::Options &o) override
    {
        o.kind = cardsim::CardKind::UsbInterface2;
        o.state.sms.storages["MT"].messages[0] = cardsim::SmsMessage::FromUtf8("1000", "held");
        o.state.phonebook.storages["ME"].entries[1] = cardsim::PhonebookEntry::FromUtf8("101", "Anna");
    }
    void SetUp() override
    {
        env.Set("CARDDASH_RAS", "direct");
        SessionFixture::SetUp();
    }
};

TEST_F(ModemPortOnly, AConnectionWithoutRelayerRefusesEveryCardWorkflowWithText227)
{
    Dashboard &d = *dashboard;
    ASSERT_FALSE(Manager().UsesRelayer());
    EXPECT_FALSE(d.smsSession.IsOnlineLocked());
    ASSERT_TRUE(Manager().StartDialThread());
    ASSERT_TRUE(window.events.WaitFor<events::DialState>(
        1, [](const events::DialState &e) { return e.state == platform::kRasConnected; }));
    EXPECT_TRUE(d.smsSession.IsOnlineLocked());
    EXPECT_TRUE(d.phonebookSession.IsOnlineLocked());
    EXPECT_EQ(d.smsSession.SMSAPI(), nullptr) << "the service made way for the connection";

    SendRequest request;
    request.recipients = {"10086"};
    request.text = "hi";
    EXPECT_EQ(SendMessages(d.messages, request).outcome, SendOutcome::Refused);
    d.messages.LoadCardMessages(false);
    EXPECT_FALSE(d.messages.Loaded());
    EXPECT_FALSE(DeleteMessages(d.messages, SMSBoxId::CardInbox, {0}, false, d.confirm));
    d.set.Device().EnsureLoaded(false);
    EXPECT_FALSE(d.set.Device().IsLoaded());
    EXPECT_FALSE(d.flows.NewContact(Location::Device, nullptr));
    EXPECT_EQ(d.prompt.Texts(), std::vector<std::string>(3, GetText(kTextOnline)));
    EXPECT_TRUE(d.detail.opened.empty());
    EXPECT_EQ(d.confirm.Asked(), 0);
    EXPECT_TRUE(window.Polling().empty());
    EXPECT_EQ(d.progress.RunCount(), 0u);

    Manager().Disconnect();
    ASSERT_TRUE(window.events.WaitFor<events::DialEnded>());
    EXPECT_FALSE(d.smsSession.IsOnlineLocked());
    d.set.Device().EnsureLoaded(false);
    ASSERT_TRUE(d.set.Device().IsLoaded());
    EXPECT_EQ(d.smsSession.GetNameByNumber("101"), "Anna");
    EXPECT_EQ(d.prompt.Count(), 3u);
}

// Each connection frees the service and each hang-up opens a new one: the
// messages that arrive before, during and after two connections are all
// announced, those of the connection time by the reload after it.
TEST_F(ModemPortOnly, MessagesBeforeDuringAndAfterTwoConnectionsAreAllAnnounced)
{
    Dashboard &d = *dashboard;
    auto inject = [&](const std::string &text) {
        card->Control("sms inject MT 13900000000 status=unread " + text);
    };
    auto texts = [&] {
        std::set<std::string> all;
        for (const TSMSRecord &r : d.store.CardInbox().Snapshot()) all.insert(r.text);
        return all;
    };
    inject("before");
    ASSERT_TRUE(window.events.WaitFor<events::NewMessages>(1));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        window.events.Clear();
        ASSERT_TRUE(Manager().StartDialThread());
        ASSERT_TRUE(window.events.WaitFor<events::DialState>(
            1, [](const events::DialState &e) { return e.state == platform::kRasConnected; }));
        inject("during " + std::to_string(round));
        Manager().Disconnect();
        ASSERT_TRUE(window.events.WaitFor<events::DialEnded>());
        // The card is read again after the hang-up: what came meanwhile is announced.
        ASSERT_TRUE(window.events.WaitFor<events::NewMessages>(
            1, [](const events::NewMessages &e) { return e.kind == events::NewMessages::Kind::Reloaded; }));
        EXPECT_EQ(texts().count("during " + std::to_string(round)), 1u);
        inject("after " + std::to_string(round));
        ASSERT_TRUE(window.events.WaitFor<events::NewMessages>(
            1, [](const events::NewMessages &e) { return e.kind == events::NewMessages::Kind::Message; }))
            << "the reopened service's boxes tell the session of arrivals";
        ASSERT_TRUE(Manager().Worker().Drain());
        EXPECT_EQ(texts().count("after " + std::to_string(round)), 1u);
    }
    EXPECT_EQ(texts().size(), 6u) << "held, before, two during, two after";
}

} // namespace
