/*
 * Builds and reads back the SMS commands: storage counts, encoding selection, sending with or
 * without a length, "+CMGR" headers and texts, "+CMT" deliveries and "+CDS" reports.
 * CParserReadSMS works in two phases. It first collects a header line and hands its length and
 * encoding to m_reader. It then feeds text bytes to m_reader until the reader reports the end,
 * copying header fields and text into the attached CATCmdReadSMS along the way. Every parser here
 * takes its m_lock before the command's FieldLock.
 */
#include "SmsCommands.h"

#include "ATParserTable.h"
#include "LogFile.h"
#include "TextCodec.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace modemkit {

void CATCmdSelectSMSStorage::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, kKeyCPMS);
    AttachKey(table, kKeyCMSError);
}

void CATCmdSelectSMSStorage::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() < 3) return;
    // Callers loop over a storage's indexes by these counts.
    auto count = [&](size_t i) { return std::clamp(DecimalValue(fields.Field(i)), int32_t{0}, kMaxStoredMessages); };
    used1 = count(1);
    total1 = count(2);
    used2 = count(3);
    total2 = count(4);
}

void CATCmdReadSMS::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, kKeyCMGR);
    AttachKey(table, kKeyCMSError);
    AttachKey(table, kKeyCMT);
}

CATCmdSMSEncode::CATCmdSMSEncode(int textClass)
{
    switch (textClass) {
    // Class 0 is also the class whose text Payload turns into UCS-2. Every class other than 0 and
    // 2 gets the last setting.
    case 0: SetCommand("AT+ZMSGL=0,4\r"); break;
    case 2: SetCommand("AT+ZMSGL=1,2\r"); break;
    default: SetCommand("AT+ZMSGL=7,0\r"); break;
    }
}

std::string CATCmdSendSMS::Payload(const std::string &text, int textClass)
{
    // Only class 0 is converted, to at most kMaxUcs2Units UCS-2 units. Other classes go out as the
    // given bytes.
    return textClass == 0 ? AnsiToUcs2BE(text, kMaxUcs2Units) : text;
}

CATCmdSendSMS::CATCmdSendSMS(const std::string &text, const std::string &number, int priority, int validity,
                             int textClass, int family)
{
    const std::string payload = Payload(text, textClass);
    // The %.60s format cuts the number to 60 bytes, which keeps the header within these 128 bytes.
    char header[128];
    // Family 1 cards take no length; the others the payload's byte count.
    if (!SendsTextLength(family))
        std::snprintf(header, sizeof header, "AT+CMGS=\"%.60s\",,%d,%d\r", number.c_str(), priority, validity);
    else
        std::snprintf(header, sizeof header, "AT+CMGS=\"%.60s\",%d,%d,%d\r", number.c_str(),
                      static_cast<int>(payload.size()), priority, validity);
    // On a family that counts, a class 0 text of 5 characters gives a 10-byte payload and "10" in
    // the header.
    std::string command = header + payload;
    // A UCS-2 payload ends with 0x00 0x1A and an 8-bit one with 0x1A alone. These are the
    // terminators IsSafeMessagePayload looks for.
    if (textClass == 0) command += '\0';
    command += '\x1A';
    SetCommand(command);
}

void CATCmdSendSMS::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, kKeyCDS);
    AttachKey(table, kKeyCMSError);
}

void CATCmdSendSMS::TakeReport(int32_t status)
{
    reportStatus = status;
    // The status is stored before m_reportEvent is set, so whoever waits on the event finds
    // reportStatus already filled.
    m_reportEvent.Set();
}

void CATCmdDeleteSMS::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, kKeyCMSError);
}

int SMSStateOf(const std::string &status)
{
    // "UNREAD" must be tested before "READ", which it contains. "REC READ" gives 0, and any status
    // not matched, such as "STO SENT", gives 2.
    if (status.find("UNREAD") != std::string::npos) return 1;
    if (status.find("READ") != std::string::npos) return 0;
    if (status.find("UNSENT") != std::string::npos) return 3;
    return 2;
}

namespace {

// Fields of a "+CMGR" header up to the priority; a length comes after them.
constexpr size_t kReadHeaderFields = 7;
// Fields of a "+CMT" header (number, time, type, encoding, priority).
constexpr size_t kDeliveryHeaderFields = 6;
// The longest text a read hands on (ANSI bytes).
constexpr size_t kMaxReadText = 511;

} // namespace

