// Strangers' texts and unsafe arguments through the exported interface,
// against the simulated card: stored texts come back exactly as sent and
// raise no event; texts with line breaks go out and come back whole; an
// argument that would end or chain a command line is refused before
// anything reaches the card.
#include "ModemKit.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Every event of both records, as text.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> list;

    void Add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        list.push_back(event);
        changed.notify_all();
    }
    bool WaitFor(const std::string &event)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5),
                                [&] { return std::find(list.begin(), list.end(), event) != list.end(); });
    }
};

Events *From(uintptr_t data) { return reinterpret_cast<Events *>(data); }

class HostileText : public SimCardTest {
protected:
    void SetUp() override
    {
        SimCardTest::SetUp();
        h = Module_Create();
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
        sms.userData = call.userData = reinterpret_cast<uintptr_t>(&events);
        sms.onNewMessage = [](MODULE_HANDLE, int i, uintptr_t d) { From(d)->Add("new " + std::to_string(i)); };
        sms.onStorageFull = [](MODULE_HANDLE, uintptr_t d) { From(d)->Add("full"); };
        call.onOriginating = [](const char *t, uintptr_t d) { From(d)->Add("originating "s + t); };
        call.onConnected = [](int v, uintptr_t d) { From(d)->Add("connected " + std::to_string(v)); };
        call.onIncoming = [](const char *n, uintptr_t d) { From(d)->Add("incoming "s + n); };
        call.onRing = [](uintptr_t d) { From(d)->Add("ring"); };
        call.onEnded = [](int v, uintptr_t d) { From(d)->Add("ended " + std::to_string(v)); };
        call.onFlash = [](uintptr_t d) { From(d)->Add("flash"); };
        call.onWaiting = [](const char *n, uintptr_t d) { From(d)->Add("waiting "s + n); };
        Module_ConfigSMSListener(h, &sms);
        Module_ConfigCallListener(h, &call);
    }
    void TearDown() override
    {
        if (h) Module_Destroy(h);
        SimCardTest::TearDown();
    }
    void UseFirmware(const std::string &version)
    {
        card->SetFirmwareVersion(version);
        Module_Stop(h);
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
        char cached[64];
        ASSERT_EQ(Module_QueryVersion(h, cached, sizeof cached), MODULE_OK); // the family is known from here on
    }
    // The events so far, up to a marker line the card sends last (events
    // come in order: whatever a text raised would come before it).
    std::vector<std::string> EventsSoFar()
    {
        EXPECT_TRUE(card->SendRaw(cardsim::Port::Interface1, "\r\n+ZFLSH\r\n"));
        EXPECT_TRUE(events.WaitFor("flash"));
        std::lock_guard<std::mutex> lock(events.mutex);
        std::vector<std::string> list = std::exchange(events.list, {});
        std::erase(list, "flash");
        return list;
    }
    // Files a message that announces nothing (a sent one) and reads it.
    std::string StoreAndRead(const cardsim::SmsMessage &message)
    {
        int index = -1;
        EXPECT_TRUE(card->InjectSms("MT", message, &index));
        TModuleSMSItem item{};
        EXPECT_EQ(Module_ReadSMS(h, "MT", index, &item), MODULE_OK);
        return item.text;
    }

    MODULE_HANDLE h = nullptr;
    Events events;
    TModuleSMSListener sms{};
    TModuleCallListener call{};
};

cardsim::SmsMessage Stored(const std::string &bytes, bool ucs2)
{
    cardsim::SmsMessage m;
    m.status = cardsim::SmsStatus::StoSent;
    m.number = "900777";
    m.time = "07/05/14,10:20:30";
    m.encoding = ucs2 ? cardsim::SmsEncoding::Ucs2 : cardsim::SmsEncoding::Octet;
    m.text = bytes;
    return m;
}

std::string Ucs2(const std::u16string &text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    return bytes;
}

