// Short-message commands: new-message indication setting, storage
// selection, reading (a multi-line answer in 8-bit or UCS-2 form), the
// encoding switch, sending with its status report, and deleting.
#pragma once

#include "ATParser.h"
#include "DeviceCommands.h"
#include "InfoParser.h"
#include "MessageTextReader.h"
#include "platform/Sync.h"

#include <string>
#include <string_view>

namespace modemkit {

constexpr uint32_t kIndicatorTimeoutMs = 300;
constexpr uint32_t kSelectStorageTimeoutMs = 30000;
constexpr uint32_t kReadSMSTimeoutMs = 30000;
constexpr uint32_t kDeleteSMSTimeoutMs = 15000;
constexpr uint32_t kEncodeTimeoutMs = 10000;
constexpr uint32_t kSendSMSTimeoutMs = 10000;
constexpr uint32_t kStatusReportWaitMs = 20000;
constexpr uint32_t kFailedReportPauseMs = 500;
// The status a status report carries for a delivered message.
constexpr int32_t kReportDelivered = 0x8000;
// UCS-2 code units that fit the card's message area.
constexpr size_t kMaxUcs2Units = 99;
// The most messages a storage may hold (cards have tens to hundreds): the
// counts of a storage answer are kept within 0 .. this.
constexpr int32_t kMaxStoredMessages = 10000;

inline constexpr char kKeyCPMS[] = "+CPMS";
inline constexpr char kKeyCMGR[] = "+CMGR";
inline constexpr char kKeyCMT[] = "+CMT";
inline constexpr char kKeyCDS[] = "+CDS";
inline constexpr char kKeyCMSError[] = "+CMS ERROR";

class CATCmdSMSSetIndicator : public CATCmdBase {
public:
    CATCmdSMSSetIndicator() { SetCommand("AT+CNMI=2,1,1,1,0\r"); }
};

class CATCmdSelectSMSStorage : public CATCmdBase {
public:
    explicit CATCmdSelectSMSStorage(const std::string &storage) { SetCommand("AT+CPMS=\"" + storage + "\"\r"); }
    void AttachParsers(CATParserTable &table) override;
    void TakeAnswer(const CATTokenizer &fields);
    int32_t used1 = 0, total1 = 0, used2 = 0, total2 = 0;
};

class CATCmdReadSMS : public CATCmdBase {
public:
    explicit CATCmdReadSMS(int index) { SetCommand("AT+CMGR=" + std::to_string(index) + "\r"); }
    void AttachParsers(CATParserTable &table) override;
    std::string text, number, status;
    int32_t priority = 0;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CATCmdSMSEncode : public CATCmdBase {
public:
    // Text class 0 (Unicode), 1 (8-bit) or 2 (plain 7-bit).
    explicit CATCmdSMSEncode(int textClass);
};

// Whether "AT+CMGS" carries the text's length for a model family: family-1
// cards take none and read the text up to its terminator.
inline bool SendsTextLength(int family) { return family != 1; }

class CATCmdSendSMS : public CATCmdBase {
public:
    // The text as it goes out: big-endian UCS-2 of at most 99 code units for
    // class 0, the bytes unchanged otherwise (terminator not included).
    static std::string Payload(const std::string &text, int textClass);
    CATCmdSendSMS(const std::string &text, const std::string &number, int priority, int validity, int textClass,
                  int family);
    void AttachParsers(CATParserTable &table) override;
    // Called by the status-report parser with the command's field lock held.
    void TakeReport(int32_t status);
    platform::Event &ReportEvent() { return m_reportEvent; }
    int32_t reportStatus = 0;

private:
    platform::Event m_reportEvent{true, false};
};

class CATCmdDeleteSMS : public CATCmdBase {
public:
    explicit CATCmdDeleteSMS(int index) { SetCommand("AT+CMGD=" + std::to_string(index) + "\r"); }
    void AttachParsers(CATParserTable &table) override;
};

class CATParserSelectSMSStorage : public CInfoParser<CATCmdSelectSMSStorage> {
public:
    explicit CATParserSelectSMSStorage(CATLineBuffer &b) : CInfoParser(kKeyCPMS, b) {}
};

// The fields of a "+CMGR" header line: status, number, an empty field,
// time stamp, number type, encoding, priority and, on the cards that give
// it, the text's length in bytes as the last field.
struct TReadHeader {
    bool complete = false; // more than five fields: the fields below are set
    std::string status, number;
    int32_t priority = 0;
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool ucs2 = false;
    int64_t length = -1; // -1: the header gives none
};
TReadHeader ParseReadHeader(std::string_view line);

// The byte count a message header (read or direct delivery) ends with: its
// last field, when the header has more than minFields fields (its prefix
// counted; the length comes after them) and that field is a plain decimal
// number; -1 otherwise.
int64_t HeaderTextLength(std::string_view line, const CATTokenizer &fields, size_t minFields);

// "+CMGR" header line, then the message text in 8-bit or UCS-2 form: by the
// length the header gives, or else every line up to the final result (see
// CMessageTextReader). The read completes on that final result.
class CParserReadSMS : public CATParser {
public:
    explicit CParserReadSMS(CATLineBuffer &b) : CATParser(kKeyCMGR, b) {}
    bool PutChar(char c) override;

private:
    void OnHeader(bool endedWithCR);
    void OnText();
    bool m_inText = false; // receive thread only, as the three below
    bool m_ucs2 = false;
    CMessageTextReader m_reader;
};

// A message delivered directly ("+CMT" header, then its text, which is read
// and dropped like a read's text): a read waiting at the time fails.
class CParserReadSMS_CMT : public CATParser {
public:
    explicit CParserReadSMS_CMT(CATLineBuffer &b) : CATParser(kKeyCMT, b) {}
    bool PutChar(char c) override;

private:
    bool m_inText = false; // receive thread only
    CMessageTextReader m_reader;
};

class CParserCDS : public CSimpleParser {
public:
    explicit CParserCDS(CATLineBuffer &b) : CSimpleParser(kKeyCDS, b) {}

protected:
    void OnLine() override;
};

// The message state of a read message: 1 unread, 0 read, 3 unsent, 2 sent.
int SMSStateOf(const std::string &status);

} // namespace modemkit
