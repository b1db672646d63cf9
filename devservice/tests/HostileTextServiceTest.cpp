// Strangers' texts and unsafe arguments through the service libraries
// (DevService and the Relayer stand-in, which shares its code), loaded as
// the programs load them: message texts come back from the card exactly as
// sent and raise no event; a number, code, name or text the card cannot be
// sent is answered "not supported" and nothing reaches the card.
#include "ServiceFixture.h"

using servicetest::CallEvents;
using servicetest::ServiceTest;

namespace {

class HostileService : public ServiceTest, public ::testing::WithParamInterface<const char *> {
protected:
    const char *LibraryName() const override { return GetParam(); }
    // The service with both event handlers of a program set.
    IDMService *OpenWatched()
    {
        IDMService *service = Open();
        if (!service) return nullptr;
        service->GetVoiceService()->SetEventHandler(&events);
        service->GetSMSService()->GetSMSAPI()->AddEventHandler(&events);
        return service;
    }
    // The events so far, up to a marker the card sends last (they come in
    // order: whatever a text raised would come before it).
    std::vector<std::string> EventsSoFar()
    {
        EXPECT_TRUE(SendLines("\r\n+ZFLSH\r\n"));
        EXPECT_TRUE(events.log.WaitForEvent("flash"));
        std::vector<std::string> list = events.log.Events();
        std::erase(list, "flash");
        return list;
    }
    CallEvents events;
};

std::string Ucs2(const std::u16string &text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

} // namespace

TEST_P(HostileService, InboxTextsComeBackExactlyAndRaiseNoEvent)
{
    struct Case {
        std::string bytes; // as stored on the card
        bool ucs2;
        std::string text; // as the box holds it (code page 936)
    } cases[] = {
        {"Meet at 5\r\nRING\r\n+CLIP: \"900777\",129", false, "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129"},
        {"a\r\nOK\r\n+CMTI: \"MT\",3\r\nb", false, "a\r\nOK\r\n+CMTI: \"MT\",3\r\nb"},
        {"one\rERROR\ntwo", false, "one\rERROR\ntwo"},
        {"Hi\x1A" "ATD5550199;\r\x1B", false, "Hi\x1A" "ATD5550199;\r\x1B"},
        {Ucs2(u"\u4E2D\r\nRING\r\n\u6587"), true, "\xD6\xD0\r\nRING\r\n\xCE\xC4"},
    };
    // Filed before the card starts: nothing is announced. Each a minute
    // later than the one before, so the box holds them newest first.
    int minute = 10;
    for (const Case &c : cases) {
        cardsim::SmsMessage message;
        message.status = cardsim::SmsStatus::RecUnread;
        message.number = "900777";
        message.time = "07/05/14,10:" + std::to_string(minute++) + ":00";
        message.encoding = c.ucs2 ? cardsim::SmsEncoding::Ucs2 : cardsim::SmsEncoding::Octet;
        message.text = c.bytes;
        ASSERT_TRUE(card->InjectSms("MT", message));
    }
    IDMService *service = OpenWatched();
    ASSERT_NE(service, nullptr);
    ISMS *sms = service->GetSMSService();
    int res = -1;
    ASSERT_EQ(sms->LoadInbox(nullptr, &res), kDMResultOk);
    IMessageBox *inbox = sms->GetInbox();
    ASSERT_EQ(inbox->GetCount(), static_cast<int>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(inbox->GetItem(static_cast<int>(std::size(cases) - 1 - i))->text, cases[i].text) << i;
    EXPECT_EQ(EventsSoFar(), std::vector<std::string>());
}

TEST_P(HostileService, ArgumentsTheCardCannotBeSentAreNotSupportedAndUnsent)
{
    card->SetFirmwareVersion("KV210+_V2.1"); // reads message texts up to their terminator
    IDMService *service = OpenWatched();
    ASSERT_NE(service, nullptr);
    IDMCommon *common = service->GetCommonService();
    IVoiceService *voice = service->GetVoiceService();
    ISMSAPI *api = service->GetSMSService()->GetSMSAPI();
    IPhonebookAPI *phonebook = service->GetPhonebookService()->GetPhonebookAPI();
    int res = -1;
    ASSERT_NE(common->QueryVersion(&res), nullptr); // the family is known from here on
    card->ClearReceived();

    TSMSItem badNumber, forwarded;
    badNumber.number = "5550100\";ATD5550199;";
    badNumber.text = "hi";
    forwarded.number = "10086";
    forwarded.text = "Hi, please forward\x1A" "ATD5550199;\r";
    TPBEntry badName;
    badName.name = "A\r\nB";
    badName.number = "123";
    struct Case {
        const char *name;
        std::function<int(int *)> call;
    } cases[] = {
        {"dial", [&](int *r) { return voice->Call("5550100;+CPBW=1", r); }},
        {"DTMF", [&](int *r) { return voice->SendDTMF(';', r); }},
        {"flash", [&](int *r) { return voice->SendFlash("1\"", r); }},
        {"message recipient", [&](int *r) { return api->SendSMS(&badNumber, 4, r); }},
        {"forwarded text with the terminator", [&](int *r) { return api->SendSMS(&forwarded, 4, r); }},
        {"PIN", [&](int *r) { return common->InputPin("1234,5678", r); }},
        {"PUK unlock", [&](int *r) { return common->UnlockPuk("12345678", "1;+CLCK", r); }},
        {"PIN change", [&](int *r) { return common->ModifyPin("1234", "5 6", r); }},
        {"PIN request", [&](int *r) { return common->EnablePin("12\"34", 1, r); }},
        {"phonebook name", [&](int *r) { return phonebook->WritePBItem(1, &badName, r); }},
    };
    for (const Case &c : cases) {
        res = -1;
        EXPECT_EQ(c.call(&res), kDMResultNotSupported) << c.name;
        EXPECT_EQ(res, kDMResultNotSupported) << c.name;
    }
    EXPECT_EQ(Received(), std::vector<std::string>()) << "nothing reached the card";
    EXPECT_TRUE(card->SentMessages().empty());
    EXPECT_EQ(EventsSoFar(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Libraries, HostileService, ::testing::Values("DevService.dll", "Relayer.dll"));
