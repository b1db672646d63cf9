#include "platform/Locale.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

int UserDefaultUILanguage()
{
    const char *lang = std::getenv("LANG");
    return lang && std::strncmp(lang, "zh_CN", 5) == 0 ? kLangChineseSimplified : kLangEnglishUS;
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
        int hour12 = time.tm_hour % 12 == 0 ? 12 : time.tm_hour % 12;
        std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, time.tm_min, time.tm_sec,
                      time.tm_hour < 12 ? "AM" : "PM");
    }
    return text;
}

} // namespace platform
