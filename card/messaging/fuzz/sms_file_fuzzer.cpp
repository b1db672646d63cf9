// Fuzz target: the PC message file reader. Any bytes must read without a
// crash or an unbounded allocation, and every record read must survive
// being written and read again exactly: its number, its text (every line
// break, blank and "State:"-like line of it), state, priority, validity and
// ID; the written file is whole.
#include "card/SMSFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    carddash::SMSFileContent content = carddash::ParseSMSFile(bytes);
    if (content.records.size() > size) __builtin_trap(); // every record costs at least a line
    carddash::SMSFileContent again = carddash::ParseSMSFile(carddash::FormatSMSFile(content.records));
    if (again.records.size() != content.records.size() || !again.complete) __builtin_trap();
    for (size_t i = 0; i < again.records.size(); ++i) {
        const carddash::TSMSRecord &a = again.records[i], &b = content.records[i];
        if (a.number != b.number || a.text != b.text || a.state != b.state || a.priority != b.priority ||
            a.validity != b.validity || a.id != b.id)
            __builtin_trap();
    }
    return 0;
}
