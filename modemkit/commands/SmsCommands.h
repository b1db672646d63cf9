// Short-message commands: new-message indication setting, storage
// selection, reading (a multi-line answer in 8-bit or UCS-2 form), the
// encoding switch, sending with its status report, and deleting.
#pragma once

#include "ATParser.h"
#include "DeviceCommands.h"
#include "InfoParser.h"
#include "platform/Sync.h"

#include <string>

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

class CATCmdSendSMS : public CATCmdBase {
public:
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

// "+CMGR" header line, then one text line in 8-bit or UCS-2 form.
class CParserReadSMS : public CATParser {
public:
    explicit CParserReadSMS(CATLineBuffer &b) : CATParser(kKeyCMGR, b) {}
    bool PutChar(char c) override;

private:
    enum class State { Header, Text8Bit, TextUcs2 };
    void OnHeader();
    bool OnTextByte(char c);
    State m_state = State::Header; // receive thread only
};

// A message delivered directly while a read waits: the read fails.
class CParserReadSMS_CMT : public CSimpleParser {
public:
    explicit CParserReadSMS_CMT(CATLineBuffer &b) : CSimpleParser(kKeyCMT, b) {}

protected:
    void OnLine() override;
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