struct TextCase {
    const char *name;
    std::string bytes; // as stored on the card
    bool ucs2;
    std::string expected; // what the read hands on (ANSI)
    bool holdsFinalResultLine;
};

std::vector<TextCase> TextCases()
{
    return {
        {"a fake incoming call", "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129", false,
         "Meet at 5\r\nRING\r\n+CLIP: \"900777\",129", false},
        {"a final result and a new-message line", "a\r\nOK\r\n+CMTI: \"MT\",3\r\nb", false,
         "a\r\nOK\r\n+CMTI: \"MT\",3\r\nb", true},
        {"an error result", "x\r\nERROR", false, "x\r\nERROR", true},
        {"lone carriage return and line feed", "one\rRING\ntwo", false, "one\rRING\ntwo", false},
        {"the send terminator and escape", "Hi\x1A" "ATD5550199;\r\x1B", false, "Hi\x1A" "ATD5550199;\r\x1B", false},
        {"UCS-2 line breaks", Ucs2(u"\u4E2D\r\nRING\r\n\u6587"), true, "\xD6\xD0\r\nRING\r\n\xCE\xC4", false},
        {"UCS-2 code units holding the bytes CR LF", Ucs2(u"\u0D0A\u5249\u4E47\u0D0A"), true,
         platform::WideToAnsi(u"\u0D0A\u5249\u4E47\u0D0A"), false},
    };
}

} // namespace

TEST_F(HostileText, StoredTextsComeBackExactlyAndRaiseNoEvent)
{
    for (const TextCase &c : TextCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreAndRead(Stored(c.bytes, c.ucs2)), c.expected);
        EXPECT_EQ(EventsSoFar(), std::vector<std::string>());
    }
    int signal = 0;
    EXPECT_EQ(Module_QuerySignal(h, &signal), MODULE_OK) << "the answers stay in step";
}

// A card whose read answer gives no length: every line up to the final
// result is the text. Only a text holding a final result line of its own
// cannot be told from the answer's end there.
TEST_F(HostileText, WithoutALengthTextsComeBackWholeUpToAFinalResultLine)
{
    card->SetSmsLengthInHeader(false);
    for (const TextCase &c : TextCases()) {
        if (c.holdsFinalResultLine) continue;
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StoreAndRead(Stored(c.bytes, c.ucs2)), c.expected);
        EXPECT_EQ(EventsSoFar(), std::vector<std::string>());
    }
}

TEST_F(HostileText, MultiLineTextsGoOutAndComeBackWithEveryLine)
{
    const std::string texts[] = {"one\r\ntwo\rthree\nfour\r\n", "\xD6\xD0\r\n\xCE\xC4\n"};
    for (const char *firmware : {"KT640_V1.0.3", "KV210+_V2.1", "QX100_V1"}) {
        UseFirmware(firmware);
        for (const std::string &text : texts) {
            SCOPED_TRACE(std::string(firmware) + ": " + text);
            ASSERT_EQ(Module_SendSMS(h, text.c_str(), "10086", 0, -1), MODULE_OK);
            const cardsim::SentSms sent = card->SentMessages().back();
            EXPECT_EQ(sent.TextUtf8(), platform::Utf16ToUtf8(platform::AnsiToWide(text))) << "every line reached the card";
            int info[2];
            ASSERT_EQ(Module_GetSMSStorageInfo(h, "MO", info), MODULE_OK); // families 0 and 1 read the storage selected last
            TModuleSMSItem item{};
            ASSERT_EQ(Module_ReadSMS(h, "MO", sent.index, &item), MODULE_OK);
            EXPECT_EQ(std::string(item.text), text) << "and came back";
        }
    }
}

