// Test double of the dial-up statistics behind the traffic meter: counts
// and a failure switch that a test sets, and how often they were read.
#pragma once

#include "card/TrafficMeter.h"

#include <atomic>

namespace card_testing {

class FakeTrafficCounters : public carddash::ITrafficCounters {
public:
    bool ReadCounters(uint64_t &sent, uint64_t &received) override
    {
        ++reads;
        if (failing) return false;
        sent = this->sent;
        received = this->received;
        return true;
    }

    void Set(uint64_t sentBytes, uint64_t receivedBytes)
    {
        sent = sentBytes;
        received = receivedBytes;
    }

    std::atomic<uint64_t> sent{0};
    std::atomic<uint64_t> received{0};
    std::atomic<bool> failing{false};
    std::atomic<int> reads{0};
};

} // namespace card_testing
