// Formatting and reading of the PC message files. Reading follows the way
// the files have always been read: text mode (CR LF becomes LF), lines of
// at most 1023 bytes, fields found by their labels, the text running on
// until the "State:" line.
#include "carddash/SMSFile.h"

#include "carddash/DateTimeText.h"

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
        line.clear();
        while (m_pos < m_bytes.size() && line.size() < maxBytes) {
            char c = m_bytes[m_pos];
            // Text mode: CR LF reads as LF.
            if (c == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n') {
                m_pos += 2;
                return true;
            }
            ++m_pos;
            if (c == '\n') return true;
            line += c;
        }
        return true;
    }

private:
    std::string_view m_bytes;
    size_t m_pos = 0;
};

std::string TrimLeft(const std::string &text)
{
    size_t first = 0;
    while (first < text.size() && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    return text.substr(first);
}

std::string WithoutTrailingCRs(std::string text)
{
    while (!text.empty() && text.back() == '\r') text.pop_back();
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
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) ++pos;
    size_t digits = pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
    if (pos == digits) return false;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos]))) ++pos;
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
    if (line.find("Time:") != std::string::npos) record.time = ParseDateTime(After(line, 5));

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
