// Dates and times as the dashboard and QuickDial show and read them: one
// form in both languages, the one the message lists show
// ("2008-05-06 09:05:03": year first, a 24-hour clock), so that every window
// agrees with every other.
#pragma once

#include <cstdint>
#include <string>

namespace carddash {

// Styles of FormatDateTime.
constexpr int kDateTimeNoSeconds = 0; // date, blank, time without its seconds
constexpr int kDateTimeFull = 1;      // date, blank, time
constexpr int kDateOnly = 2;
constexpr int kTimeOnly = 4;
constexpr int kMonthYear = 5; // "2008-05"

// The same date form for Qt's date pickers (QDateEdit::setDisplayFormat).
constexpr const char *kDatePickerFormat = "yyyy-MM-dd";

// time: seconds since 1970, shown in local time. An unconvertible time or
// an unknown style gives an empty text.
std::string FormatDateTime(int64_t time, int style);
// "y-m-d h:m:s" or "m/d/y h:m:s" (missing fields 0, two-digit years in
// 1970..2069, fields clamped to their ranges) as local time.
int64_t ParseDateTime(const std::string &text);

} // namespace carddash
