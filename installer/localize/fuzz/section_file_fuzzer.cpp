// Fuzzes the installer's text and settings file reader: any content (UTF-16
// or ANSI, truncated, binary, odd-length) loads without harm, every kept
// name is lower case and non-empty, every kept value non-empty, and the text
// object built from it answers every look-up.
#include "localize/Localizer.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    localize::CSectionFile file = localize::CSectionFile::FromBytes(bytes, 936);
    for (const auto &[section, keys] : file.AllSections()) {
        if (section.empty() || section != localize::ToLower(section)) __builtin_trap();
        for (const auto &[key, value] : keys)
            if (key.empty() || value.empty() || key != localize::ToLower(key)) __builtin_trap();
    }
    localize::CLocalizer texts;
    texts.LoadFrom(file);
    (void)texts.GetText(u"MsgBoxTitle", u"Setup");
    (void)texts.GetText(u"key", u"");
    (void)texts.GetTimeFormat(u"Log");
    (void)texts.GetFont(u"Normal");
    (void)texts.GetLanguageId();
    return 0;
}
