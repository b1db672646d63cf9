// Formatting and reading of the PC message files.
//
// The files are text written the Windows text-mode way: every LF of what
// is written reaches the disk as CR LF. A line as the reader takes it ends
// at LF and loses the one CR before it; the line breaks inside a message
// text therefore read back exactly: a CR LF of the text was written as
// CR CR LF and comes back as a line ending in CR, a lone LF as a line
// without one, and a lone CR is an ordinary byte of its line.
//
// The text runs on until its "State:" line. A line of the text that would
// read as that line (a "State:" and a number, after any spaces) is written
// with one more space in front, which the reader takes off again.
#include "card/SMSFile.h"

#include "card/DateTimeText.h"
#include "platform/FileUtil.h"
#include "platform/LocalTime.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>

namespace carddash {
namespace {

// The file's lines, each at most once: a long line without a line feed is
// taken in one piece.
class TextModeLines {
public:
    explicit TextModeLines(std::string_view bytes) : m_bytes(bytes) {}

    // The next line without its line end; false at the end of the file.
    bool Next(std::string_view &line)
    {
        if (m_pos >= m_bytes.size()) return false;
        size_t end = m_bytes.find('\n', m_pos);
        const bool lineFeed = end != std::string_view::npos;
        if (!lineFeed) end = m_bytes.size();
        size_t stop = end;
        if (lineFeed && stop > m_pos && m_bytes[stop - 1] == '\r') --stop;
        line = m_bytes.substr(m_pos, stop - m_pos);
        m_pos = lineFeed ? end + 1 : end;
        return true;
    }
    // The next line that is not empty; false at the end of the file.
    bool NextNonEmpty(std::string_view &line)
    {
        while (Next(line))
            if (!line.empty()) return true;
        return false;
    }
    // The line after the current one, without moving.
    bool Peek(std::string_view &line) const
    {
        TextModeLines copy = *this;
        return copy.Next(line);
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int Digits(std::string_view text, size_t pos, size_t count)
{
    int value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The time of a "Time:" line. The writer's own "yyyy-mm-dd hh:mm:ss" is
// converted directly (one message after another in a large file); anything
// else goes the shared way, ParseDateTime.
int64_t FileTime(const std::string &text)
{
    if (text.size() == 19 && text[4] == '-' && text[7] == '-' && text[10] == ' ' && text[13] == ':' &&
        text[16] == ':') {
        const int year = Digits(text, 0, 4);
        int64_t seconds = 0;
        if (year >= 100 &&
            platform::LocalTimeToSeconds(year, Digits(text, 5, 2), Digits(text, 8, 2), Digits(text, 11, 2),
                                         Digits(text, 14, 2), Digits(text, 17, 2), seconds))
            return seconds;
    }
    return ParseDateTime(text);
}

std::string TrimLeft(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && IsSpace(text[first]))
        ++first;
    return std::string(text.substr(first));
}

std::string_view WithoutLeadingSpaces(std::string_view text)
{
    size_t first = 0;
    while (first < text.size() && text[first] == ' ')
        ++first;
    return text.substr(first);
}

// The value after a label whose length is cut off the front of the line.
std::string After(std::string_view line, size_t labelLength)
{
    return TrimLeft(line.size() > labelLength ? line.substr(labelLength) : std::string_view());
}

bool Contains(std::string_view line, std::string_view label)
{
    return line.find(label) != std::string_view::npos;
}

// atoi, without its undefined overflow.
int32_t DecimalValue(const std::string &text)
{
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// "State:" and a decimal number (blanks around it allowed): the line that
// ends a message text, as every writer of these files has put it.
bool IsStateLine(std::string_view line)
{
    if (line.substr(0, 6) != "State:") return false;
    size_t pos = 6;
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) ++pos;
    const size_t digits = pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])))
        ++pos;
    if (pos == digits) return false;
    while (pos < line.size() && IsSpace(line[pos]))
        ++pos;
    return pos == line.size();
}

