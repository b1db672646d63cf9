// The message, phonebook, PIN and voice exports against the simulated card.
#include "ModemKit.h"
#include "cardsim_testing/SimCardFixture.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>

using cardsim::Port;
using cardsim::RuimState;

namespace {

class Family : public SimCardTest {
protected:
    // Each test starts a module on the simulated port; TearDown destroys it only while h is set,
    // which lets a test destroy it first itself.
    void SetUp() override
    {
        SimCardTest::SetUp();
        h = Module_Create();
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    }
    void TearDown() override
    {
        if (h) Module_Destroy(h);
        SimCardTest::TearDown();
    }
    // Restarts the module so that the firmware version is read again.
    void UseFirmware(const std::string &version)
    {
        // The version is set before the stop so that the following start reads the new one.
        card->SetFirmwareVersion(version);
        Module_Stop(h);
        ASSERT_EQ(Module_Start(h, port.c_str(), 115200), MODULE_OK);
    }
    bool WasSent(const std::string &line) const
    {
        // Matches whole logged lines only, so a longer line that merely contains the text does not
        // count.
        auto r = Received();
        return std::find(r.begin(), r.end(), line) != r.end();
    }
    int Inject(const std::string &storage, cardsim::SmsMessage message)
    {
        // -1 is returned unless InjectSms writes the index it stored the message at, and a failed
        // injection also fails the EXPECT.
        int index = -1;
        EXPECT_TRUE(card->InjectSms(storage, message, &index));
        return index;
    }
    MODULE_HANDLE h = nullptr;
};

cardsim::SmsMessage Message(const std::string &number, const std::string &utf8, cardsim::SmsStatus status,
                            const std::string &time = "07/05/14,10:20:30")
{
    // Every message built here has priority 1 and, unless a time is given, the time
    // 07/05/14,10:20:30, whose two-digit year reads back as 2007.
    auto m = cardsim::SmsMessage::FromUtf8(number, utf8);
    m.status = status;
    m.time = time;
    m.priority = 1;
    return m;
}

} // namespace

TEST_F(Family, StorageInfoReportsCapacityAndCount)
{
    Inject("MT", Message("10086", "one", cardsim::SmsStatus::RecUnread));
    Inject("MT", Message("10086", "two", cardsim::SmsStatus::RecRead));
    int info[2] = {-1, -1};
    // info receives two numbers: the storage's capacity first, then how many messages it holds,
    // here 50 and 2.
    ASSERT_EQ(Module_GetSMSStorageInfo(h, "MT", info), MODULE_OK);
    EXPECT_EQ(info[0], 50);
    EXPECT_EQ(info[1], 2);
    EXPECT_FALSE(card->State().sms.indication.empty()) << "the indication setting went first";
    EXPECT_EQ(Module_GetSMSStorageInfo(h, "MT", nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_GetSMSStorageInfo(h, nullptr, info), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_GetSMSStorageInfo(h, "XX", info), MODULE_EXTENDED_ERROR_BASE + 302) << "+CMS ERROR: 302";
}

TEST_F(Family, FamilyOneKeepsSentMessagesInsideMT)
{
    UseFirmware("KV210+_V2.1");
    Inject("MO", Message("10086", "sent", cardsim::SmsStatus::StoSent));
    int info[2] = {-1, -1};
    // Asking about MO on this firmware selects MT instead and takes the sent messages' pair from
    // that answer.
    ASSERT_EQ(Module_GetSMSStorageInfo(h, "MO", info), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+CPMS=\"MT\""));
    EXPECT_FALSE(WasSent("AT+CPMS=\"MO\""));
    EXPECT_EQ(info[0], 50) << "second pair: the sent messages' capacity";
    EXPECT_EQ(info[1], 1);
}

