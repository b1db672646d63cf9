#include "SmsCommands.h"

#include "ATParserTable.h"
#include "LogFile.h"
#include "TextCodec.h"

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
    used1 = DecimalValue(fields.Field(1));
    total1 = DecimalValue(fields.Field(2));
    used2 = DecimalValue(fields.Field(3));
    total2 = DecimalValue(fields.Field(4));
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
    case 0: SetCommand("AT+ZMSGL=0,4\r"); break;
    case 2: SetCommand("AT+ZMSGL=1,2\r"); break;
    default: SetCommand("AT+ZMSGL=7,0\r"); break;
    }
}

CATCmdSendSMS::CATCmdSendSMS(const std::string &text, const std::string &number, int priority, int validity,
                             int textClass, int family)
{
    std::string payload;
    if (textClass == 0) {
        payload = AnsiToUcs2BE(text, kMaxUcs2Units);
    } else {
        payload = text;
    }
    char header[128];
    // Family 1 cards take no length; the others the payload's byte count.
    if (family == 1)
        std::snprintf(header, sizeof header, "AT+CMGS=\"%.60s\",,%d,%d\r", number.c_str(), priority, validity);
    else
        std::snprintf(header, sizeof header, "AT+CMGS=\"%.60s\",%d,%d,%d\r", number.c_str(),
                      static_cast<int>(payload.size()), priority, validity);
    std::string command = header + payload;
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
    m_reportEvent.Set();
}

void CATCmdDeleteSMS::AttachParsers(CATParserTable &table)
{
    CATCmdBase::AttachParsers(table);
    AttachKey(table, kKeyCMSError);
}

int SMSStateOf(const std::string &status)
{
    if (status.find("UNREAD") != std::string::npos) return 1;
    if (status.find("READ") != std::string::npos) return 0;
    if (status.find("UNSENT") != std::string::npos) return 3;
    return 2;
}

bool CParserReadSMS::PutChar(char c)
{
    if (m_state != State::Header) return OnTextByte(c);
    if (c != '\r' && c != '\n') {
        m_buffer.Append(c);
        return false;
    }
    EndLine();
    OnHeader();
    m_buffer.Clear();
    return false; // the text line follows: stay current
}

void CParserReadSMS::OnHeader()
{
    CATTokenizer fields;
    fields.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
    {
        platform::CSLock guard(m_lock);
        CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>();
        if (command && fields.Count() > 5) {
            int v[6] = {0, 0, 0, 0, 0, 0};
            std::sscanf(fields.Field(3).c_str(), "%d/%d/%d,%d :%d :%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
            if (v[0] < 70)
                v[0] += 2000;
            else if (v[0] <= 99)
                v[0] += 1900;
            if (v[0] == 2000 && v[1] == 0) v[0] = 0; // no time stamp at all
            std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
            command->number = fields.Field(2);
            command->priority = DecimalValue(fields.Field(6));
            command->status = fields.Field(1);
            command->year = v[0];
            command->month = v[1];
            command->day = v[2];
            command->hour = v[3];
            command->minute = v[4];
            command->second = v[5];
        }
    }
    m_state = DecimalValue(fields.Field(5)) == 4 ? State::TextUcs2 : State::Text8Bit;
}

bool CParserReadSMS::OnTextByte(char c)
{
    if (c == '\n' && m_buffer.Empty()) return false;
    m_buffer.Append(c);
    uint32_t n = m_buffer.Length();
    if (n < 2 || m_buffer.Text()[n - 2] != '\r' || m_buffer.Text()[n - 1] != '\n') return false;

    std::string_view raw(m_buffer.Text(), n - 2);
    std::string text = m_state == State::TextUcs2 ? Ucs2BEToAnsi(raw) : std::string(raw.substr(0, raw.find('\0')));
    if (text.size() > 511) text = std::string(AnsiPrefix(text, 511));
    {
        platform::CSLock guard(m_lock);
        if (CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>()) {
            std::string logLine;
            {
                std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
                command->text += text;
                CLogFile &log = CLogFile::Instance();
                if (log.IsEnabled()) {
                    char stamp[64];
                    std::snprintf(stamp, sizeof stamp, "%d-%d-%d %d:%d:%d", command->year, command->month,
                                  command->day, command->hour, command->minute, command->second);
                    logLine = "SMS:" + command->number + "," + command->status + "," +
                              std::to_string(command->priority) + "," + stamp + "," + command->text;
                }
            }
            // The read completes on the card's final OK after the text, not
            // on the text itself: completing here would let that OK arrive
            // after the next command was attached and complete it instead.
            if (!logLine.empty()) CLogFile::Instance().Write(logLine);
        }
    }
    m_state = State::Header;
    m_buffer.Clear();
    return true;
}

void CParserReadSMS_CMT::OnLine()
{
    platform::CSLock guard(m_lock);
    if (CATCmdReadSMS *command = AttachedAs<CATCmdReadSMS>()) command->Complete(kResultError);
}

void CParserCDS::OnLine()
{
    CATTokenizer fields;
    fields.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
    if (fields.Count() < 8) return;
    platform::CSLock guard(m_lock);
    if (CATCmdSendSMS *command = AttachedAs<CATCmdSendSMS>()) {
        std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
        command->TakeReport(DecimalValue(fields.Field(7)));
    }
}

} // namespace modemkit