// A text line that the writer gave one more space in front.
bool NeedsSpaceStuffing(std::string_view textLine)
{
    return IsStateLine(WithoutLeadingSpaces(textLine));
}

// A count line: a decimal number and nothing else but blanks.
bool CountValue(std::string_view line, long long &count)
{
    const std::string text = TrimLeft(line);
    if (text.empty()) return false;
    char *end = nullptr;
    count = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    while (*end && IsSpace(*end))
        ++end;
    return *end == '\0';
}

// Reads one record from the line that starts it (its number line);
// false when the file ends inside it (what was read is kept). *faulty:
// a field's line lacks its label.
bool ReadRecord(std::string_view first, TextModeLines &lines, TSMSRecord &record, bool &faulty)
{
    std::string_view line = first;
    if (Contains(line, "Number:"))
        record.number = After(line, 7);
    else
        faulty = true;

    if (!lines.Next(line)) return false;
    if (Contains(line, "Time:"))
        record.time = FileTime(After(line, 5));
    else
        faulty = true;

    if (!lines.Next(line)) return false;
    if (line.substr(0, 5) == "Text:")
        record.text = std::string(line.substr(5));
    else if (Contains(line, "Text:"))
        record.text = After(line, 5);
    else
        faulty = true;

    for (;;) {
        if (!lines.Next(line)) return false;
        if (IsStateLine(line)) break;
        record.text += '\n';
        record.text += NeedsSpaceStuffing(line) ? line.substr(1) : line;
    }
    record.state = DecimalValue(After(line, 6));

    if (!lines.Next(line)) return false;
    if (Contains(line, "Priority:"))
        record.priority = DecimalValue(After(line, 9));
    else
        faulty = true;
    if (!lines.Next(line)) return false;
    if (Contains(line, "Days:"))
        record.validity = DecimalValue(After(line, 5));
    else
        faulty = true;
    if (!lines.Next(line)) return false;
    if (Contains(line, "ID:"))
        record.id = DecimalValue(After(line, 3));
    else
        faulty = true;
    return true;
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

void PutText(std::string &out, std::string_view text)
{
    out += "Text:";
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find('\n', start);
        const std::string_view part = text.substr(start, lf == std::string_view::npos ? lf : lf - start);
        if (start > 0 && NeedsSpaceStuffing(part)) out += ' ';
        out += part;
        out += "\r\n";
        if (lf == std::string_view::npos) return;
        start = lf + 1;
    }
}

} // namespace

std::string SMSFileTime(int64_t time)
{
    return platform::LocalTimeText(time);
}

std::string FormatSMSFile(const std::vector<TSMSRecord> &records)
{
    std::string out;
    out.reserve(64 + records.size() * 160);
    PutLine(out, std::to_string(records.size()), "");
    for (const TSMSRecord &r : records) {
        PutLine(out, "Number:", r.number);
        PutLine(out, "Time:", SMSFileTime(r.time));
        PutText(out, r.text);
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
    TextModeLines lines(platform::WithoutByteOrderMark(bytes));
    std::string_view line;
    if (!lines.NextNonEmpty(line)) {
        content.complete = bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
        return content;
    }
    long long count = -1;
    bool faulty = false;
    bool pending = false; // line holds the next record's first line
    if (!CountValue(line, count)) {
        // No count: a first line that starts a record is read as one.
        faulty = true;
        pending = Contains(line, "Number:");
    }
    for (;;) {
        if (!pending && !lines.NextNonEmpty(line)) break;
        pending = false;
        // A record starts at its number line, or at a line without the
        // label that the record's time line follows; anything else is
        // skipped as damage.
        std::string_view next;
        if (!Contains(line, "Number:") && !(lines.Peek(next) && Contains(next, "Time:"))) {
            faulty = true;
            continue;
        }
        TSMSRecord record;
        const bool whole = ReadRecord(line, lines, record, faulty);
        content.records.push_back(std::move(record));
        if (!whole) {
            faulty = true;
            break;
        }
    }
    content.complete = !faulty && count == static_cast<long long>(content.records.size());
    return content;
}

} // namespace carddash