TEST_F(Family, ReadMessagesIn8BitAndUcs2Form)
{
    int plain = Inject("MT", Message("13800138000", "Hello there", cardsim::SmsStatus::RecUnread));
    int chinese = Inject("MT", Message("10086", "\xE4\xB8\xAD\xE6\x96\x87", cardsim::SmsStatus::RecRead,
                                       "69/12/31,23:59:58"));
    TModuleSMSItem item;
    // Filling with 0x55 makes any field the read leaves unwritten visibly wrong, and text and
    // number must come back terminated.
    std::memset(&item, 0x55, sizeof item);
    ASSERT_EQ(Module_ReadSMS(h, "MT", plain, &item), MODULE_OK);
    EXPECT_STREQ(item.text, "Hello there");
    EXPECT_STREQ(item.number, "13800138000");
    // State 1 stands for the RecUnread status the message was injected with.
    EXPECT_EQ(item.state, 1);
    EXPECT_EQ(item.priority, 1);
    EXPECT_EQ(item.year, 2007);
    EXPECT_EQ(item.second, 30);
    EXPECT_TRUE(WasSent("AT+CPMS=\"MT\"")) << "family 2 selects the storage before reading";

    ASSERT_EQ(Module_ReadSMS(h, "MT", plain, &item), MODULE_OK);
    EXPECT_EQ(item.state, 0) << "reading marked it read";

    ASSERT_EQ(Module_ReadSMS(h, "MT", chinese, &item), MODULE_OK);
    EXPECT_STREQ(item.text, "\xD6\xD0\xCE\xC4") << "UCS-2 converted to code page 936";
    // The two-digit year 69 reads back as 2069, just as 07 read back as 2007.
    EXPECT_EQ(item.year, 2069);

    int empty = 20;
    EXPECT_EQ(Module_ReadSMS(h, "MT", empty, &item), MODULE_CARD_ERROR) << "an empty index has neither number nor text";
    EXPECT_EQ(Module_ReadSMS(h, "MT", plain, nullptr), MODULE_NULL_ARGUMENT);
}

TEST_F(Family, FamilyZeroReadsTheStorageSelectedLast)
{
    UseFirmware("QX100_V1");
    // The message goes to VM, and GetSMSStorageInfo below leaves VM selected on the card.
    int index = Inject("VM", Message("123", "voice mail", cardsim::SmsStatus::RecUnread));
    int info[2];
    ASSERT_EQ(Module_GetSMSStorageInfo(h, "VM", info), MODULE_OK);
    card->ClearReceived();
    TModuleSMSItem item{};
    // MT is asked for, yet the text from VM comes back and no CPMS is logged: this firmware reads
    // whatever storage was selected last.
    ASSERT_EQ(Module_ReadSMS(h, "MT", index, &item), MODULE_OK);
    EXPECT_STREQ(item.text, "voice mail");
    for (const auto &line : Received()) EXPECT_EQ(line.find("CPMS"), std::string::npos);
}

TEST_F(Family, LongUcs2TextIsCutOnACharacterBoundary)
{
    std::string utf8;
    for (int i = 0; i < 70; ++i) utf8 += "\xE4\xB8\xAD"; // 70 x U+4E2D: 140 GBK bytes, more than the record holds
    int index = Inject("MT", Message("1", utf8, cardsim::SmsStatus::RecRead));
    TModuleSMSItem item{};
    ASSERT_EQ(Module_ReadSMS(h, "MT", index, &item), MODULE_OK);
    EXPECT_EQ(std::strlen(item.text), 140u);
    std::string mixed = "ab";
    for (int i = 0; i < 89; ++i) mixed += "\xE4\xB8\xAD"; // 2 + 178 bytes: one byte too many for 179
    index = Inject("MT", Message("1", mixed, cardsim::SmsStatus::RecRead));
    // 2 + 89 × 2 = 180 bytes; cutting at 179 would split the last character, so it is dropped
    // whole, leaving 2 + 88 × 2 = 178.
    ASSERT_EQ(Module_ReadSMS(h, "MT", index, &item), MODULE_OK);
    EXPECT_EQ(std::strlen(item.text), 178u) << "a double-byte character is never cut in half";
}

