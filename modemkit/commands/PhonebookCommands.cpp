/*
 * Parses the phonebook range answer, builds the entry-writing command with its name in 8-bit or
 * marked UCS-2 form, and splits "+CPBR" entry lines into index, number and name. CParserReadPB
 * collects bytes until a CR LF pair and parses the line with ParsePBLine. It then copies the entry
 * into the attached CATCmdReadPB, taking the parser's m_lock first and then the command's
 * FieldLock.
 */
#include "PhonebookCommands.h"

#include "ATParserTable.h"
#include "LogFile.h"
#include "TextCodec.h"

#include <cstring>
#include <mutex>

namespace modemkit {

void CATCmdQueryPBParam::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() < 4) return;
    const std::string &range = fields.Field(1);
    // Field 1 reads "first-last": "1-250" gives 1 and 250, and a range without '-' leaves last at
    // 0. A range of "1-50000" is cut to a last of 10000. The 64-bit arithmetic keeps last - first
    // + 1 from overflowing.
    first = DecimalValue(range);
    size_t dash = range.find('-');
    last = dash == std::string::npos ? 0 : DecimalValue(range.substr(dash + 1));
    // Whoever sizes the phonebook by last - first + 1 gets a sane count.
    if (first < 0 || last < 0) {
        first = last = 0;
    } else if (static_cast<int64_t>(last) - first + 1 > kMaxPhonebookEntries) {
        last = static_cast<int32_t>(first + kMaxPhonebookEntries - 1);
    }
    field2 = DecimalValue(fields.Field(2));
    field3 = DecimalValue(fields.Field(3));
}

CATCmdWritePB::CATCmdWritePB(int index, std::string_view name, std::string_view number)
{
    // The number type is always 145. The name follows the carriage return as data and ends with
    // the bytes 0x00 0x1A.
    std::string command = "AT+CPBW=" + std::to_string(index) + ",\"" + std::string(number) + "\",145,\r";
    // When HasLeadByte holds for the name, it goes out as the marker 0x80 followed by big-endian
    // UCS-2, the same form ParsePBLine decodes.
    if (HasLeadByte(name)) {
        command += static_cast<char>(kUcs2NameMarker);
        command += AnsiToUcs2BE(name);
    } else {
        command += name;
    }
    command += '\0';
    command += '\x1A';
    SetCommand(command);
}

TPBLine ParsePBLine(std::string_view line)
{
    TPBLine entry;
    size_t p = line.find(':');
    if (p == std::string_view::npos) return entry;
    // For "+CPBR: 3,\"123\",129,\"Home\"" the index is read from after ": " up to the first comma,
    // which gives 3.
    p += 2; // the colon and the space after it
    if (p > line.size()) return entry;
    size_t comma = line.find(',', p);
    entry.index = DecimalValue(std::string(line.substr(p, comma == std::string_view::npos ? line.npos : comma - p)));
    if (comma == std::string_view::npos) return entry;

    // A quoted field: from after the opening quote to the next quote (or the
    // end of the line when it never closes).
    auto quoted = [&](size_t from, size_t &after) -> std::string_view {
        size_t open = line.find('"', from);
        if (open == std::string_view::npos) {
            after = line.size();
            return {};
        }
        size_t close = line.find('"', open + 1);
        if (close == std::string_view::npos) close = line.size();
        after = close + 1;
        return line.substr(open + 1, close - open - 1);
    };
    size_t after = 0;
    entry.number = std::string(quoted(comma, after));
    // Skip the number type field: two commas.
    size_t c1 = after < line.size() ? line.find(',', after) : std::string_view::npos;
    size_t c2 = c1 == std::string_view::npos ? c1 : line.find(',', c1 + 1);
    if (c2 == std::string_view::npos) return entry;
    std::string_view name = quoted(c2, after);
    if (!name.empty() && static_cast<unsigned char>(name[0]) == kUcs2NameMarker) {
        entry.name = Ucs2BEToAnsi(name.substr(1), true);
    } else {
        std::string plain(name);
        size_t ff = plain.find('\xFF');
        if (ff != std::string::npos) plain.resize(ff); // 0xFF counts as the end
        // After the cut at the first 0xFF, this also cuts the name at its first NUL byte.
        plain.resize(std::strlen(plain.c_str()));
        entry.name = plain;
    }
    return entry;
}

bool CParserReadPB::PutChar(char c)
{
    m_buffer.Append(c);
    uint32_t n = m_buffer.Length();
    // A lone CR or LF is kept as name data. Only a CR LF pair as the last two bytes ends the
    // entry, and until then the parser returns false so it stays current.
    if (n < 2 || m_buffer.Text()[n - 2] != '\r' || m_buffer.Text()[n - 1] != '\n') return false;
    TPBLine entry = ParsePBLine(std::string_view(m_buffer.Text(), n - 2));
    {
        platform::CSLock guard(m_lock);
        if (CATCmdReadPB *command = AttachedAs<CATCmdReadPB>()) {
            std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
            command->number = entry.number;
            command->name = entry.name;
            command->index = entry.index;
        }
    }
    // The log is written after both locks have been released.
    CLogFile &log = CLogFile::Instance();
    if (log.IsEnabled())
        log.Write("PBOOK:" + std::to_string(entry.index) + ", " + entry.name + ", " + entry.number);
    m_buffer.Clear();
    return true;
}

} // namespace modemkit
