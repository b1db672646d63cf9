// "callrecord.txt": one call per line,
//   in :"<number>","<yyyy-mm-dd hh:mm:ss>",<seconds>
//   out:"<number>","<yyyy-mm-dd hh:mm:ss>",<seconds>
// each ended by CR CR LF (a CR LF written through a text-mode stream).
// Names are not stored. The reader is tolerant (letter case, blanks, short
// years); a line that is not exactly in the program's own form is also
// dropped when its duration is above 3000 seconds, while the program's own
// long calls are kept. What the program writes reads back as written: a
// number holding quotes (its fields are found from the end of the line)
// and a year before 1000 (written with four digits, which are taken as
// they stand; only a year of one or two digits is a short year).
#include "card/voice/CallRecordList.h"

#include "card/contacts/TextLines.h"
#include "platform/AsciiCase.h"
#include "platform/FileUtil.h"
#include "platform/LocalTime.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace carddash::voice {
namespace {

using carddash::contacts::Trim;

// The record's start; a time the system cannot show is written as the
// first day of 1970, so that the line still reads back.
std::string StartTimeText(int64_t time)
{
    const std::string text = platform::LocalTimeText(time);
    return text.empty() ? "1970-01-01 00:00:00" : text;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Exactly what FormatCallRecordLine writes (without the line end):
// "in :" or "out:", the quoted number, "yyyy-mm-dd hh:mm:ss" quoted, a
// comma and 1 to 10 digits.
bool IsOwnForm(std::string_view line)
{
    if (line.substr(0, 5) != "in :\"" && line.substr(0, 5) != "out:\"") return false;
    size_t end = line.size();
    size_t digits = 0;
    while (end > 0 && IsDigit(line[end - 1])) {
        --end;
        ++digits;
    }
    constexpr std::string_view pattern = "\",\"0000-00-00 00:00:00\",";
    if (digits < 1 || digits > 10 || end < 5 + pattern.size()) return false;
    const std::string_view tail = line.substr(end - pattern.size(), pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '0' ? !IsDigit(tail[i]) : tail[i] != pattern[i]) return false;
    return line.substr(5, end - pattern.size() - 5).find_first_of("\r\n") == std::string_view::npos;
}

bool IsSpace(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A decimal number as scanf's "%d" takes it (blanks, a sign, digits);
// *digits: how many digits it had.
bool ScanNumber(std::string_view text, size_t &pos, long long &value, size_t *digits = nullptr)
{
    while (pos < text.size() && IsSpace(text[pos]))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    const size_t first = pos;
    value = 0;
    for (; pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])); ++pos)
        if (value < 100000000) value = value * 10 + (text[pos] - '0');
    if (negative) value = -value;
    if (digits) *digits = pos - first;
    return pos > first;
}

// "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second) as a local
// time, with the file's checks; false when it is not one.
bool ParseStartTime(std::string_view text, int64_t &start)
{
    long long fields[6];
    size_t yearDigits = 0;
    size_t pos = 0;
    constexpr char separators[6] = {'-', '-', ' ', ':', ':', 0};
    for (int i = 0; i < 6; ++i) {
        if (!ScanNumber(text, pos, fields[i], i == 0 ? &yearDigits : nullptr)) return false;
        if (separators[i] == ' ') {
            while (pos < text.size() && IsSpace(text[pos]))
                ++pos;
        } else if (separators[i] != 0) {
            if (pos >= text.size() || text[pos] != separators[i]) return false;
            ++pos;
        }
    }
    long long year = fields[0];
    if (year > 2999) return false;
    if (yearDigits <= 2 && year >= 0) {
        if (year < 70)
            year += 2000;
        else if (year < 100)
            year += 1900;
    }
    return platform::LocalTimeToSeconds(static_cast<int>(year), static_cast<int>(fields[1]),
                                        static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                                        static_cast<int>(fields[4]), static_cast<int>(fields[5]), start);
}

// The quotes around the number and the time: from the end of the line (the
// time holds no quotes, so a number may), else from its start.
struct Quotes {
    size_t numberOpen, numberClose, timeOpen, timeClose;
};