TEST_F(Family, SendPlainAndUnicodeTexts)
{
    // The card records 5 bytes of text with priority 1 and validity 7, as passed.
    EXPECT_EQ(Module_SendSMS(h, "Hello", "10086", 1, 7), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+ZMSGL=1,2"));
    // Five bytes, two double-byte characters of code page 936 and '!', go out as UCS-2: three
    // units or 6 bytes, read back here as UTF-8.
    EXPECT_EQ(Module_SendSMS(h, "\xD6\xD0\xCE\xC4!", "+8613800138000", 0, -1), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+ZMSGL=0,4"));
    auto sent = card->SentMessages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].text, "Hello");
    EXPECT_EQ(sent[0].length, 5);
    EXPECT_EQ(sent[0].priority, 1);
    EXPECT_EQ(sent[0].validity, 7);
    EXPECT_EQ(sent[1].encoding, cardsim::SmsSendEncoding::Ucs2);
    EXPECT_EQ(sent[1].length, 6);
    EXPECT_EQ(sent[1].TextUtf8(), "\xE4\xB8\xAD\xE6\x96\x87!");
    EXPECT_EQ(sent[1].number, "+8613800138000");
    EXPECT_EQ(Module_SendSMS(h, nullptr, "1", 0, 0), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_SendSMS(h, "x", nullptr, 0, 0), MODULE_NULL_ARGUMENT);
}

TEST_F(Family, SendOnFamilyOneCarriesNoLengthAndAFailedReportGivesThree)
{
    UseFirmware("KT650_V3");
    card->SetSmsStatusReport(0, 10);
    std::future<int> send; // before the clock: the clock's removal ends its waits
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    const uint64_t start = clock.NowMs();
    // The send runs on another thread so this one can move the test clock while it waits.
    send = std::async(std::launch::async, [&] { return Module_SendSMS(h, "x\x80y", "10086", 0, 1); });
    // Each deadline is confirmed before the clock is moved to it, so the send is known to be
    // waiting when time passes.
    EXPECT_TRUE(clock.WaitForDeadline(start + 10)) << "the card's report comes 10 ms after the send";
    clock.Advance(10);
    EXPECT_TRUE(clock.WaitForDeadline(start + 10 + 500)) << "a failed report is followed by a pause";
    clock.Advance(500);
    // Ten real seconds bound the wait, so a send that never ends fails the test instead of hanging
    // it.
    ASSERT_EQ(send.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(send.get(), MODULE_CARD_ERROR) << "status 0: not delivered";
    EXPECT_TRUE(WasSent("AT+ZMSGL=7,0")) << "8-bit text";
    auto sent = card->SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].length, -1);
    EXPECT_EQ(sent[0].text, "x\x80y");
}

TEST_F(Family, DeleteRemovesTheMessage)
{
    int index = Inject("MT", Message("1", "bye", cardsim::SmsStatus::RecRead));
    EXPECT_EQ(Module_DeleteSMS(h, "MT", index), MODULE_OK);
    EXPECT_TRUE(card->State().sms.storages.at("MT").messages.empty());
    EXPECT_EQ(Module_DeleteSMS(h, "MT", 5000), MODULE_EXTENDED_ERROR_BASE + 321) << "+CMS ERROR: 321";
    EXPECT_EQ(Module_DeleteSMS(h, nullptr, 1), MODULE_NULL_ARGUMENT);
}

