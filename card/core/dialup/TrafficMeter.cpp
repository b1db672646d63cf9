#include "card/TrafficMeter.h"

#include "card/CoreNames.h"
#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "platform/Clock.h"

#include <cstdio>

namespace carddash {
namespace {

// "%s:\r\n%.3f KB / %.3f KBPS\r\n": the count and the rate in kilobytes,
// single precision as the dashboard has always shown them.
std::string KilobyteLine(int text, uint64_t bytes, uint64_t rate)
{
    const float perKilobyte = 1.0f / 1024.0f;
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%.3f KB / %.3f KBPS\r\n", static_cast<float>(bytes) * perKilobyte,
                  static_cast<float>(rate) * perKilobyte);
    return GetText(text) + ":\r\n" + buffer;
}

} // namespace

void CTrafficMeter::Start(int64_t startTime)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_block = TTrafficBlock{};
    m_block.startTime = startTime;
    m_block.startTick = platform::GetTickCount();
}

TTrafficBlock CTrafficMeter::Update()
{
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t sent = 0;
    uint64_t received = 0;
    if (!m_counters.ReadCounters(sent, received)) return m_block;
    // Unsigned difference: right across the wrap of the tick count.
    const uint32_t seconds = (platform::GetTickCount() - m_block.startTick) / 1000u;
    if (seconds > m_block.elapsed) {
        const uint32_t span = seconds - m_block.elapsed;
        // Counters that went backwards (statistics restarted) give rate 0
        // rather than a wrapped difference.
        m_block.receiveRate = received > m_block.received ? (received - m_block.received) / span : 0;
        m_block.sendRate = sent > m_block.sent ? (sent - m_block.sent) / span : 0;
        if (received > m_block.received) m_block.received = received;
        if (sent > m_block.sent) m_block.sent = sent;
    }
    m_block.elapsed = seconds;
    return m_block;
}

TTrafficBlock CTrafficMeter::Block() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_block;
}

std::string BuildConnectionText(const TTrafficBlock &block)
{
    char span[32];
    const uint32_t ofDay = block.elapsed % 86400u; // whole days are not shown
    std::snprintf(span, sizeof span, "%02u:%02u:%02u", ofDay / 3600u, ofDay / 60u % 60u, ofDay % 60u);
    return GetText(kTextConnected) + "\r\n" + GetText(kTextStartTime) + ":" +
           FormatDateTime(block.startTime, kTimeOnly) + "\r\n" + GetText(kTextConnectionTime) + ":" + span + "\r\n" +
           KilobyteLine(kTextSent, block.sent, block.sendRate) +
           KilobyteLine(kTextReceived, block.received, block.receiveRate);
}

} // namespace carddash
