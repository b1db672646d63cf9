// Fuzz target: the "totalcalltime.txt" reader. Any bytes read without harm;
// the totals read are written and read back as the same values.
#include "card/voice/CallRecordList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int32_t incoming = 0, outgoing = 0;
    carddash::voice::ParseCallTimeTotals(std::string_view(reinterpret_cast<const char *>(data), size), incoming,
                                         outgoing);
    const std::string written =
        "allintime:" + std::to_string(incoming) + "\r\r\nallouttime:" + std::to_string(outgoing) + "\r\r\n";
    int32_t in = 0, out = 0;
    if (!carddash::voice::ParseCallTimeTotals(written, in, out) || in != incoming || out != outgoing) __builtin_trap();
    return 0;
}
