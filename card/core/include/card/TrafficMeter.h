// The traffic meter of a dial-up connection: start time, duration, bytes
// sent and received and the current rates, read from the dial-up layer's
// statistics of the current connection; and the connection text the main
// window shows from it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace carddash {

// Where the counters come from: the statistics of the current dial-up
// connection (the dial-up layer implements it).
class ITrafficCounters {
public:
    virtual ~ITrafficCounters() = default;
    // Bytes sent and received since the connection came up; false when the
    // statistics cannot be read (the outputs are then left alone).
    virtual bool ReadCounters(uint64_t &sent, uint64_t &received) = 0;
};

// What the meter shows. Counts and rates are 64-bit, so that a connection
// carrying more than 4 GB does not wrap.
struct TTrafficBlock {
    int64_t startTime = 0;    // network-clock seconds since 1970 when the connection came up
    uint32_t elapsed = 0;     // seconds from the start to the last update
    uint64_t received = 0;    // largest received count seen
    uint64_t sent = 0;        // largest sent count seen
    uint64_t receiveRate = 0; // bytes per second at the last update
    uint64_t sendRate = 0;
    uint32_t startTick = 0;   // tick count at the start
};

class CTrafficMeter {
public:
    explicit CTrafficMeter(ITrafficCounters &counters) : m_counters(counters) {}

    // The connection came up at this time: counts and rates start at 0.
    void Start(int64_t startTime);
    // Reads the counters and brings the block up to date; when they cannot
    // be read the block stays as it was. Returns the block.
    TTrafficBlock Update();
    TTrafficBlock Block() const;

private:
    ITrafficCounters &m_counters;
    // Started by the dial-up callback thread, updated by the window thread
    // and by the dial-up thread when it stores the record.
    mutable std::mutex m_lock;
    TTrafficBlock m_block; // guarded by m_lock
};

// The connection text of the main window: texts 213, 214 with the start
// time, 215 with the duration (hours of the day, minutes, seconds), then
// sent and received as "KB / KBPS" with three decimals. Lines end in CR LF.
std::string BuildConnectionText(const TTrafficBlock &block);

} // namespace carddash
