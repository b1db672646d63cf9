// Local calendar times to seconds since 1970 for the readers of record
// files, which convert one time per record.
#pragma once

#include <cstdint>

namespace platform {

// The moment a local time shows (month 1 to 12, day 1 to 31, hour 0 to 23,
// minute and second 0 to 59; false outside those ranges or when the system
// cannot convert it), with daylight saving as the system decides: a time
// the clock shows twice is the earlier moment, a time the clock skips is
// what mktime makes of it. Unlike mktime it does not re-read the time zone
// on every call, which dominated reading a large file.
bool LocalTimeToSeconds(int year, int month, int day, int hour, int minute, int second, int64_t &seconds);

} // namespace platform
