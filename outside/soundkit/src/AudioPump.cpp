// The audio pump: the card's voice from the port to the playback stream, and
// the microphone to the port in step with it.
#include "AudioPump.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace soundkit {
namespace {

// The port carries 16-bit little-endian samples whatever the host's order.
int16_t Decode(const uint8_t *bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

void Encode(int16_t sample, uint8_t *bytes)
{
    const auto value = static_cast<uint16_t>(sample);
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

bool CAudioPump::Start(int portFd)
{
    if (m_running) return true;
    if (portFd < 0) return false;
    m_fd = portFd;
    m_stop.Reset();
    m_owedChanged.Reset();
    m_owed = 0;
    m_oddBytePending = false;
    for (auto *counter : {&m_fromCard, &m_played, &m_droppedToPc, &m_toCard, &m_silence, &m_droppedToCard})
        *counter = 0;
    if (!m_cardToPc.Start()) return false;
    if (!m_pcToCard.Start()) {
        m_stop.Set();
        m_cardToPc.Wait(platform::kInfinite);
        return false;
    }
    m_running = true;
    return true;
}

void CAudioPump::Stop()
{
    if (!m_running) return;
    m_stop.Set();
    m_cardToPc.Wait(platform::kInfinite);
    m_pcToCard.Wait(platform::kInfinite);
    m_droppedToCard += static_cast<uint64_t>(m_owed.exchange(0));
    m_running = false;
    m_fd = -1;
}

PumpCounts CAudioPump::Counts() const
{
    PumpCounts counts;
    counts.fromCard = m_fromCard;
    counts.played = m_played;
    counts.droppedToPc = m_droppedToPc;
    counts.toCard = m_toCard;
    counts.silence = m_silence;
    counts.droppedToCard = m_droppedToCard;
    return counts;
}

void CAudioPump::CardToPc()
{
    platform::FdWaitable readable(m_fd, POLLIN);
    uint8_t bytes[2 * kStepSamples];
    int16_t samples[kStepSamples];
    size_t carried = 0; // the first byte of a sample whose second has not come
    for (;;) {
        // Blocks on the port's input (or the stop): no time-out is involved.
        if (platform::WaitForObjects({&m_stop, &readable}, platform::kInfinite) != platform::kWaitObject0 + 1) return;
        const ssize_t n = read(m_fd, bytes + carried, sizeof bytes - carried);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // The port is gone (the card was pulled out): nothing more comes.
        if (n <= 0) return;
        const size_t total = carried + static_cast<size_t>(n);
        const int count = static_cast<int>(total / 2);
        for (int i = 0; i < count; ++i)
            samples[i] = Decode(bytes + 2 * i);
        carried = total % 2;
        if (carried) bytes[0] = bytes[total - 1];
        if (count == 0) continue;

        m_fromCard += static_cast<uint64_t>(count);
        const int played = std::max(m_pc.Play(samples, count), 0);
        m_played += static_cast<uint64_t>(played);
        m_droppedToPc += static_cast<uint64_t>(count - played);

        // The card is owed as many samples as it sent; a debt the other
        // thread has not paid for 40 ms is not worth paying any more.
        int owed = m_owed.load();
        while (!m_owed.compare_exchange_weak(owed, std::min(owed + count, kMaxOwedSamples))) {
        }
        m_droppedToCard += static_cast<uint64_t>(std::max(owed + count - kMaxOwedSamples, 0));
        m_owedChanged.Set();
    }
}

ssize_t CAudioPump::WritePort(const uint8_t *bytes, size_t length)
{
    for (;;) {
        const ssize_t n = write(m_fd, bytes, length);
        if (n >= 0) return n;
        if (errno == EINTR) continue;
        return errno == EAGAIN ? 0 : -1;
    }
}

void CAudioPump::PcToCard()
{
    int16_t samples[kStepSamples];
    uint8_t bytes[2 * kStepSamples];
    for (;;) {
        if (platform::WaitForObjects({&m_stop, &m_owedChanged}, platform::kInfinite) != platform::kWaitObject0 + 1)
            return;
        int owed = m_owed.exchange(0);
        while (owed > 0) {
            if (m_stop.IsSet()) {
                m_droppedToCard += static_cast<uint64_t>(owed); // the call is over
                return;
            }
            const int count = std::min(owed, kStepSamples);
            owed -= count;
            const int got = std::clamp(m_pc.Record(samples, count), 0, count);
            std::fill(samples + got, samples + count, int16_t{0});
            m_silence += static_cast<uint64_t>(count - got);
            for (int i = 0; i < count; ++i)
                Encode(samples[i], bytes + 2 * i);

            // A sample half written last time is finished first, so that the
            // card never loses the byte order of the stream.
            if (m_oddBytePending) {
                const ssize_t n = WritePort(&m_oddByte, 1);
                if (n < 0) return;
                if (n == 0) {
                    m_droppedToCard += static_cast<uint64_t>(count);
                    continue;
                }
                m_oddBytePending = false;
            }
            const ssize_t n = WritePort(bytes, 2 * static_cast<size_t>(count));
            if (n < 0) return;
            const int whole = static_cast<int>(n / 2);
            if (n % 2) {
                m_oddBytePending = true;
                m_oddByte = bytes[n];
            }
            m_toCard += static_cast<uint64_t>(whole + (n % 2));
            m_droppedToCard += static_cast<uint64_t>(count - whole - (n % 2));
        }
    }
}

} // namespace soundkit
