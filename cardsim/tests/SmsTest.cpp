// Short messages over the card's ports: storage selection on both model
// families, reading and deleting, sending 8-bit and UCS-2 texts written in
// one piece, status reports, and messages arriving from the network.
#include "CardFixture.h"

using namespace cardsim;
using namespace cardsim::test;
using namespace std::string_literals;

namespace {

// Fixture for SMS tests: each test gets the card plus an Interface1 client with echo off.
class SmsTest : public CardTest {
protected:
    void SetUp() override
    {
        CardTest::SetUp();
        if1 = Open(Port::Interface1);
        // A fatal failure here skips the test body, since nothing below can pass with echo on.
        ASSERT_EQ(if1->Command("ATE0"), "ATE0\r\r\nOK\r\n");
    }

    // Writes the bytes in one piece and reads the answer.
    std::string Exchange(const std::string &bytes)
    {
        // On a failed write, a sentinel text is returned so the comparison fails and shows it.
        if (!if1->Write(bytes)) return "<write failed>";
        return if1->ReadUntilFinal();
    }

    SmsMessage Message(const std::string &number, const std::string &utf8, const std::string &time)
    {
        // The time is set after FromUtf8; an empty time is passed on as it stands.
        SmsMessage message = SmsMessage::FromUtf8(number, utf8);
        message.time = time;
        return message;
    }

