// Fuzz target: the template file reader, and writing what it read: any
// bytes read without a crash, and the templates read back as written.
#include "card/SMSTemplates.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> templates = carddash::ParseTemplates(bytes);
    size_t total = 0;
    for (const std::string &t : templates)
        total += t.size();
    if (total > size) std::abort();
    // A text holding a tag of its own cannot come back whole; the others must.
    bool plain = true;
    for (const std::string &t : templates)
        if (t.find(carddash::kTemplateStartTag) != std::string::npos ||
            t.find(carddash::kTemplateEndTag) != std::string::npos || t.find('\r') != std::string::npos)
            plain = false;
    if (plain && carddash::ParseTemplates(carddash::FormatTemplates(templates)) != templates) std::abort();
    return 0;
}
