#include "card/DateTimeText.h"

#include "platform/LocalTime.h"

#include <algorithm>
#include <climits>

namespace carddash {
namespace {

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Reads "%d<sep>%d<sep>%d %d:%d:%d" as sscanf would, stopping at the first
// mismatch; the fields not read stay 0.
void ScanFields(const std::string &text, char separator, long long fields[6])
{
    const char separators[6] = {separator, separator, ' ', ':', ':', '\0'};
    size_t pos = 0;
    for (int field = 0; field < 6; ++field) {
        while (pos < text.size() && IsSpace(text[pos])) ++pos;
        bool negative = false;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return;
        long long value = 0;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
            value = std::min(value * 10 + (text[pos] - '0'), static_cast<long long>(INT_MAX));
        fields[field] = negative ? -value : value;
        char expected = separators[field];
        if (expected == '\0') return;
        if (expected == ' ') {
            while (pos < text.size() && IsSpace(text[pos])) ++pos; // a blank matches any run, or none
            continue;
        }
        if (pos >= text.size() || text[pos] != expected) return;
        ++pos;
    }
}

long long Clamp(long long value, long long low, long long high)
{
    return std::max(low, std::min(high, value));
}

} // namespace

// The message lists show their times as "2008-05-06 09:05:03" in both
// languages (the form the record files write); every other date and time
// the programs show is a part of it, so that the clock, the lists and the
// records agree.
std::string FormatDateTime(int64_t time, int style)
{
    const std::string full = platform::LocalTimeText(time);
    const size_t blank = full.find(' ');
    if (blank == std::string::npos) return std::string();
    const std::string date = full.substr(0, blank);
    const std::string clock = full.substr(blank + 1);
    switch (style) {
    case kDateTimeNoSeconds: return date + " " + clock.substr(0, clock.rfind(':'));
    case kDateTimeFull: return full;
    case kDateOnly: return date;
    case kTimeOnly: return clock;
    case kMonthYear: return date.substr(0, date.rfind('-'));
    default: return std::string();
    }
}

int64_t ParseDateTime(const std::string &text)
{
    long long fields[6] = {};
    long long year, month, day;
    if (text.find('-') != std::string::npos) {
        ScanFields(text, '-', fields);
        year = fields[0];
        month = fields[1];
        day = fields[2];
    } else {
        ScanFields(text, '/', fields);
        month = fields[0];
        day = fields[1];
        year = fields[2];
    }
    if (year < 70)
        year += 2000;
    else if (year < 100)
        year += 1900;
    return platform::MakeLocalTime(static_cast<int>(Clamp(year, INT_MIN / 2, INT_MAX / 2)),
                                   static_cast<int>(Clamp(month, 1, 12)), static_cast<int>(Clamp(day, 1, 31)),
                                   static_cast<int>(Clamp(fields[3], 0, 23)), static_cast<int>(Clamp(fields[4], 0, 59)),
                                   static_cast<int>(Clamp(fields[5], 0, 59)));
}

} // namespace carddash
