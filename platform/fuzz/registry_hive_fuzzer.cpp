// Fuzzes the registry hive reader: any file content parses without harm,
// and what it yields survives writing and reading again unchanged.
#include "platform/RegistryHive.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    platform::RegistryHiveData hive = platform::RegistryHiveData::Parse(text, false);
    std::string once = hive.Serialize(false);
    std::string twice = platform::RegistryHiveData::Parse(once, false).Serialize(false);
    if (once != twice) __builtin_trap();
    (void)hive.SubKeyNames("");
    return 0;
}
