// Fuzz target: the settings file "Config.ini" as the connection settings
// read it. Any bytes read without harm; every text taken fits the reader's
// buffer of 1024 bytes and holds no line break.
#include "card/ConnectionSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static carddash::CConnectionSettings defaults;
    carddash::CConnectionSettings settings = defaults;
    settings.ReadSettingsFile(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const std::string *text : {&settings.phoneNumber, &settings.userName, &settings.password, &settings.primaryDns,
                                    &settings.secondaryDns, &settings.staticIp})
        if (text->size() > 1023 || text->find_first_of("\r\n") != std::string::npos) __builtin_trap();
    return 0;
}
