#include "carddash/DateTimeText.h"

#include "platform/LocalTime.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>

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

// The message lists show their times as "2008-05-06 09:05:03" in both
// languages; every other date and time the programs show takes the same
// form, so that the clock, the lists and the records agree: the year first,
// two-digit months, days, hours, minutes and seconds, a 24-hour clock.
std::string DateText(const std::tm &local)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

std::string TimeText(const std::tm &local)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace

std::string FormatDateTime(int64_t time, int style)
{
    time_t seconds = static_cast<time_t>(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::string();
    const std::string date = DateText(local);
    const std::string clock = TimeText(local);
    switch (style) {
    case kDateTimeNoSeconds: return date + " " + clock.substr(0, clock.rfind(':'));
    case kDateTimeFull: return date + " " + clock;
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
