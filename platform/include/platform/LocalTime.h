// Local calendar times and seconds since 1970: the fast checked conversion
// of the readers of record files (one time per record), the lenient one of
// mktime, and the text the record files write.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (what
// timegm computes, without its search), and the date of such a day.
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day);
void CivilFromDays(int64_t days, int &year, int &month, int &day);

// The moment a local time shows (month 1 to 12, day 1 to 31, hour 0 to 23,
// minute and second 0 to 59; false outside those ranges or when the system
// cannot convert it), with daylight saving as the system decides: a time
// the clock shows twice is the earlier moment, a time the clock skips is
// what mktime makes of it. Unlike mktime it does not re-read the time zone
// on every call, which dominated reading a large file.
bool LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second, int64_t &seconds);

// The moment of a local time as mktime reads it (month 1 to 12, day 1 to
// 31, ...): fields outside their ranges carry over (month 13 is January of
// the next year, day 0 the last day of the month before), daylight saving
// as the system decides; -1 when the system cannot convert it. The card's
// times (network time, message time stamps) and calendar days go this way.
int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// A moment as local time, "%Y-%m-%d %H:%M:%S" with the year in four digits
// at least ("0999-..."; the form of the record files); empty when the
// system cannot convert it.
std::string LocalTimeText(int64_t seconds);

} // namespace platform
