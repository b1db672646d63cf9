// The card's short messages: the storages "MT" (received), "MO" (stored and
// sent) and "VM" (voice mail) with their capacities and indexes, the messages
// in them, the status-report setting and the record of every message sent.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace cardsim {

enum class SmsStatus { RecUnread, RecRead, StoUnsent, StoSent };

// "REC UNREAD", "REC READ", "STO UNSENT", "STO SENT".
const char *SmsStatusText(SmsStatus status);
// Short names of the control channel: "unread", "read", "unsent", "sent".
const char *SmsStatusName(SmsStatus status);
bool ParseSmsStatusName(const std::string &name, SmsStatus &status);
inline bool IsReceived(SmsStatus status)
{
    return status == SmsStatus::RecUnread || status == SmsStatus::RecRead;
}

// How a message's text is held: 8-bit bytes as given ("+CMGR" encoding 0),
// or UCS-2 as big-endian UTF-16 bytes (encoding 4).
enum class SmsEncoding { Octet, Ucs2 };

// The "AT+ZMSGL" setting of a port, which decides how "AT+CMGS" text is read:
// "0,4" UCS-2, "1,2" plain 7-bit text, "7,0" 8-bit text.
enum class SmsSendEncoding { Ucs2, Ascii, Octet };
const char *SmsSendEncodingName(SmsSendEncoding encoding); // "ucs2", "7bit", "8bit"

struct SmsMessage {
    SmsStatus status = SmsStatus::RecUnread;
    std::string number;
    std::string time; // "yy/MM/dd,hh:mm:ss"; empty: the card's time when it is stored
    int priority = 0;
    SmsEncoding encoding = SmsEncoding::Octet;
    std::string text; // the stored bytes (UCS-2: big-endian UTF-16)

    // A message from UTF-8 text: plain ASCII stays 8-bit, anything else becomes UCS-2.
    static SmsMessage FromUtf8(std::string number, const std::string &utf8);
    // The text as UTF-8: UCS-2 decoded, 8-bit bytes read in the ANSI code page.
    std::string TextUtf8() const;

    bool operator==(const SmsMessage &) const = default;
};

struct SmsStorage {
    int capacity = 50;                  // indexes 0 .. capacity-1
    std::map<int, SmsMessage> messages; // by index
};

// One "AT+CMGS" as the card read it.
struct SentSms {
    std::string number;
    std::string text;         // the payload without its terminator (UCS-2: big-endian bytes)
    SmsSendEncoding encoding; // the port's "AT+ZMSGL" setting when it was read
    int length = -1;          // the length field of the command; -1 when it had none
    int priority = 0;
    int validity = 0;
    int reference = 0; // the message reference of its "+CDS" report
    int index = -1;    // where it was stored

    // The text as UTF-8 (UCS-2 decoded; 7-bit and 8-bit read in the ANSI code page).
    std::string TextUtf8() const;
};

struct SmsState {
    std::map<std::string, SmsStorage> storages = {{"MT", {}}, {"MO", {}}, {"VM", {}}};
    std::string indication; // the last "AT+CNMI" setting; empty until one was given
    bool reportEnabled = true;
    int reportStatus = 32768; // the "+CDS" status: 32768 delivered, anything else failed
    int reportDelayMs = 200;  // after the "OK" of "AT+CMGS"
    // Whether the "+CMGR" and "+CMT" headers end with the text's length in
    // bytes (as this card does); off, they end with the priority, like a
    // card that gives none.
    bool lengthInHeader = true;
    int nextReference = 1;
    std::vector<SentSms> sent;
};

// UTF-8 and UCS-2 (big-endian UTF-16 bytes) conversions used for texts.
std::string Utf8ToUcs2(const std::string &utf8);
std::string Ucs2ToUtf8(const std::string &ucs2);

} // namespace cardsim
