// The user's language and the locale's default short date and time formats.
// The user's default UI language is one setting for everything the programs
// show (texts, message-box buttons, tray tips and balloons, pictures with
// words, dates and times): CARDDASH_LANG ("zh..." or "en...") when set,
// otherwise the locale's message language (LC_ALL, LC_MESSAGES, LANG, the
// first one set): 2052 (Simplified Chinese) when it starts with "zh", 1033
// (English, United States) for any other. The system locale follows the same
// rule. Their default formats are those Windows uses for the two locales
// without user overrides:
//   2052: date "yyyy-M-d", time "H:mm:ss"
//   1033: date "M/d/yyyy", time "h:mm:ss tt" (AM/PM)
#pragma once

#include <ctime>
#include <string>

namespace platform {

constexpr int kLangChineseSimplified = 2052;
constexpr int kLangEnglishUS = 1033;

// Read from the environment at each call.
int UserDefaultUILanguage();
int SystemDefaultLanguage();

// The default short date and time of the language for a calendar time.
std::string FormatShortDate(const std::tm &time, int language);
std::string FormatTimeOfDay(const std::tm &time, int language);

} // namespace platform
