// Fuzzes the profile-file reader and writer with arbitrary file content.
#include "platform/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view text(reinterpret_cast<const char *>(data), size);
    platform::ProfileData profile = platform::ProfileData::Parse(text);
    // Reading unchanged lines back must give the same bytes.
    if (profile.Serialize() != text && !text.empty() && text.back() == '\n') {
        // A file ending in a line feed round-trips exactly.
        __builtin_trap();
    }
    for (const std::string &section : profile.SectionNames()) {
        for (const std::string &key : profile.KeyNames(section)) (void)profile.Find(section, key);
    }
    (void)profile.Find("Setting", "phone");
    profile.Set("Setting", "phone", "#777");
    profile.Set("New", "key", "value");
    profile.RemoveKey("Setting", "UserId");
    profile.RemoveSection("network");
    platform::ProfileData again = platform::ProfileData::Parse(profile.Serialize());
    if (again.Find("Setting", "phone") != std::optional<std::string>("#777")) __builtin_trap();
    return 0;
}