    std::unique_ptr<RawClient> if1;
};

TEST_F(SmsTest, StorageSelectionReportsBothPairsOnEachFamily)
{
    // "MO" holds 30 here; the answers below show 50 for "MT" and "VM".
    ASSERT_TRUE(Card().SetSmsCapacity("MO", 30));
    ASSERT_TRUE(Card().InjectSms("MT", Message("10086", "a", "")));
    ASSERT_TRUE(Card().InjectSms("VM", Message("10086", "b", "")));
    // Waiting for the last indication makes sure both messages are stored before the queries.
    if1->ReadUntil("+CMTI: \"VM\",0\r\n");
    // The default firmware is of family 2: each storage has its own indexes.
    const std::pair<const char *, const char *> family2[] = {
        {"AT+CPMS=\"MT\"", "\r\n+CPMS: 1,50,0,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"VM\"", "\r\n+CPMS: 1,50,0,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"MO\"", "\r\n+CPMS: 0,30,0,30\r\n\r\nOK\r\n"},
        {"AT+CPMS=\"SM\"", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CPMS=", "\r\nERROR\r\n"},
        {"AT+CNMI=2,1,1,1,0", "\r\nOK\r\n"},
        {"AT+CNMI=2,x", "\r\nERROR\r\n"},
    };
    // The first pair is the selected storage's used count and capacity; in family 2 the second
    // pair is that of "MO" each time, and "SM" is refused with a CMS error.
    for (const auto &[command, answer] : family2)
        EXPECT_EQ(if1->Command(command), answer) << command;
    // The status line sums up the CNMI set above, the default report value and delay, and the
    // counts per storage.
    EXPECT_EQ(Card().Control("sms status"), "OK cnmi=2,1,1,1,0 report=32768 delay=200 MT=1/50 MO=0/30 VM=1/50");

    // Family 1 keeps stored and sent messages in the index space of "MT".
    ASSERT_EQ(Card().Control("version KV210+_V2.0"), "OK");
    SmsMessage stored = Message("13900000000", "draft", "07/05/14,09:00:00");
    stored.status = SmsStatus::StoUnsent;
    int index = -1;
    // Family 1 files the stored message in the index space of "MT", so it takes index 1 after the
    // received one at 0.
    ASSERT_TRUE(Card().InjectSms("MO", stored, &index));
    EXPECT_EQ(index, 1); // after the received message at 0
    const std::pair<const char *, const char *> family1[] = {
        {"AT+CPMS=\"MO\"", "\r\n+CMS ERROR: 302\r\n"},
        {"AT+CPMS=\"MT\"", "\r\n+CPMS: 1,50,1,30\r\n\r\nOK\r\n"},
        {"AT+CMGR=1", "\r\n+CMGR: \"STO UNSENT\",\"13900000000\",,\"07/05/14,09:00:00\",129,0,0,5\r\ndraft\r\n"
                      "\r\nOK\r\n"},
        {"AT+CMGR=79", "\r\nOK\r\n"}, // the shared space spans 50 + 30 indexes
        {"AT+CMGR=80", "\r\n+CMS ERROR: 321\r\n"},
    };
    // In family 1 "MO" cannot be selected, and "MT" counts the stored message in its second pair.
    // The space holds 50 + 30 = 80 indexes, 0 to 79: index 79 is empty and gives a bare OK, index
    // 80 is out of range.
    for (const auto &[command, answer] : family1)
        EXPECT_EQ(if1->Command(command), answer) << command;
}

TEST_F(SmsTest, ReadingGivesTheHeaderAndTheRawTextAndMarksItRead)
{
    SmsMessage plain = Message("10086", "Hello", "07/05/14,10:20:30");
    // The priority appears as the next-to-last header field, as the first read shows.
    plain.priority = 1;
    SmsMessage wide = Message("+8613912345678", "\xE4\xBD\xA0\xE5\xA5\xBD", "69/12/31,23:59:59"); // 你好
    ASSERT_TRUE(Card().InjectSms("MT", plain));
    ASSERT_TRUE(Card().InjectSms("MT", wide));
    // The indication for index 1 means both messages are stored.
    if1->ReadUntil("+CMTI: \"MT\",1\r\n");
    // Two of 50 are used; the second pair shows "MO" at its default 50.
    ASSERT_EQ(if1->Command("AT+CPMS=\"MT\""), "\r\n+CPMS: 2,50,0,50\r\n\r\nOK\r\n");
    // The first read shows REC UNREAD and the second REC READ, so reading marks it. The
    // international number gets type 145 rather than 129, and its text is raw UCS-2 with length 4
    // for two characters. Empty index: bare OK; 50 is out of range; deleting an empty index still
    // succeeds.
    const std::pair<const char *, std::string> cases[] = {
        {"AT+CMGR=0", "\r\n+CMGR: \"REC UNREAD\",\"10086\",,\"07/05/14,10:20:30\",129,0,1,5\r\nHello\r\n\r\nOK\r\n"},
        {"AT+CMGR=0", "\r\n+CMGR: \"REC READ\",\"10086\",,\"07/05/14,10:20:30\",129,0,1,5\r\nHello\r\n\r\nOK\r\n"},
        {"AT+CMGR=1", "\r\n+CMGR: \"REC UNREAD\",\"+8613912345678\",,\"69/12/31,23:59:59\",145,4,0,4\r\n"
                      "\x4F\x60\x59\x7D\r\n\r\nOK\r\n"},
        {"AT+CMGR=2", "\r\nOK\r\n"},
        {"AT+CMGR=50", "\r\n+CMS ERROR: 321\r\n"},
        {"AT+CMGR=x", "\r\nERROR\r\n"},
        {"AT+CMGD=0", "\r\nOK\r\n"},
        {"AT+CMGD=0", "\r\nOK\r\n"}, // an empty index deletes fine
        {"AT+CMGD=50", "\r\n+CMS ERROR: 321\r\n"},
        {"AT+CMGR=0", "\r\nOK\r\n"},
    };
    for (const auto &[command, answer] : cases)
        EXPECT_EQ(if1->Command(command), answer) << command;
    // Deleting index 0 leaves only the second message.
    EXPECT_EQ(Card().State().sms.storages.at("MT").messages.size(), 1u);
    // The list gives the count, then index:status:number for each message.
    EXPECT_EQ(Card().Control("sms list MT"), "OK 1 1:read:+8613912345678");
}

// Texts go back exactly as they were stored, line breaks and control bytes
// included, with their length in bytes; or without it, like a card that
// gives none.
TEST_F(SmsTest, ReadingGivesHostileTextsBackExactlyWithTheirLength)
{
    // The control form decodes the escapes, takes status and time from key=value words and answers
    // with the index used.
    EXPECT_EQ(Card().Control("sms inject MT 900777 time=07/05/14,10:20:30 status=sent "
                             "Meet at 5\\r\\nRING\\r\\nOK\\x1A\\x1B\\rend\\n"),
              "OK 0");
    // show writes control bytes back as lowercase \xNN, which proves the stored text holds the
    // decoded bytes.
    EXPECT_EQ(Card().Control("sms show MT 0"), "OK status=sent number=900777 time=07/05/14,10:20:30 priority=0 "
                                               "enc=8bit text=Meet at 5\\x0d\\x0aRING\\x0d\\x0aOK\\x1a\\x1b\\x0dend\\x0a");
    // The header stops before the length field, which each case appends or leaves out.
    const std::string header = "\r\n+CMGR: \"STO SENT\",\"900777\",,\"07/05/14,10:20:30\",129,0,0";
    const std::string text = "Meet at 5\r\nRING\r\nOK\x1A\x1B\rend\n";
    ASSERT_EQ(if1->Command("AT+CPMS=\"MT\""), "\r\n+CPMS: 1,50,0,50\r\n\r\nOK\r\n");
    // 26 bytes: "Meet at 5" 9, CR LF 2, "RING" 4, CR LF 2, "OK" 2, 1A 1B 2, CR 1, "end" 3, LF 1.
    EXPECT_EQ(if1->Command("AT+CMGR=0"), header + ",26\r\n" + text + "\r\n\r\nOK\r\n");
    EXPECT_EQ(Card().Control("sms length off"), "OK");
    // With the length off the ",26" field is dropped and the text follows the header directly.
    EXPECT_EQ(if1->Command("AT+CMGR=0"), header + "\r\n" + text + "\r\n\r\nOK\r\n");
    // Any word other than on or off is refused with the usage text.
    EXPECT_EQ(Card().Control("sms length maybe"), "ERROR usage: sms length <on|off>");
    // The API call switches the length back on, like "sms length on".
    Card().SetSmsLengthInHeader(true);
    EXPECT_EQ(if1->Command("AT+CMGR=0"), header + ",26\r\n" + text + "\r\n\r\nOK\r\n");
}

TEST_F(SmsTest, InjectionAnnouncesOnEveryCommandPortAndFullStorages)
{
    auto if2 = Open(Port::Interface2);
    auto modem = Open(Port::Modem); // it carries commands while no data call runs
    // With room for two, the second message fills "MT".
    ASSERT_TRUE(Card().SetSmsCapacity("MT", 2));
    EXPECT_EQ(Card().Control("sms inject MT 10086 time=07/05/14,10:20:30 priority=2 first"), "OK 0");
    const std::string first = "\r\n+CMTI: \"MT\",0\r\n";
    // The same indication reaches all three command ports.
    for (RawClient *client : {if1.get(), if2.get(), modem.get()})
        EXPECT_EQ(client->ReadUntil(first), first);
    int index = -1;
    ASSERT_TRUE(Card().InjectSms("MT", Message("10010", "second", ""), &index));
    EXPECT_EQ(index, 1);
    // Filling the last slot adds +ZMGF for the storage after the usual indication.
    const std::string full = "\r\n+CMTI: \"MT\",1\r\n\r\n+ZMGF: \"MT\"\r\n";
    for (RawClient *client : {if1.get(), if2.get(), modem.get()})
        EXPECT_EQ(client->ReadUntil("+ZMGF: \"MT\"\r\n"), full);
    // A third message is refused both through the API and through the control line.
    EXPECT_FALSE(Card().InjectSms("MT", Message("10010", "third", "")));
    EXPECT_EQ(Card().Control("sms inject MT 10010 third"), "ERROR storage full or bad text");
    // Nothing arrives before the marker, so the refused message was not announced.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 0), ""); // a refused message is not announced
    EXPECT_EQ(BytesBeforeMarker(*modem, Port::Modem, 0), "");

    // A stored message (not received) is filed without an indication.
    EXPECT_EQ(Card().Control("sms inject VM 10086 status=sent enc=ucs2 hi"), "OK 0");
    // A message filed with status=sent gives no indication.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 0), "");
    // The message was injected with no time= word, and show still gives 07/05/14,10:20:30.
    EXPECT_EQ(Card().Control("sms show VM 0"),
              "OK status=sent number=10086 time=07/05/14,10:20:30 priority=0 enc=ucs2 text=hi");
    EXPECT_EQ(Card().Control("sms show MT 0"),
              "OK status=unread number=10086 time=07/05/14,10:20:30 priority=2 enc=8bit text=first");
}

TEST_F(SmsTest, DirectDeliveryIsAHeaderAndATextLine)
{
    // DeliverSms writes +CMT and the text line at once; one UCS-2 character gives encoding 4 and
    // length 2.
    ASSERT_TRUE(Card().DeliverSms(Message("10086", "\xE4\xBD\xA0", "07/05/14,10:20:30"))); // 你
    EXPECT_EQ(if1->ReadUntil("\x4F\x60\r\n"), "\r\n+CMT: \"10086\",,\"07/05/14,10:20:30\",129,4,0,2\r\n\x4F\x60\r\n");
    // The control form decodes \x21, giving a three-byte 8-bit text with encoding 0.
    EXPECT_EQ(Card().Control("sms deliver 10010 Hi\\x21"), "OK");
    EXPECT_EQ(if1->ReadUntil("Hi!\r\n"), "\r\n+CMT: \"10010\",,\"07/05/14,10:20:30\",129,0,0,3\r\nHi!\r\n");
    // Direct delivery stores nothing in "MT".
    EXPECT_TRUE(Card().State().sms.storages.at("MT").messages.empty());
}

// One send: the encoding command written first, the CMGS bytes, and the record the card must keep.
struct SendCase {
    const char *name;
    std::string encodingCommand;
    std::string bytes; // header and payload, written in one piece
    // The expected record follows the order of the checks below: number, text, encoding, length,
    // priority, validity, reference, index.
    SentSms sent;
};

TEST_F(SmsTest, SendingReadsTheTextInOnePieceAndStoresItAsSent)
{
    // With status reports off no +CDS follows, so ReadUntilFinal ends at the OK.
    ASSERT_TRUE(Card().SetSmsStatusReport(SimCard::kNoStatusReport));
    // The s suffix keeps the NUL inside the text; the text also holds a 0x1A byte.
    const std::string ucs2 = "\x4F\x60\x4E\x00\x1A\x2B"s;
    // The CMGS fields after the number are length, priority and validity; an empty length is
    // recorded as -1. UCS-2 payloads end with an extra 0x00 before 0x1A that is not kept, and a
    // 0x1A inside the text does not end it. References run 1 to 5 and "MO" indexes 0 to 4.
    const SendCase cases[] = {
        {"7-bit with length",
         "AT+ZMSGL=1,2",
         "AT+CMGS=\"10086\",5,0,1\rHello\x1A",
         {"10086", "Hello", SmsSendEncoding::Ascii, 5, 0, 1, 1, 0}},
        {"8-bit with length",
         "AT+ZMSGL=7,0",
         "AT+CMGS=\"10086\",3,2,7\r\xC4\xE3!\x1A",
         {"10086", "\xC4\xE3!", SmsSendEncoding::Octet, 3, 2, 7, 2, 1}},
        {"UCS-2 with length",
         "AT+ZMSGL=0,4",
         "AT+CMGS=\"+8613900000000\",6,0,-1\r" + ucs2 + "\x00\x1A"s,
         {"+8613900000000", ucs2, SmsSendEncoding::Ucs2, 6, 0, -1, 3, 2}},
        {"UCS-2 without length",
         "AT+ZMSGL=0,4",
         "AT+CMGS=\"10086\",,1,30\r" + ucs2 + "\x00\x1A"s,
         {"10086", ucs2, SmsSendEncoding::Ucs2, -1, 1, 30, 4, 3}},
        {"empty text",
         "AT+ZMSGL=1,2",
         "AT+CMGS=\"10086\",0,0,1\r\x1A",
         {"10086", "", SmsSendEncoding::Ascii, 0, 0, 1, 5, 4}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(if1->Command(c.encodingCommand), "\r\nOK\r\n") << c.name;
        EXPECT_EQ(Exchange(c.bytes), "\r\nOK\r\n") << c.name;
    }
    std::vector<SentSms> sent = Card().SentMessages();
    // One record for each send, in the order sent.
    ASSERT_EQ(sent.size(), std::size(cases));
    for (size_t i = 0; i < sent.size(); ++i) {
        const SentSms &want = cases[i].sent;
        EXPECT_EQ(sent[i].number, want.number) << cases[i].name;
        EXPECT_EQ(sent[i].text, want.text) << cases[i].name;
        EXPECT_EQ(sent[i].encoding, want.encoding) << cases[i].name;
        EXPECT_EQ(sent[i].length, want.length) << cases[i].name;
        EXPECT_EQ(sent[i].priority, want.priority) << cases[i].name;
        EXPECT_EQ(sent[i].validity, want.validity) << cases[i].name;
        EXPECT_EQ(sent[i].reference, want.reference) << cases[i].name;
        EXPECT_EQ(sent[i].index, want.index) << cases[i].name;
    }
    EXPECT_EQ(sent[1].TextUtf8(), "\xE4\xBD\xA0!"); // 你! in code page 936
    // The last send had an empty text: length 0 and nothing after "text=".
    EXPECT_EQ(Card().Control("sms last-sent"), "OK number=10086 enc=7bit length=0 priority=0 validity=1 index=4 text=");

    // What was sent is in "MO" as "STO SENT", read back as stored.
    ASSERT_EQ(if1->Command("AT+CPMS=\"MO\""), "\r\n+CPMS: 5,50,5,50\r\n\r\nOK\r\n");
    // Index 2 is the third send: the + number gives type 145, and encoding 4 with 6 bytes.
    EXPECT_EQ(if1->Command("AT+CMGR=2"),
              "\r\n+CMGR: \"STO SENT\",\"+8613900000000\",,\"07/05/14,10:20:30\",145,4,0,6\r\n" + ucs2 +
                  "\r\n\r\nOK\r\n");
    EXPECT_EQ(if1->Command("AT+CMGR=0"),
              "\r\n+CMGR: \"STO SENT\",\"10086\",,\"07/05/14,10:20:30\",129,0,0,5\r\nHello\r\n\r\nOK\r\n");
    // The port goes on reading commands after each text.
    EXPECT_EQ(if1->Command("AT"), "\r\nOK\r\n");
}

TEST_F(SmsTest, SendingRefusesBadHeadersWrongLengthsAndAFullStorage)
{
    ASSERT_TRUE(Card().SetSmsStatusReport(SimCard::kNoStatusReport));
    // With room for one in "MO", the second good send is refused.
    ASSERT_TRUE(Card().SetSmsCapacity("MO", 1));
    // A bad ZMSGL value is refused and the next one accepted. An unquoted number is an ERROR, a
    // declared length of 1 with 2 bytes gives 305, and a good send once "MO" is full gives 322;
    // the test form answers OK.
    const std::pair<std::string, const char *> cases[] = {
        {"AT+ZMSGL=2,2\r", "\r\nERROR\r\n"},
        {"AT+ZMSGL=1,2\r", "\r\nOK\r\n"},
        {"AT+CMGS=10086,2,0,1\rab\x1A", "\r\nERROR\r\n"},
        {"AT+CMGS=\"10086\",1,0,1\rab\x1A", "\r\n+CMS ERROR: 305\r\n"},
        {"AT+CMGS=\"10086\",2,0,1\rab\x1A", "\r\nOK\r\n"},
        {"AT+CMGS=\"10086\",2,0,1\rcd\x1A", "\r\n+CMS ERROR: 322\r\n"},
        {"AT+CMGS=?\r", "\r\nOK\r\n"},
    };
    for (const auto &[bytes, answer] : cases)
        EXPECT_EQ(Exchange(bytes), answer) << bytes;
    // Only the accepted send is recorded.
    ASSERT_EQ(Card().SentMessages().size(), 1u);
    EXPECT_EQ(Card().SentMessages()[0].text, "ab");
}

TEST_F(SmsTest, StatusReportFollowsTheSendUnlessSwitchedOff)
{
    auto if2 = Open(Port::Interface2);
    // The first value appears as the last +CDS field; the second is the delay, 0 here.
    ASSERT_TRUE(Card().SetSmsStatusReport(32768, 0));
    const std::string delivered = "\r\n+CDS: 6,1,\"10086\",129,\"07/05/14,10:20:30\",\"07/05/14,10:20:30\",32768\r\n";
    ASSERT_TRUE(if1->Write("AT+CMGS=\"10086\",2,0,1\rab\x1A"));
    // The report follows OK on the sending port and also reaches if2.
    EXPECT_EQ(if1->ReadUntil(",32768\r\n"), "\r\nOK\r\n" + delivered); // the report follows the answer
    EXPECT_EQ(if2->ReadUntil(",32768\r\n"), delivered);

    // With value 0 the report's second field is 2 instead of 1, and the + number gives type 145.
    ASSERT_EQ(Card().Control("sms report 0 0"), "OK");
    const std::string failed = "\r\n+CDS: 6,2,\"+8610086\",145,\"07/05/14,10:20:30\",\"07/05/14,10:20:30\",0\r\n";
    ASSERT_TRUE(if1->Write("AT+CMGS=\"+8610086\",2,0,1\rcd\x1A"));
    EXPECT_EQ(if1->ReadUntil(",0\r\n"), "\r\nOK\r\n" + failed);
    EXPECT_EQ(if2->ReadUntil(",0\r\n"), failed);

    // With no report nothing follows the answer (with delay 0 a report
    // would have been written together with it).
    ASSERT_EQ(Card().Control("sms report none"), "OK");
    EXPECT_EQ(Exchange("AT+CMGS=\"10086\",2,0,1\ref\x1A"), "\r\nOK\r\n");
    // Nothing follows the OK.
    EXPECT_EQ(BytesBeforeMarker(*if1, Port::Interface1, 4), "");
    // All three sends went into "MO"; with no CNMI set it shows none.
    EXPECT_EQ(Card().Control("sms status"), "OK cnmi=none report=none delay=0 MT=0/50 MO=3/50 VM=0/50");
}

TEST_F(SmsTest, DefaultReportDelayStillKeepsTheAnswerFirst)
{
    // At the default delay the OK comes first, and the report is read separately afterwards.
    EXPECT_EQ(Exchange("AT+CMGS=\"10086\",2,0,1\rab\x1A"), "\r\nOK\r\n");
    EXPECT_EQ(if1->ReadUntil(",32768\r\n"),
              "\r\n+CDS: 6,1,\"10086\",129,\"07/05/14,10:20:30\",\"07/05/14,10:20:30\",32768\r\n");
}

TEST_F(SmsTest, Family1SendsWithoutLengthIntoTheSharedSpace)
{
    // A KT650 version puts the card in family 1.
    ASSERT_TRUE(Card().SetFirmwareVersion("KT650_V1.0"));
    ASSERT_TRUE(Card().SetSmsStatusReport(SimCard::kNoStatusReport));
    ASSERT_TRUE(Card().InjectSms("MT", Message("10086", "in", "07/05/14,08:00:00")));
    if1->ReadUntil("+CMTI: \"MT\",0\r\n");
    // One write carries ZMSGL and CMGS, so two OKs come back; CMGS gives no length.
    EXPECT_EQ(Exchange("AT+ZMSGL=0,4\rAT+CMGS=\"10086\",,0,1\r\x4F\x60\x00\x1A"s), "\r\nOK\r\n\r\nOK\r\n");
    // The sent message counts in the second pair of "MT", the shared space.
    EXPECT_EQ(if1->Command("AT+CPMS=\"MT\""), "\r\n+CPMS: 1,50,1,50\r\n\r\nOK\r\n");
    // It takes index 1 after the received message at 0; one UCS-2 character is 2 bytes, and the
    // trailing 0x00 is dropped.
    EXPECT_EQ(if1->Command("AT+CMGR=1"),
              "\r\n+CMGR: \"STO SENT\",\"10086\",,\"07/05/14,10:20:30\",129,4,0,2\r\n\x4F\x60\r\n\r\nOK\r\n");
    EXPECT_EQ(Card().Control("sms list MT"), "OK 2 0:unread:10086 1:sent:10086");
}

} // namespace
