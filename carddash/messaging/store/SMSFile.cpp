// Formatting and reading of the PC message files. Reading follows the way
// the files have always been read: text mode (CR LF becomes LF), lines of
// at most 1023 bytes, fields found by their labels, the text running on
// until the "State:" line.
#include "carddash/SMSFile.h"

#include "carddash/DateTimeText.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace carddash {
namespace {

constexpr size_t kCountLineBytes = 127;
constexpr size_t kLineBytes = 1023;

// Lines of a file read in text mode with a fixed buffer: a longer line
// comes in pieces, each piece counting as a line.
class TextModeLines {
public:
    explicit TextModeLines(std::string_view bytes) : m_bytes(bytes) {}

    // The next line without its line feed; false at the end of the file.
    bool Next(std::string &line, size_t maxBytes = kLineBytes)
    {
        if (m_pos >= m_bytes.size()) return false;
        // At most maxBytes bytes up to the next LF, where CR LF counts as
        // one LF (text mode) and a lone CR is an ordinary byte.
        size_t end = m_bytes.find('\n', m_pos);
        if (end == std::string_view::npos) end = m_bytes.size();
        size_t stop = end; // the line's bytes are [m_pos, stop)
        if (stop > m_pos && m_bytes[stop - 1] == '\r' && end < m_bytes.size()) --stop;
        // A full buffer ends the read even when the line feed comes next (fgets).
        const size_t length = stop - m_pos;
        if (length > maxBytes || (length == maxBytes && end < m_bytes.size())) {
            line.assign(m_bytes.data() + m_pos, maxBytes);
            m_pos += maxBytes;
            return true;
        }
        line.assign(m_bytes.data() + m_pos, stop - m_pos);
        m_pos = end + 1;
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

// The local time's offset from UTC at a moment.
bool GmtOffset(time_t moment, long &offset)
{
    std::tm local{};
    if (!localtime_r(&moment, &local)) return false;
    offset = local.tm_gmtoff;
    return true;
}

int Digits(const std::string &text, size_t pos, size_t count)
{
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The time of a "Time:" line. The writer's own "yyyy-mm-dd hh:mm:ss" is
// converted from local time directly (mktime re-reads the time zone on
// every call, which dominated reading a large file); anything else goes
// the shared way, ParseDateTime.
int64_t FileTime(const std::string &text)
{
    if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
        text[16] == ':') {
        int year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
        int hour = Digits(text, 11, 2), minute = Digits(text, 14, 2), second = Digits(text, 17, 2);
        if (year >= 100 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 && hour <= 23 &&
            minute >= 0 && minute <= 59 && second >= 0 && second <= 59) {
            std::tm fields{};
            fields.tm_year = year - 1900;
            fields.tm_mon = month - 1;
            fields.tm_mday = day;
            fields.tm_hour = hour;
            fields.tm_min = minute;
            fields.tm_sec = second;
            const time_t asUtc = timegm(&fields);
            // The moments that show this local time: with the offset of a
            // day before or of a day after (a change of daylight saving lies
            // between). A time shown twice is the earlier; a time the clock
            // skips is left to ParseDateTime.
            long before = 0, after = 0, atFirst = 0, atSecond = 0;
            if (!GmtOffset(asUtc - 86400, before) || !GmtOffset(asUtc + 86400, after)) return ParseDateTime(text);
            const time_t withBefore = asUtc - before, withAfter = asUtc - after;
            const bool beforeShows = GmtOffset(withBefore, atFirst) && atFirst == before;
            const bool afterShows = GmtOffset(withAfter, atSecond) && atSecond == after;
            if (beforeShows && afterShows) return static_cast<int64_t>(std::min(withBefore, withAfter));
            if (beforeShows) return static_cast<int64_t>(withBefore);
            if (afterShows) return static_cast<int64_t>(withAfter);
        }
    }
    return ParseDateTime(text);
}

std::string TrimLeft(const std::string &text)
{
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    return text.substr(first);
}

std::string WithoutTrailingCRs(std::string text)
{
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// The value after a label whose length is cut off the front of the line.
std::string After(const std::string &line, size_t labelLength)
{
    return TrimLeft(line.size() > labelLength ? line.substr(labelLength) : std::string());
}

// atoi, without its undefined overflow.
int32_t DecimalValue(const std::string &text)
{
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The line that ends a message text: "State:" and a decimal number, as
// every writer of these files has put it. A text line that merely begins
// with "State:" stays part of the text.
bool IsStateLine(const std::string &line)
{
    if (line.rfind("State:", 0) != 0) return false;
    size_t pos = 6;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
        ++pos;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) ++pos;
    size_t digits = pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
        ++pos;
    if (pos == digits) return false;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
        ++pos;
    return pos == line.size();
}

enum class ReadResult { Complete, Partial, Nothing };

ReadResult ReadRecord(TextModeLines &lines, TSMSRecord &record)
{
    std::string line;
    do {
        if (!lines.Next(line)) return ReadResult::Nothing;
    } while (line.empty());
    if (line.find("Number:") != std::string::npos) record.number = After(line, 7);

    if (!lines.Next(line)) return ReadResult::Partial;
    if (line.find("Time:") != std::string::npos) record.time = FileTime(After(line, 5));

    if (!lines.Next(line)) return ReadResult::Partial;
    if (line.find("Text:") != std::string::npos) record.text = WithoutTrailingCRs(After(line, 5));

    for (;;) {
        if (!lines.Next(line)) return ReadResult::Partial;
        if (IsStateLine(line)) break;
        record.text += "\r\n";
        record.text += WithoutTrailingCRs(line);
    }
    record.state = DecimalValue(After(line, 6));

    if (!lines.Next(line)) return ReadResult::Partial;
    if (line.find("Priority:") != std::string::npos) record.priority = DecimalValue(After(line, 9));
    if (!lines.Next(line)) return ReadResult::Partial;
    if (line.find("Days:") != std::string::npos) record.validity = DecimalValue(After(line, 5));
    if (!lines.Next(line)) return ReadResult::Partial;
    if (line.find("ID:") != std::string::npos) record.id = DecimalValue(After(line, 3));
    lines.Next(line); // the empty line between records (the last may lack it)
    return ReadResult::Complete;
}

// Text-mode writing: every LF goes to the file as CR LF.
void PutLine(std::string &out, std::string_view label, std::string_view value)
{
    out += label;
    for (char c : value) {
        if (c == '\n') out += '\r';
        out += c;
    }
    out += "\r\n";
}

} // namespace

std::string SMSFileTime(int64_t time)
{
    time_t seconds = static_cast<time_t>(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::string();
    char buffer[64];
    if (std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local) == 0) return std::string();
    return buffer;
}

std::string FormatSMSFile(const std::vector<TSMSRecord> &records)
{
    std::string out;
    out.reserve(64 + records.size() * 160);
    PutLine(out, std::to_string(records.size()), "");
    for (const TSMSRecord &r : records) {
        PutLine(out, "Number:", r.number);
        PutLine(out, "Time:", SMSFileTime(r.time));
        PutLine(out, "Text:", r.text);
        PutLine(out, "State:", std::to_string(r.state));
        PutLine(out, "Priority:", std::to_string(r.priority));
        PutLine(out, "Days:", std::to_string(r.validity));
        PutLine(out, "ID:", std::to_string(r.id));
        PutLine(out, "", "");
    }
    return out;
}

SMSFileContent ParseSMSFile(std::string_view bytes)
{
    SMSFileContent content;
    TextModeLines lines(bytes);
    std::string first;
    if (!lines.Next(first, kCountLineBytes)) return content;
    int32_t count = DecimalValue(TrimLeft(first));
    for (int32_t i = 0; i < count; ++i) {
        TSMSRecord record;
        ReadResult result = ReadRecord(lines, record);
        if (result == ReadResult::Nothing) return content;
        content.records.push_back(std::move(record));
        if (result == ReadResult::Partial) return content;
    }
    content.complete = true;
    return content;
}

} // namespace carddash
