// The control commands of the card's contents ("sms", "pb", "ruim", "call"):
// the answers to bad lines and the state good ones leave, on a card that is
// not started (contents can be prepared before start-up).
#include "ControlProtocol.h"
#include "cardsim/SimCard.h"

#include <gtest/gtest.h>

using namespace cardsim;

namespace {

// Options for a card that is never started. The fixed network time becomes the timestamp of
// injected messages, so the check of the first MT message can expect "07/05/14,10:20:30".
Options TestOptions()
{
    Options options;
    options.runDir = "/tmp/cardsim-contents-test"; // never created: the card is not started
    options.state.networkTime = "07/05/14,10:20:30";
    return options;
}

// A bad line must get "ERROR" and a reason. A line with missing or unknown words gets the whole
// usage text of its command group, so these strings change whenever a subcommand is added.
TEST(ContentsControl, BadLinesAnswerErrorWithAReason)
{
    // This card is never started, so lines that need a present card, such as "call incoming" with
    // a valid number or "call flash", expect "card removed".
    SimCard card(TestOptions());
    const std::pair<const char *, const char *> cases[] = {
        {"sms inject XX 10086 hi", "ERROR unknown storage XX"},
        {"sms inject MT", "ERROR usage: sms inject <MT|MO|VM> <number> [options] [text], sms deliver <number> "
                          "[options] [text], sms capacity <storage> <n>, sms clear <storage|all>, sms list "
                          "<storage>, sms show <storage> <index>, sms report <status|none> [delay-ms], sms length "
                          "<on|off>, sms sent, sms last-sent, sms status"},
        {"sms inject MT 10086 priority=x hi", "ERROR bad priority"},
        {"sms inject MT 10086 enc=7bit hi", "ERROR enc is auto, 8bit or ucs2"},
        {"sms inject MT 10086 status=new hi", "ERROR status is unread, read, unsent or sent"},
        {"sms inject MT 10086 \\q", "ERROR bad escape"},
        {"sms inject MT 100\"86 hi", "ERROR storage full or bad text"},
        {"sms deliver 10086 hi", "ERROR card removed or bad number"},
        {"sms capacity MT 0", "ERROR unknown storage, capacity not 1-1000, or a message beyond it"},
        {"sms capacity MT x", "ERROR usage: sms capacity <MT|MO|VM> <n>"},
        {"sms clear SM", "ERROR unknown storage SM"},
        {"sms list", "ERROR usage: sms list <MT|MO|VM>"},
        {"sms show MT 3", "ERROR no message at 3"},
        {"sms report x", "ERROR usage: sms report <status|none> [delay-ms]"},
        {"sms report 70000", "ERROR out of range"},
        {"sms last-sent", "ERROR nothing sent"},
        {"pb add XX 1 110 a", "ERROR unknown storage XX"},
        {"pb add ME 101 110 a", "ERROR index out of range or bad number"},
        {"pb add ME x 110 a", "ERROR bad index"},
        {"pb remove ME 0", "ERROR unknown storage or index out of range"},
        {"pb range ME 5 4", "ERROR unknown storage or range not within 1-1000"},
        {"pb show ME 1", "ERROR no entry at 1"},
        {"pb access maybe", "ERROR usage: pb add <storage> <index|next> <number> [name], pb remove <storage> "
                            "<index>, pb clear <storage>, pb list <storage>, pb show <storage> <index>, pb range "
                            "<storage> <first> <last>, pb access on|off"},
        {"ruim pin", "ERROR usage: ruim supported|unsupported|absent|ready|locked|blocked|unusable, ruim "
                     "pin|puk|password <code>, ruim attempts <pin> <puk>, ruim request on|off, ruim bar ai|ao "
                     "on|off, ruim info"},
        {"ruim bar xx on", "ERROR usage: ruim supported|unsupported|absent|ready|locked|blocked|unusable, ruim "
                           "pin|puk|password <code>, ruim attempts <pin> <puk>, ruim request on|off, ruim bar "
                           "ai|ao on|off, ruim info"},
        {"call incoming 10086", "ERROR card removed"},
        {"call hangup", "ERROR no call"},
        {"call connect", "ERROR no call being dialled"},
        {"call cancel", "ERROR no incoming call"},
        {"call flash", "ERROR card removed"},
        {"call connect-delay soon", "ERROR not a number"},
        {"call ring-interval 0", "ERROR out of range"},
        {"call busy 12ab", "ERROR bad number"},
        {"call busy 10086 x", "ERROR not a number"},
        {"call", "ERROR usage: call incoming <number|withheld>, call cancel, call connect, call hangup, call "
                 "flash, call connect-delay <ms|off>, call ring-interval <ms>, call busy <number> [reason], "
                 "call busy <number> off, call status, call scenario [<name> ...], call three-way, "
                 "call sound [on|off], call tone <hz> [level], call heard <file>"},
    };
    // The failing line is streamed with the message so a mismatch names its case.
    for (const auto &[line, answer] : cases)
        EXPECT_EQ(card.Control(line), answer) << line;
}

TEST(ContentsControl, ContentsCanBePreparedBeforeStart)
{
    SimCard card(TestOptions());
    // Each injection answers with the new message's index in its storage, counting from 0, so the
    // three MT injections give 0, 1 and 2.
    EXPECT_EQ(card.Control("sms inject MT 10086 Hello"), "OK 0");
    // enc=8bit keeps the escaped bytes as they are; the stored text is checked below.
    EXPECT_EQ(card.Control("sms inject MT 10010 enc=8bit \\xC4\\xE3"), "OK 1");
    // Without enc, UTF-8 text is turned into UCS-2. E4 BD A0 becomes 4F 60, the space becomes 00
    // 20, and E5 A5 BD becomes 59 7D, as the six bytes checked below show.
    EXPECT_EQ(card.Control("sms inject MT 10010 \xE4\xBD\xA0 \xE5\xA5\xBD"), "OK 2"); // UTF-8 becomes UCS-2
    EXPECT_EQ(card.Control("sms capacity VM 3"), "OK");
    // Sets the report status to 0 and the report delay to 50 ms; both are read back from the state
    // below.
    EXPECT_EQ(card.Control("sms report 0 50"), "OK");
    CardState state = card.State();
    const auto &mt = state.sms.storages.at("MT").messages;
    ASSERT_EQ(mt.size(), 3u);
    EXPECT_EQ(mt.at(0),
              (SmsMessage{SmsStatus::RecUnread, "10086", "07/05/14,10:20:30", 0, SmsEncoding::Octet, "Hello"}));
    EXPECT_EQ(mt.at(1).text, "\xC4\xE3");
    EXPECT_EQ(mt.at(1).TextUtf8(), "\xE4\xBD\xA0"); // 你 in code page 936
    EXPECT_EQ(mt.at(2).encoding, SmsEncoding::Ucs2);
    // The length is passed because the UCS-2 bytes contain a NUL, where a plain C string would
    // end.
    EXPECT_EQ(mt.at(2).text, std::string("\x4F\x60\x00\x20\x59\x7D", 6));
    EXPECT_EQ(state.sms.storages.at("VM").capacity, 3);
    EXPECT_EQ(state.sms.reportStatus, 0);
    EXPECT_EQ(state.sms.reportDelayMs, 50);
    // "all" clears every storage; only MT is checked to be empty afterwards.
    EXPECT_EQ(card.Control("sms clear all"), "OK");
    EXPECT_TRUE(card.State().sms.storages.at("MT").messages.empty());

    // "next" takes the first free index. Phonebook indexes start at 1, unlike SMS indexes, so the
    // empty SM storage gives 1.
    EXPECT_EQ(card.Control("pb add SM next 13912345678 Li Si"), "OK 1");
    EXPECT_EQ(card.State().phonebook.storages.at("SM").entries.at(1), (PhonebookEntry{"13912345678", "Li Si"}));
    // Narrowing SM to the range 1..1 leaves no free index beside the occupied one, so the next
    // "next" answers "storage full".
    EXPECT_EQ(card.Control("pb range SM 1 1"), "OK");
    EXPECT_EQ(card.Control("pb add SM next 10086 x"), "ERROR storage full");

    // "off" is stored as a connect delay of -1.
    EXPECT_EQ(card.Control("call connect-delay off"), "OK");
    EXPECT_EQ(card.Control("call ring-interval 1500"), "OK");
    // The optional second word is stored as the busy reason, here 21, keyed by the number.
    EXPECT_EQ(card.Control("call busy 10086 21"), "OK");
    VoiceState voice = card.State().voice;
    EXPECT_EQ(voice.connectDelayMs, -1);
    EXPECT_EQ(voice.ringIntervalMs, 1500);
    EXPECT_EQ(voice.busyNumbers, (std::map<std::string, int>{{"10086", 21}}));
    // On an idle card the fields that have no value show "-".
    EXPECT_EQ(card.Control("call status"),
              "OK state=idle number=- waiting=- speaker=3 mic=3 mute=0 dialled=- dtmf=- flash=- tones=-");
}

// With pinRequest set, a power-up locks the R-UIM. Building the card is not a power-up, so an
// off/on cycle is needed to see the lock.
TEST(ContentsControl, PowerUpLocksARuimThatAsksForItsPin)
{
    Options options = TestOptions();
    options.state.security.pinRequest = true;
    SimCard card(options);
    EXPECT_EQ(card.State().ruim, RuimState::Ready); // not powered up yet
    card.SetPower(false);
    card.SetPower(true);
    EXPECT_EQ(card.State().ruim, RuimState::Locked);
    // The request is turned off and the state set back to ready, so the next power cycle leaves
    // the R-UIM ready.
    EXPECT_EQ(card.Control("ruim request off"), "OK");
    EXPECT_EQ(card.Control("ruim ready"), "OK");
    card.SetPower(false);
    card.SetPower(true);
    EXPECT_EQ(card.State().ruim, RuimState::Ready);
}

} // namespace