// "Hi, please forward" 0x1A "ATD5550199;": on a card that reads the text
// up to its terminator, the rest of it would be the card's next command.
TEST_F(HostileText, ForwardingATerminatorToALengthLessCardSendsNothing)
{
    const std::string texts[] = {"Hi, please forward\x1A" "ATD5550199;\r", "\xD6\xD0\x1A" "ATD5550199;\r",
                                 "Hi\x1B" "ATD5550199;\r"};
    UseFirmware("KV210+_V2.1");
    card->ClearReceived();
    for (const std::string &text : texts)
        EXPECT_EQ(Module_SendSMS(h, text.c_str(), "10086", 0, -1), MODULE_BAD_ARGUMENT) << text;
    EXPECT_EQ(Received(), std::vector<std::string>()) << "not even the encoding switch";
    EXPECT_TRUE(card->SentMessages().empty());

    // A card that is sent the length counts the text: it goes out whole.
    UseFirmware("KT640_V1.0.3");
    ASSERT_EQ(Module_SendSMS(h, texts[0].c_str(), "10086", 0, -1), MODULE_OK);
    EXPECT_EQ(card->SentMessages().back().text, texts[0]);
    EXPECT_EQ(CountReceived("ATD5550199;"), 0u);
    EXPECT_EQ(card->State().voice.state, cardsim::CallState::Idle);
}

TEST_F(HostileText, UnsafeArgumentsOfEveryCommandFamilyAreRefusedUnsent)
{
    TModuleSMSItem item{};
    int info[2];
    TModulePBItem entryBadNumber{"Alice", "1\",145,\rX"};
    TModulePBItem entryBadName{"A\r\nB", "123"};
    struct Case {
        const char *name;
        std::function<int()> call;
    } cases[] = {
        {"dial: a chained command", [&] { return Module_Call(h, "5550100;+CPBW=1"); }},
        {"dial: a line break", [&] { return Module_Call(h, "5550100\rATH"); }},
        {"DTMF: a chained command", [&] { return Module_SendDTMF(h, "1;+CPIN=1234"); }},
        {"flash: a quote", [&] { return Module_SendFlash(h, "123\""); }},
        {"message recipient: out of its quotes",
         [&] { return Module_SendSMS(h, "hi", "5550100\";ATD5550199;", 0, -1); }},
        {"message storage: read", [&] { return Module_ReadSMS(h, "MT\";+CMGD=1", 1, &item); }},
        {"message storage: delete", [&] { return Module_DeleteSMS(h, "MT\r", 1); }},
        {"message storage: information", [&] { return Module_GetSMSStorageInfo(h, "M T", info); }},
        {"phonebook storage", [&] { return Module_SelectPB(h, "SM\";+CPBW=1"); }},
        {"phonebook number", [&] { return Module_ModifyPBItem(h, &entryBadNumber, 1); }},
        {"phonebook name with a line break", [&] { return Module_ModifyPBItem(h, &entryBadName, 1); }},
        {"PIN with a comma (a PUK unlock)", [&] { return Module_InputPin(h, "1234,5678"); }},
        {"new PIN of a PUK unlock", [&] { return Module_UnlockPuk(h, "12345678", "1;+CLCK=\"SC\",0,1"); }},
        {"PIN request with a space", [&] { return Module_EnablePin(h, "12 34", 1); }},
        {"new PIN with a line break", [&] { return Module_ModifyPin(h, "1234", "5\r"); }},
        {"lock password", [&] { return Module_SetLockPassword(h, "7391,1"); }},
    };
    char version[64];
    ASSERT_EQ(Module_QueryVersion(h, version, sizeof version), MODULE_OK);
    card->ClearReceived();
    for (const Case &c : cases) EXPECT_EQ(c.call(), MODULE_BAD_ARGUMENT) << c.name;
    EXPECT_EQ(Received(), std::vector<std::string>()) << "nothing reached the card";
    EXPECT_EQ(card->State().voice.state, cardsim::CallState::Idle);
    EXPECT_EQ(Module_SetAOLock(h, 1), MODULE_OK) << "the refused password was not kept";
    EXPECT_EQ(CountReceived("AT+CLCK=\"AO\",1,7391"), 1u);
}