TEST_F(Family, PhonebookRangeReadWriteAndDelete)
{
    card->SetPhonebookEntry("SM", 1, cardsim::PhonebookEntry::FromUtf8("13800138000", "Alice"));
    card->SetPhonebookEntry("SM", 2, cardsim::PhonebookEntry::FromUtf8("10086", "\xE4\xB8\xAD\xE6\x96\x87"));
    // A 40-digit number and a 20-letter name are longer than the item holds, and the read below
    // keeps 32 and 16 of them.
    card->SetPhonebookEntry("SM", 3, cardsim::PhonebookEntry{std::string(40, '9'), std::string(20, 'n')});
    ASSERT_EQ(Module_EnablePhonebook(h, 1), MODULE_OK);
    // Enabling with 1 sends AT+ZAIP=0, and disabling with 0 sends AT+ZAIP=1 further down.
    EXPECT_TRUE(WasSent("AT+ZAIP=0"));
    ASSERT_EQ(Module_SelectPB(h, "SM"), MODULE_OK);
    int first = 0, last = 0;
    ASSERT_EQ(Module_GetPBCapacity(h, &first, &last), MODULE_OK);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 250);

    TModulePBItem item;
    ASSERT_EQ(Module_ReadPBItem(h, 1, &item), MODULE_OK);
    EXPECT_STREQ(item.name, "Alice");
    EXPECT_STREQ(item.number, "13800138000");
    ASSERT_EQ(Module_ReadPBItem(h, 2, &item), MODULE_OK);
    EXPECT_STREQ(item.name, "\xD6\xD0\xCE\xC4");
    ASSERT_EQ(Module_ReadPBItem(h, 3, &item), MODULE_OK);
    EXPECT_EQ(std::string(item.name), std::string(16, 'n'));
    EXPECT_EQ(std::string(item.number), std::string(32, '9'));
    // Index 9 holds nothing, yet, unlike an empty message index, the read succeeds.
    ASSERT_EQ(Module_ReadPBItem(h, 9, &item), MODULE_OK);
    EXPECT_STREQ(item.name, "") << "an empty index gives empty texts";

    TModulePBItem write{};
    std::strcpy(write.name, "\xD5\xC5\xC8\xFD"); // two Chinese characters
    std::strcpy(write.number, "02012345678");
    ASSERT_EQ(Module_ModifyPBItem(h, &write, 10), MODULE_OK);
    // The stored name is 5 bytes: a mark byte and two big-endian 16-bit units, one for each of the
    // two double-byte characters written.
    auto stored = card->State().phonebook.storages.at("SM").entries.at(10);
    EXPECT_EQ(stored.name, std::string("\x80\x5F\x20\x4E\x09", 5)) << "marked big-endian UCS-2";
    EXPECT_EQ(stored.number, "02012345678");

    TModulePBItem erase{};
    // An item with empty name and number deletes the entry instead of writing empty texts.
    ASSERT_EQ(Module_ModifyPBItem(h, &erase, 1), MODULE_OK);
    EXPECT_EQ(card->State().phonebook.storages.at("SM").entries.count(1), 0u);
    EXPECT_EQ(Module_ModifyPBItem(h, nullptr, 1), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_ReadPBItem(h, 1, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_GetPBCapacity(h, &first, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_SelectPB(h, nullptr), MODULE_NULL_ARGUMENT);

    ASSERT_EQ(Module_EnablePhonebook(h, 0), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+ZAIP=1"));
    EXPECT_EQ(Module_SelectPB(h, "SM"), MODULE_EXTENDED_ERROR_BASE + 3) << "access switched off: +CME ERROR: 3";
}

TEST_F(Family, PinTriesPukAndPinChanges)
{
    card->SetRuim(RuimState::Locked);
    int pins = 0, puks = 0, locked = 0;
    // A locked card starts with 3 PIN tries and 10 PUK tries; the wrong PIN below uses one,
    // leaving 2.
    ASSERT_EQ(Module_QueryPinCount(h, &pins), MODULE_OK);
    ASSERT_EQ(Module_QueryPukCount(h, &puks), MODULE_OK);
    EXPECT_EQ(pins, 3);
    EXPECT_EQ(puks, 10);
    EXPECT_EQ(Module_InputPin(h, "0000"), MODULE_EXTENDED_ERROR_BASE + 16) << "+CME ERROR: 16, wrong PIN";
    EXPECT_TRUE(WasSent("AT+CPIN=0000"));
    Module_QueryPinCount(h, &pins);
    EXPECT_EQ(pins, 2);
    // The right PIN unlocks the card, which the lock query then reports as 0.
    EXPECT_EQ(Module_InputPin(h, "1234"), MODULE_OK);
    ASSERT_EQ(Module_IsRUIMLocked(h, &locked), MODULE_OK);
    EXPECT_EQ(locked, 0);

    EXPECT_EQ(Module_ModifyPin(h, "1234", "4321"), MODULE_OK);
    EXPECT_EQ(Module_EnablePin(h, "4321", 256), MODULE_OK) << "only the low byte counts: mode 0";
    EXPECT_FALSE(card->State().security.pinRequest);
    EXPECT_EQ(Module_EnablePin(h, "4321", 1), MODULE_OK);
    EXPECT_TRUE(card->State().security.pinRequest);

    card->SetRuim(RuimState::Blocked);
    // A blocked card takes the PUK and the new PIN, which becomes the card's PIN.
    EXPECT_EQ(Module_UnlockPuk(h, "12345678", "5678"), MODULE_OK);
    EXPECT_EQ(card->State().security.pin, "5678");
    EXPECT_EQ(Module_InputPin(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_UnlockPuk(h, "1", nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_QueryPinCount(h, nullptr), MODULE_NULL_ARGUMENT);
}

TEST_F(Family, CallBarringWithTheFacilityPassword)
{
    int locked = -1;
    ASSERT_EQ(Module_IsAILocked(h, &locked), MODULE_OK);
    EXPECT_EQ(locked, 0);
    ASSERT_EQ(Module_SetAILock(h, 1), MODULE_OK);
    // Before any SetLockPassword call, the command carries 7391 as the facility password.
    EXPECT_TRUE(WasSent("AT+CLCK=\"AI\",1,7391"));
    ASSERT_EQ(Module_IsAILocked(h, &locked), MODULE_OK);
    EXPECT_EQ(locked, 1);
    ASSERT_EQ(Module_SetAOLock(h, 0), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+CLCK=\"AO\",0,7391"));

    // The password is a setting: a card with another one needs it set.
    cardsim::RuimSecurity security = card->State().security;
    security.barringPassword = "2468";
    ASSERT_TRUE(card->SetRuimSecurity(security));
    // The card now expects 2468, so the command with 7391 is refused with +CME ERROR: 16.
    EXPECT_EQ(Module_SetAOLock(h, 1), MODULE_EXTENDED_ERROR_BASE + 16);
    // After SetLockPassword the module sends 2468, and the card accepts it.
    EXPECT_EQ(Module_SetLockPassword(h, "2468"), MODULE_OK);
    EXPECT_EQ(Module_SetAOLock(h, 1), MODULE_OK);
    ASSERT_EQ(Module_IsAOLocked(h, &locked), MODULE_OK);
    EXPECT_EQ(locked, 1);
    EXPECT_EQ(Module_SetLockPassword(h, nullptr), MODULE_NULL_ARGUMENT);

    card->SetFault(cardsim::Fault::Silent);
    locked = -1;
    platform::TestClock clock;
    platform::ScopedClock scoped(clock);
    int result = 0;
    // IsAILocked takes no timeout, and the one wait that runs out is 600 ms.
    EXPECT_EQ(clock.AdvanceThrough([&] { result = Module_IsAILocked(h, &locked); }), std::vector<uint64_t>{600});
    EXPECT_EQ(result, MODULE_NO_ANSWER);
    EXPECT_EQ(locked, 0) << "written even when the card did not answer";
    EXPECT_EQ(Module_IsAOLocked(h, nullptr), MODULE_NULL_ARGUMENT);
}

namespace {
// Callbacks record events here from whatever thread runs them; the mutex guards the list, and
// WaitFor waits up to 5 seconds for a given event, counting one that arrived before the wait
// started.
struct CallEvents {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    void Add(std::string e)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    bool WaitFor(const std::string &e)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(5),
                                [&] { return std::find(events.begin(), events.end(), e) != events.end(); });
    }
};
// Turns userData back into the CallEvents pointer it was made from at registration.
CallEvents *Events(uintptr_t d) { return reinterpret_cast<CallEvents *>(d); }
} // namespace

TEST_F(Family, VoiceCallsOutAndIn)
{
    CallEvents events;
    // Zero-initialised, so every listener member not set below stays null or 0.
    TModuleCallListener record{};
    record.userData = reinterpret_cast<uintptr_t>(&events);
    record.onOriginating = [](const char *t, uintptr_t d) { Events(d)->Add(std::string("originating ") + t); };
    record.onConnected = [](int v, uintptr_t d) { Events(d)->Add("connected " + std::to_string(v)); };
    record.onIncoming = [](const char *n, uintptr_t d) { Events(d)->Add(std::string("incoming ") + n); };
    record.onRing = [](uintptr_t d) { Events(d)->Add("ring"); };
    record.onEnded = [](int, uintptr_t d) { Events(d)->Add("ended"); };
    ASSERT_EQ(Module_ConfigCallListener(h, &record), MODULE_OK);
    card->SetCallTiming(20, 3000);

    ASSERT_EQ(Module_Call(h, "13800138000"), MODULE_OK);
    EXPECT_TRUE(WasSent("ATD13800138000;"));
    EXPECT_TRUE(events.WaitFor("originating 13800138000"));
    EXPECT_TRUE(events.WaitFor("connected 1"));
    EXPECT_EQ(Module_SendDTMF(h, "12#"), MODULE_OK);
    EXPECT_EQ(Module_SendFlash(h, "123"), MODULE_OK);
    // A null flash number is allowed and sends AT+ZFLSH without one.
    EXPECT_EQ(Module_SendFlash(h, nullptr), MODULE_OK);
    EXPECT_TRUE(WasSent("AT+ZFLSH=123"));
    EXPECT_TRUE(WasSent("AT+ZFLSH"));
    EXPECT_EQ(Module_HangupCall(h), MODULE_OK);
    EXPECT_TRUE(events.WaitFor("ended"));

    ASSERT_TRUE(card->IncomingCall("10010"));
    EXPECT_TRUE(events.WaitFor("ring"));
    EXPECT_TRUE(events.WaitFor("incoming 10010"));
    EXPECT_EQ(Module_AcceptCall(h), MODULE_OK);
    EXPECT_EQ(card->State().voice.state, cardsim::CallState::Active);
    EXPECT_EQ(Module_HangupCall(h), MODULE_OK);

    auto voice = card->State().voice;
    // Only the 12# of the outgoing call is recorded; the SendFlash digits are not counted as DTMF.
    EXPECT_EQ(voice.dtmf, std::vector<std::string>{"12#"});
    EXPECT_EQ(Module_Call(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_SendDTMF(h, nullptr), MODULE_NULL_ARGUMENT);
    // The records live on this stack: no callback may run after it is gone.
    Module_Destroy(h);
    // Cleared so TearDown does not destroy the module a second time.
    h = nullptr;
}

TEST_F(Family, TonesLevelsAndMute)
{
    // The first tone reaches the card as 150, 4 and 50, its three values moved into range, while
    // the second's 941, 2 and 1 arrive as given.
    EXPECT_EQ(Module_PlayTone(h, 100, 9, 70), MODULE_OK);
    EXPECT_EQ(Module_PlayTone(h, 941, 2, 1), MODULE_OK);
    auto tones = card->State().voice.tones;
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0], (cardsim::ToneRecord{150, 4, 50}));
    EXPECT_EQ(tones[1], (cardsim::ToneRecord{941, 2, 1}));

    int level = -1;
    EXPECT_EQ(Module_SetSpeakerVolume(h, 5), MODULE_OK);
    EXPECT_EQ(Module_QuerySpeakerVolume(h, &level), MODULE_OK);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(Module_SetMicVolume(h, 1), MODULE_OK);
    EXPECT_EQ(Module_QueryMicVolume(h, &level), MODULE_OK);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(Module_SetSpeakerVolume(h, 9), MODULE_CARD_ERROR) << "out of the card's range";
    EXPECT_EQ(Module_QuerySpeakerVolume(h, nullptr), MODULE_NULL_ARGUMENT);
    EXPECT_EQ(Module_SetMute(h, 1), MODULE_OK);
    EXPECT_TRUE(card->State().voice.muted);
}
