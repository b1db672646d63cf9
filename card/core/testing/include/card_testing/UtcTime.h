// A UTC time stamp from its parts, for tests that need fixed instants.
#pragma once

#include <cstdint>
#include <ctime>

namespace card_testing {

inline int64_t Utc(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<int64_t>(timegm(&t));
}

} // namespace card_testing