bool QuotesFromTheEnd(const std::string &line, size_t colon, Quotes &q)
{
    q.timeClose = line.rfind('"');
    if (q.timeClose == std::string::npos || q.timeClose <= colon) return false;
    q.timeOpen = line.rfind('"', q.timeClose - 1);
    if (q.timeOpen == std::string::npos || q.timeOpen <= colon) return false;
    size_t pos = q.timeOpen;
    while (pos > colon + 1 && IsSpace(line[pos - 1]))
        --pos;
    if (pos <= colon + 1 || line[pos - 1] != ',') return false;
    --pos;
    while (pos > colon + 1 && IsSpace(line[pos - 1]))
        --pos;
    if (pos <= colon + 1 || line[pos - 1] != '"') return false;
    q.numberClose = pos - 1;
    q.numberOpen = line.find('"', colon + 1);
    return q.numberOpen < q.numberClose;
}

bool QuotesFromTheStart(const std::string &line, size_t colon, Quotes &q)
{
    q.numberOpen = line.find('"', colon + 1);
    q.numberClose = q.numberOpen == std::string::npos ? q.numberOpen : line.find('"', q.numberOpen + 1);
    if (q.numberClose == std::string::npos) return false;
    q.timeOpen = line.find('"', q.numberClose + 1);
    q.timeClose = q.timeOpen == std::string::npos ? q.timeOpen : line.find('"', q.timeOpen + 1);
    return q.timeClose != std::string::npos;
}

bool ParseWithQuotes(const std::string &line, const Quotes &q, TCallRecord &parsed)
{
    if (!ParseStartTime(std::string_view(line).substr(q.timeOpen + 1, q.timeClose - q.timeOpen - 1), parsed.startTime))
        return false;
    parsed.number = Trim(std::string_view(line).substr(q.numberOpen + 1, q.numberClose - q.numberOpen - 1));
    size_t pos = q.timeClose + 1;
    while (pos < line.size() && !std::isdigit(static_cast<unsigned char>(line[pos])))
        ++pos;
    uint64_t duration = 0;
    for (; pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])); ++pos) {
        duration = duration * 10 + static_cast<uint64_t>(line[pos] - '0');
        if (duration > UINT32_MAX) return false;
    }
    if (duration > kMaxForeignDuration && !IsOwnForm(line)) return false;
    parsed.duration = static_cast<uint32_t>(duration);
    return true;
}

} // namespace

std::string FormatCallRecordLine(const TCallRecord &record)
{
    // A line break in a number would end the line (and start another).
    std::string number = record.number;
    std::erase_if(number, [](char c) { return c == '\r' || c == '\n'; });
    return std::string(record.type == kCallIncoming ? "in :" : "out:") + "\"" + number + "\",\"" +
           StartTimeText(record.startTime) + "\"," + std::to_string(record.duration) + "\r\r\n";
}

bool ParseCallRecordLine(const std::string &line, TCallRecord &record)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    // "in" or "out" before the colon, whatever the letter case and blanks.
    std::string_view kind = std::string_view(line).substr(0, colon);
    while (!kind.empty() && IsSpace(kind.front()))
        kind.remove_prefix(1);
    while (!kind.empty() && IsSpace(kind.back()))
        kind.remove_suffix(1);
    const auto is = [&](std::string_view word) { return platform::EqualsNoCase(kind, word); };
    TCallRecord parsed;
    if (is("in"))
        parsed.type = kCallIncoming;
    else if (is("out"))
        parsed.type = kCallOutgoing;
    else
        return false;
    Quotes quotes{};
    if (!(QuotesFromTheEnd(line, colon, quotes) && ParseWithQuotes(line, quotes, parsed)) &&
        !(QuotesFromTheStart(line, colon, quotes) && ParseWithQuotes(line, quotes, parsed)))
        return false;
    record = parsed;
    return true;
}

std::vector<TCallRecord> ParseCallRecordFile(const std::string &content, bool *complete)
{
    std::vector<TCallRecord> records;
    carddash::contacts::CTextLineReader reader(platform::WithoutByteOrderMark(content));
    std::string line;
    bool whole = true;
    // Whole lines: a long number written by the program reads back too.
    while (reader.ReadLine(line, std::string::npos)) {
        TCallRecord record;
        if (ParseCallRecordLine(line, record))
            records.push_back(record);
        else if (!Trim(line).empty())
            whole = false; // dropped: the file is kept aside
    }
    if (complete) *complete = whole;
    return records;
}

} // namespace carddash::voice