int64_t HeaderTextLength(std::string_view line, const CATTokenizer &fields, size_t minFields)
{
    // Returns -1 for "no length" in four cases: no more than minFields fields, no comma, an empty
    // or longer-than-9 last field, or a non-digit in it. The 9-digit limit keeps the value below
    // 10^9. A header ending in ", 12 " gives 12.
    if (fields.Count() <= minFields) return -1;
    size_t comma = line.rfind(',');
    if (comma == std::string_view::npos) return -1;
    std::string_view last = line.substr(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    if (last.empty() || last.size() > 9) return -1;
    int64_t value = 0;
    for (char c : last) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

TReadHeader ParseReadHeader(std::string_view line)
{
    TReadHeader header;
    CATTokenizer fields;
    fields.Split(line.data(), line.size());
    header.length = HeaderTextLength(line, fields, kReadHeaderFields);
    // Field 5 equal to 4 marks the text as big-endian UCS-2. This flag and the length are taken
    // even from a header too short to be complete.
    header.ucs2 = DecimalValue(fields.Field(5)) == 4;
    if (fields.Count() <= 5) return header;
    header.complete = true;
    int v[6] = {0, 0, 0, 0, 0, 0};
    // The space before each ':' in the format matches any amount of white space, so both "12:30"
    // and "12 : 30" parse.
    std::sscanf(fields.Field(3).c_str(), "%d/%d/%d,%d :%d :%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
    // Years below 70 get 2000 added and 70 to 99 get 1900. A header without a time stamp reads as
    // year 2000 with month 0, and is then stored as year 0.
    if (v[0] < 70)
        v[0] += 2000;
    else if (v[0] <= 99)
        v[0] += 1900;
    if (v[0] == 2000 && v[1] == 0) v[0] = 0; // no time stamp at all
    header.number = fields.Field(2);
    header.priority = DecimalValue(fields.Field(6));
    header.status = fields.Field(1);
    header.year = v[0];
    header.month = v[1];
    header.day = v[2];
    header.hour = v[3];
    header.minute = v[4];
    header.second = v[5];
    return header;
}

bool CParserReadSMS::PutChar(char c)
{
    if (m_inText) {
        // Until m_reader.Put reports the end, text bytes stay with this parser, and it returns
        // false to stay current.
        if (!m_reader.Put(c)) return false;
        OnText();
        m_inText = false;
        m_buffer.Clear();
        // The final result that ended a text read without a length belongs
        // to the command: the table routes it again.
        m_replay = m_reader.FinalLine();
        return true;
    }
    if (c != '\r' && c != '\n') {
        m_buffer.Append(c);
        return false;
    }
    // A header ends at either CR or LF, and OnHeader is told which of the two it was.
    EndLine();
    OnHeader(c == '\r');
    m_buffer.Clear();
    return false; // the text follows: stay current
}

void CParserReadSMS::OnHeader(bool endedWithCR)
{
    TReadHeader header = ParseReadHeader(std::string_view(m_buffer.Text(), std::strlen(m_buffer.Text())));
    {
        platform::CSLock guard(m_lock);
        CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>();
        // Header fields are copied only from a complete header of more than five fields. A short
        // header still starts the text read.
        if (command && header.complete) {
            std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
            command->number = header.number;
            command->priority = header.priority;
            command->status = header.status;
            command->year = header.year;
            command->month = header.month;
            command->day = header.day;
            command->hour = header.hour;
            command->minute = header.minute;
            command->second = header.second;
        }
    }
    m_ucs2 = header.ucs2;
    m_reader.Begin(header.length, TextEnd::FinalResult, endedWithCR);
    m_inText = true;
}

void CParserReadSMS::OnText()
{
    const std::string &raw = m_reader.Text();
    // UCS-2 text is converted to ANSI, and 8-bit text is cut at its first NUL. Text longer than
    // 511 bytes is then cut by platform::AnsiPrefix.
    std::string text = m_ucs2 ? Ucs2BEToAnsi(raw) : raw.substr(0, raw.find('\0'));
    if (text.size() > kMaxReadText) text = std::string(platform::AnsiPrefix(text, kMaxReadText));
    std::string logLine;
    {
        platform::CSLock guard(m_lock);
        CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>();
        // With no read attached, the text is dropped.
        if (!command) return;
        std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
        // The text is appended, so a command collects every text piece that reaches it.
        command->text += text;
        CLogFile &log = CLogFile::Instance();
        if (log.IsEnabled()) {
            char stamp[64];
            std::snprintf(stamp, sizeof stamp, "%d-%d-%d %d:%d:%d", command->year, command->month, command->day,
                          command->hour, command->minute, command->second);
            logLine = "SMS:" + command->number + "," + command->status + "," + std::to_string(command->priority) +
                      "," + stamp + "," + command->text;
        }
    }
    // The read completes on the card's final result after the text, not on
    // the text itself: completing here would let that result arrive after
    // the next command was attached and complete it instead.
    if (!logLine.empty()) CLogFile::Instance().Write(logLine);
}

bool CParserReadSMS_CMT::PutChar(char c)
{
    if (m_inText) {
        if (!m_reader.Put(c)) return false;
        m_inText = false;
        m_buffer.Clear();
        return true;
    }
    if (c != '\r' && c != '\n') {
        m_buffer.Append(c);
        return false;
    }
    EndLine();
    std::string_view line(m_buffer.Text(), std::strlen(m_buffer.Text()));
    CATTokenizer fields;
    fields.Split(line.data(), line.size());
    // The delivery header's length, or -1 when it has none, starts a text read that ends after one
    // line.
    m_reader.Begin(HeaderTextLength(line, fields, kDeliveryHeaderFields), TextEnd::OneLine, c == '\r');
    m_inText = true;
    m_buffer.Clear();
    platform::CSLock guard(m_lock);
    // A delivery header that arrives during a read ends that read with kResultError. The
    // delivery's own text is still consumed by m_reader afterwards.
    if (CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>()) command->Complete(kResultError);
    return false;
}

void CParserCDS::OnLine()
{
    CATTokenizer fields;
    fields.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
    // A status report needs at least eight fields. Its status is field 7, stored through
    // TakeReport while both locks are held.
    if (fields.Count() < 8) return;
    platform::CSLock guard(m_lock);
    if (CATCmdSendSMS *command = AttachedAs<CATCmdSendSMS>()) {
        std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
        command->TakeReport(DecimalValue(fields.Field(7)));
    }
}

} // namespace modemkit
