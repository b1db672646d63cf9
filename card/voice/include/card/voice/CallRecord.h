// TCallRecord: one voice call, as the call manager keeps it and the
// call-record lists store it.
#pragma once

#include "card/voice/VoiceNames.h"

#include <cstdint>
#include <string>

namespace carddash::voice {

struct TCallRecord {
    int32_t type = kCallIncoming; // kCallIncoming or kCallOutgoing
    std::string number;
    std::string name;      // the name given when dialling (not stored in the file)
    int64_t startTime = 0; // seconds since 1970 (network clock)
    uint32_t duration = 0; // whole seconds after the end
    // A second call (a waiting call taken, a third party called): talked on
    // within the first call's time, which the call time totals count
    // already (not stored in the file).
    bool duringAnotherCall = false;

    // An unanswered incoming call.
    bool IsMissed() const { return type == kCallIncoming && duration == 0; }
    bool operator==(const TCallRecord &) const = default;
};

} // namespace carddash::voice
