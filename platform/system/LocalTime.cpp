#include "platform/LocalTime.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace platform {
namespace {

// The local time's offset from UTC at a moment.
bool GmtOffset(time_t moment, long &offset)
{
    std::tm local{};
    if (!localtime_r(&moment, &local)) return false;
    offset = local.tm_gmtoff;
    return true;
}

// A stretch of days without a change of the offset, found last on this
// thread: the times of a file lie close together, and most of them then
// need no look at the time zone at all. It holds for the time zone it was
// found in (TZ may change, as tests change it).
struct SteadyOffset {
    std::string zone;
    bool zoneSet = false;
    time_t from = 1, to = 0; // the local times, read as UTC, that it covers
    long offset = 0;
};

bool SameZone(const SteadyOffset &steady)
{
    const char *zone = std::getenv("TZ");
    return steady.zoneSet == (zone != nullptr) && (!zone || steady.zone == zone);
}

// The offset for a local time (read as UTC) when no change lies within a
// day of it; false otherwise, or when it cannot be told.
bool SteadyOffsetAt(time_t asUtc, long &offset)
{
    thread_local SteadyOffset steady;
    if (asUtc >= steady.from && asUtc <= steady.to && SameZone(steady)) {
        offset = steady.offset;
        return true;
    }
    // A week around it: the same offset at both ends is taken as no change
    // between (as the full conversion takes it for two days).
    constexpr time_t day = 86400;
    long first = 0, last = 0;
    if (!GmtOffset(asUtc - 2 * day, first) || !GmtOffset(asUtc + 5 * day, last) || first != last) return false;
    const char *zone = std::getenv("TZ");
    steady.zoneSet = zone != nullptr;
    steady.zone = zone ? zone : "";
    steady.from = asUtc - day;
    steady.to = asUtc + 4 * day;
    steady.offset = offset = first;
    return true;
}

} // namespace

int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    year -= month <= 2;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

void CivilFromDays(int64_t days, int &year, int &month, int &day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153; // March is 0
    day = static_cast<int>(dayOfYear - (153 * shiftedMonth + 2) / 5 + 1);
    month = static_cast<int>(shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9);
    year = static_cast<int>(static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2));
}

bool LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second, int64_t &seconds)
{
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59)
        return false;
    const time_t asUtc =
        static_cast<time_t>(DaysFromCivil(year, month, day)) * 86400 + hour * 3600 + minute * 60 + second;
    long steady = 0;
    if (SteadyOffsetAt(asUtc, steady)) {
        seconds = static_cast<int64_t>(asUtc - steady);
        return true;
    }
    // The moments that show this local time: with the offset of a day before
    // or of a day after (a change of daylight saving lies between).
    long before = 0, after = 0, atFirst = 0, atSecond = 0;
    if (GmtOffset(asUtc - 86400, before) && GmtOffset(asUtc + 86400, after)) {
        const time_t withBefore = asUtc - before, withAfter = asUtc - after;
        const bool beforeShows = GmtOffset(withBefore, atFirst) && atFirst == before;
        const bool afterShows = GmtOffset(withAfter, atSecond) && atSecond == after;
        if (beforeShows || afterShows) {
            seconds = beforeShows && afterShows ? (withBefore < withAfter ? withBefore : withAfter)
                                                : (beforeShows ? withBefore : withAfter);
            return true;
        }
    }
    const int64_t converted = MakeLocalTime(year, month, day, hour, minute, second);
    if (converted == -1) return false;
    seconds = converted;
    return true;
}

int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second)
{
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1; // the system decides daylight saving
    return static_cast<int64_t>(std::mktime(&fields));
}

std::string LocalTimeText(int64_t seconds)
{
    const time_t moment = static_cast<time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&moment, &local)) return std::string();
    // Four year digits at least, so that early years read back as written.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

} // namespace platform
