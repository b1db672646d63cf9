#include "carddash/DateTimeText.h"

#include "platform/LocalTime.h"
#include "platform/Locale.h"

#include <algorithm>
#include <climits>
#include <ctime>

namespace carddash {
namespace {

// The time without its seconds: up to the last ':' and whatever came after
// the two second digits (such as " PM").
std::string WithoutSeconds(const std::string &time)
{
    size_t colon = time.rfind(':');
    if (colon == std::string::npos) return time;
    if (time.size() == 8) return time.substr(0, colon);
    std::string result = time.substr(0, colon);
    if (colon + 3 < time.size()) result += time.substr(colon + 3);
    return result;
}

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

std::string FormatDateTime(int64_t time, int style)
{
    time_t seconds = static_cast<time_t>(time);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return std::string();
    std::string date = platform::FormatShortDate(local, platform::SystemDefaultLanguage()).substr(0, 99);
    std::string clock = platform::FormatTimeOfDay(local, platform::UserDefaultUILanguage()).substr(0, 99);
    switch (style) {
    case kDateTimeNoSeconds: return date + " " + WithoutSeconds(clock);
    case kDateTimeFull: return date + " " + clock;
    case kDateOnly: return date;
    case kTimeOnly: return clock;
    case kMonthYear: {
        size_t dash = date.rfind('-');
        if (dash != std::string::npos) return date.substr(0, dash);
        size_t first = date.find('/');
        size_t last = date.rfind('/');
        if (first == std::string::npos) return date;
        return date.substr(0, first + 1) + date.substr(last + 1);
    }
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
