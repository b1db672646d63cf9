/*
 * Picks the user's interface language from environment variables and formats short dates and times
 * of day in that language's style. Only simplified Chinese is told apart; every other language
 * gets the English forms.
 */
#include "platform/Locale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

int UserDefaultUILanguage()
{
    const auto starts = [](const char *value, const char *prefix) {
        return std::strncmp(value, prefix, std::strlen(prefix)) == 0;
    };
    // A value here decides only when it starts with "zh" or "en", and case matters; any other
    // value falls through to the locale variables.
    if (const char *chosen = std::getenv("CARDDASH_LANG"); chosen && *chosen) {
        if (starts(chosen, "zh")) return kLangChineseSimplified;
        if (starts(chosen, "en")) return kLangEnglishUS;
    }
    // The locale's message language, as the C library ranks its variables.
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char *value = std::getenv(name); value && *value)
            return starts(value, "zh") ? kLangChineseSimplified : kLangEnglishUS;
    // Reached only when all three variables are unset or empty; otherwise the first non-empty one
    // decides, so LC_ALL=C with LANG=zh_CN gives English.
    return kLangEnglishUS;
}

int SystemDefaultLanguage()
{
    return UserDefaultUILanguage();
}

std::string FormatShortDate(const std::tm &time, int language)
{
    char text[64];
    if (language == kLangChineseSimplified)
        std::snprintf(text, sizeof text, "%d-%d-%d", time.tm_year + 1900, time.tm_mon + 1, time.tm_mday);
    else
        std::snprintf(text, sizeof text, "%d/%d/%d", time.tm_mon + 1, time.tm_mday, time.tm_year + 1900);
    return text;
}

std::string FormatTimeOfDay(const std::tm &time, int language)
{
    char text[64];
    if (language == kLangChineseSimplified) {
        std::snprintf(text, sizeof text, "%d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    } else {
        // Noon and midnight both map to 12: hour 0 gives "12:MM:SS AM", and hour 13 gives "1:MM:SS
        // PM".
        int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, time.tm_min, time.tm_sec,
                      time.tm_hour < 12 ? "AM" : "PM");
    }
    return text;
}

} // namespace platform
