// Fuzz target: the PC message file reader. Any bytes must read without a
// crash or an unbounded allocation; records whose fields the format can
// hold must survive being written and read again.
#include "carddash/SMSFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

// Fields that a write and a read give back unchanged: a number on one short
// line, a text whose lines are short and none looks like a state line, and
// no leading white space (it is trimmed when reading).
bool Writable(const carddash::TSMSRecord &r)
{
    if (r.number.find_first_of("\r\n") != std::string::npos || r.number.size() > 900) return false;
    if (!r.number.empty() && (r.number[0] == ' ' || (r.number[0] >= '\t' && r.number[0] <= '\r'))) return false;
    if (!r.text.empty() && (r.text[0] == ' ' || (r.text[0] >= '\t' && r.text[0] <= '\r'))) return false;
    size_t start = 0;
    for (;;) {
        size_t end = r.text.find("\r\n", start);
        std::string_view line(r.text.data() + start, (end == std::string::npos ? r.text.size() : end) - start);
        if (line.size() > 900 || line.rfind("State:", 0) == 0 || line.find('\n') != std::string_view::npos ||
            (!line.empty() && line.back() == '\r'))
            return false;
        if (end == std::string::npos) return true;
        start = end + 2;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    carddash::SMSFileContent content = carddash::ParseSMSFile(bytes);
    if (content.records.size() > size) std::abort(); // every record costs at least a line
    for (const carddash::TSMSRecord &r : content.records)
        if (!Writable(r)) return 0;
    carddash::SMSFileContent again = carddash::ParseSMSFile(carddash::FormatSMSFile(content.records));
    if (again.records.size() != content.records.size() || !again.complete) std::abort();
    for (size_t i = 0; i < again.records.size(); ++i) {
        const carddash::TSMSRecord &a = again.records[i], &b = content.records[i];
        if (a.number != b.number || a.text != b.text || a.state != b.state || a.priority != b.priority ||
            a.validity != b.validity || a.id != b.id)
            std::abort();
    }
    return 0;
}
