// The user's language and the locale's default short date and time formats.
// The user's default UI language is 2052 (Simplified Chinese) when LANG
// starts with "zh_CN" and 1033 (English, United States) otherwise; the
// system locale follows the same rule. Their default formats are those
// Windows uses for the two locales without user overrides:
//   2052: date "yyyy-M-d", time "H:mm:ss"
//   1033: date "M/d/yyyy", time "h:mm:ss tt" (AM/PM)
#pragma once

#include <ctime>
#include <string>

namespace platform {

constexpr int kLangChineseSimplified = 2052;
constexpr int kLangEnglishUS = 1033;

// Read from LANG at each call.
int UserDefaultUILanguage();
int SystemDefaultLanguage();

// The default short date and time of the language for a calendar time.
std::string FormatShortDate(const std::tm &time, int language);
std::string FormatTimeOfDay(const std::tm &time, int language);

} // namespace platform
