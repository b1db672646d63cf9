// Fuzzes the "resource.txt" reader: any content loads without harm, and
// every text it keeps is non-empty and without carriage returns.
#include "card/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    carddash::CTextTable table;
    table.LoadFromText(std::string_view(reinterpret_cast<const char *>(data), size));
    for (const auto &[number, text] : table.Texts()) {
        if (text.empty() || text.find('\r') != std::string::npos ||
            text.size() > carddash::CTextTable::kMaxLineLength)
            __builtin_trap();
        (void)table.GetText(number);
    }
    (void)table.GetText(-1);
    return 0;
}
