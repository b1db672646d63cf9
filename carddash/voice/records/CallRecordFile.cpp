// "callrecord.txt": one call per line,
//   in :"<number>","<yyyy-mm-dd hh:mm:ss>",<seconds>
//   out:"<number>","<yyyy-mm-dd hh:mm:ss>",<seconds>
// each ended by CR CR LF (a CR LF written through a text-mode stream).
// Names are not stored. The reader is tolerant (letter case, blanks, short
// years); a line that is not exactly in the program's own form is also
// dropped when its duration is above 3000 seconds, while the program's own
// long calls are kept.
#include "carddash/voice/CallRecordList.h"

#include "carddash/contacts/TextLines.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <regex>

namespace carddash::voice {
namespace {

using carddash::contacts::Trim;

std::string LocalTimeText(int64_t time)
{
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "1970-01-01 00:00:00";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Exactly what FormatCallRecordLine writes (without the line end).
bool IsOwnForm(const std::string &line)
{
    static const std::regex own(R"re((in :|out:)"[^"]*","\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}",\d{1,10})re");
    return std::regex_match(line, own);
}

} // namespace

std::string FormatCallRecordLine(const TCallRecord &record)
{
    return std::string(record.type == kCallIncoming ? "in :" : "out:") + "\"" + record.number + "\",\"" +
           LocalTimeText(record.startTime) + "\"," + std::to_string(record.duration) + "\r\r\n";
}

bool ParseCallRecordLine(const std::string &line, TCallRecord &record)
{
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    const std::string kind = Lower(Trim(std::string_view(line).substr(0, colon)));
    TCallRecord parsed;
    if (kind == "in")
        parsed.type = kCallIncoming;
    else if (kind == "out")
        parsed.type = kCallOutgoing;
    else
        return false;

    size_t open = line.find('"', colon + 1);
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return false;
    parsed.number = Trim(std::string_view(line).substr(open + 1, close - open - 1));

    open = line.find('"', close + 1);
    close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return false;
    const std::string timeText = line.substr(open + 1, close - open - 1);
    int year, month, day, hour, minute, second;
    if (std::sscanf(timeText.c_str(), "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second) != 6)
        return false;
    if (year > 2999 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 59)
        return false;
    if (year < 70)
        year += 2000;
    else if (year < 100)
        year += 1900;
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1; // daylight saving as the system decides
    const std::time_t t = std::mktime(&local);
    if (t == static_cast<std::time_t>(-1)) return false;
    parsed.startTime = static_cast<int64_t>(t);

    size_t pos = close + 1;
    while (pos < line.size() && !std::isdigit(static_cast<unsigned char>(line[pos])))
        ++pos;
    uint64_t duration = 0;
    for (; pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos])); ++pos) {
        duration = duration * 10 + static_cast<uint64_t>(line[pos] - '0');
        if (duration > UINT32_MAX) return false;
    }
    if (duration > kMaxForeignDuration && !IsOwnForm(line)) return false;
    parsed.duration = static_cast<uint32_t>(duration);
    record = parsed;
    return true;
}

std::vector<TCallRecord> ParseCallRecordFile(const std::string &content)
{
    std::vector<TCallRecord> records;
    carddash::contacts::CTextLineReader reader(content);
    std::string line;
    while (reader.ReadLine(line, kMaxRecordLine)) {
        TCallRecord record;
        if (ParseCallRecordLine(line, record)) records.push_back(record);
    }
    return records;
}

} // namespace carddash::voice
