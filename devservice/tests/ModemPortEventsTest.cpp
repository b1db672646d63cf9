// A card without interface 1 (a USB card with only interface 2): the
// dashboard runs the service on the modem port, so that port is where the
// card's events must arrive. An incoming call and a new message reach the
// handlers, and a sent message learns its status from the report instead of
// waiting out the engine's 20 s.
#include "ServiceFixture.h"

#include <algorithm>
#include <chrono>
#include <future>

using servicetest::CallEvents;
using servicetest::ServiceTest;

namespace {

class ModemPortEventsTest : public ServiceTest {
protected:
    // The card as a USB card with interface 2 only, and the service on its
    // modem port, as the dashboard creates it for such a card.
    IDMService *OpenOnModemPort()
    {
        card->SetKind(cardsim::CardKind::UsbInterface2);
        if (!Start()) return nullptr;
        EXPECT_FALSE(card->HasPort(cardsim::Port::Interface1));
        IDMService *service = lib.create(card->PortPath(cardsim::Port::Modem), 115200);
        if (service) services.push_back(service);
        return service;
    }
    std::vector<std::string> ModemLines() const { return card->Received(cardsim::Port::Modem); }
};

TEST_F(ModemPortEventsTest, IncomingCallAndNewMessageReachTheHandlers)
{
    IDMService *service = OpenOnModemPort();
    ASSERT_NE(service, nullptr);
    IVoiceService *voice = service->GetVoiceService();
    CallEvents events;
    voice->SetEventHandler(&events);
    service->GetSMSService()->GetSMSAPI()->AddEventHandler(&events);

    Control("call incoming 13800000000");
    ASSERT_TRUE(events.log.WaitForEvent("incoming:13800000000:0")) << "+CLIP on the modem port";
    EXPECT_EQ(events.log.Events().front(), "incoming::0") << "RING first";
    int res = -1;
    EXPECT_EQ(voice->AcceptCall(&res), kDMResultOk);
    ASSERT_TRUE(events.log.WaitForEvent("connect:1"));
    EXPECT_EQ(voice->HangupCall(&res), kDMResultOk);
    ASSERT_TRUE(events.log.WaitForEvent("end"));
    const std::vector<std::string> lines = ModemLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ATA"), lines.end());

    Control("sms inject MT 10086 time=07/05/14,10:00:00 hello");
    ASSERT_TRUE(events.log.WaitForEvent("sms:0")) << "+CMTI on the modem port";
}

TEST_F(ModemPortEventsTest, SentMessagesLearnTheirStatusFromTheReport)
{
    IDMService *service = OpenOnModemPort();
    ASSERT_NE(service, nullptr);
    ISMSAPI *api = service->GetSMSService()->GetSMSAPI();
    TSMSItem *item = api->NewSMSItem();
    item->number = "13900000000";
    item->text = "hello";

    // Without a report the engine counts a send as delivered; a failed
    // one can only have come from the card's "+CDS".
    Control("sms report 0 0");
    int res = -1;
    EXPECT_EQ(api->SendSMS(item, 0, &res), kDMResultFailed);
    EXPECT_EQ(res, kDMResultFailed);

    // A delivered message completes with its report, well before the 20 s
    // after which the engine would give up waiting for one.
    Control("sms report 32768 0");
    auto sent = std::async(std::launch::async, [&] {
        int result = -1;
        return api->SendSMS(item, 0, &result) == kDMResultOk && result == kDMResultOk;
    });
    ASSERT_EQ(sent.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(sent.get());
    EXPECT_EQ(card->SentMessages().size(), 2u);
    api->FreeSMSItem(item);
}

} // namespace
