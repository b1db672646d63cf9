// Fuzz target: the "ConnectRecord.txt" reader. Any bytes read without harm;
// the records read are written and read back whole, with the same
// durations and byte counts (the times as the shared date reader takes
// them).
#include "card/ConnectionRecords.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::vector<carddash::TConnectionRecord> records =
        carddash::ParseConnectionRecords(std::string_view(reinterpret_cast<const char *>(data), size));
    if (records.size() > size / 8 + 1) __builtin_trap(); // a record takes four lines, one labelled "Time:"
    bool complete = false;
    const std::vector<carddash::TConnectionRecord> again =
        carddash::ParseConnectionRecords(carddash::FormatConnectionRecords(records), &complete);
    if (!complete || again.size() != records.size()) __builtin_trap();
    for (size_t i = 0; i < records.size(); ++i)
        if (again[i].duration != records[i].duration || again[i].sent != records[i].sent ||
            again[i].received != records[i].received)
            __builtin_trap();
    return 0;
}
