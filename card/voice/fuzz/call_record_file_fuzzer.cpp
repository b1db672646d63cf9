// Fuzz target: the "callrecord.txt" reader. Any bytes read without harm, in
// time linear in their size; every call read is written and read back to
// the same line (numbers without their line breaks, which a line cannot
// hold).
#include "card/voice/CallRecordList.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace carddash::voice;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string content(reinterpret_cast<const char *>(data), size);
    bool complete = false;
    const std::vector<TCallRecord> records = ParseCallRecordFile(content, &complete);
    if (records.size() > size / 20 + 1) __builtin_trap(); // a call takes a line of at least 20 bytes
    for (const TCallRecord &record : records) {
        const std::string line = FormatCallRecordLine(record);
        bool whole = false;
        const std::vector<TCallRecord> again = ParseCallRecordFile(line, &whole);
        if (again.size() != 1 || !whole) __builtin_trap();
        if (FormatCallRecordLine(again[0]) != line || again[0].type != record.type ||
            again[0].duration != record.duration)
            __builtin_trap();
    }
    return 0;
}
