/*
 * Turns the answers of the device queries into fields of their commands, each read from field 1 of
 * the split answer line, and maps a firmware version text to a model family by looking for marker
 * texts in it.
 */
#include "DeviceCommands.h"

#include <cstdio>

namespace modemkit {

CATCmdQuerySignal::CATCmdQuerySignal()
{
    SetCommand("AT+CSQ?\r");
    m_signalPoll = true;
}

void CATCmdQuerySignal::TakeAnswer(const CATTokenizer &fields) { signal = DecimalValue(fields.Field(1)); }

void CATCmdQueryBaud::TakeAnswer(const CATTokenizer &fields) { baud = DecimalValue(fields.Field(1)); }

// Field 1 holds "yy/MM/dd,hh:mm:ss". A two-digit year of at most 70 gets 2000 added, and one from
// 71 to 99 gets 1900, so 70 becomes 2070 and 71 becomes 1971. A year of 100 or more stays as read.
// Any field that sscanf could not fill keeps its 0.
void CATCmdQueryClock::TakeAnswer(const CATTokenizer &fields)
{
    int v[6] = {0, 0, 0, 0, 0, 0};
    int matched = std::sscanf(fields.Field(1).c_str(), "%d/%d/%d,%d:%d:%d", &v[0], &v[1], &v[2], &v[3], &v[4],
                              &v[5]);
    // Two-digit years: up to 70 is this century, 71 to 99 the last one. A
    // line without a date stores zeros.
    if (matched <= 0)
        ;
    else if (v[0] <= 70)
        v[0] += 2000;
    else if (v[0] <= 99)
        v[0] += 1900;
    year = v[0];
    month = v[1];
    day = v[2];
    hour = v[3];
    minute = v[4];
    second = v[5];
}

void CATCmdQueryVersion::TakeAnswer(const CATTokenizer &fields) { version = fields.Field(1); }

void CATCmdQueryRUIMSupport::TakeAnswer(const CATTokenizer &fields) { range = fields.Field(1); }

void CATQueryPin::TakeAnswer(const CATTokenizer &fields) { status = fields.Field(1); }

int ModelFamilyOf(const std::string &version)
{
    // A marker may stand anywhere in the text, so "KV210+" counts as "KV210". Family 1 is tried
    // before family 2.
    auto has = [&](const char *marker) { return version.find(marker) != std::string::npos; };
    if (has("KV210") || has("KT601A") || has("KT650")) return 1;
    if (has("KT640") || has("KT440") || has("KT140")) return 2;
    return 0;
}

} // namespace modemkit
