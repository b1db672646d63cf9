// The two threads that carry a call's audio between the card's interface-2
// port and the PC's sound streams while the channel runs: card to PC reads
// the port and plays what arrives; PC to card answers every sample the card
// sent with one captured sample. The card's clock paces both directions, and
// nothing waits in a queue: what a side cannot take at once is dropped.
#pragma once

#include "SoundKit.h"

#include "platform/CThread.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace soundkit {

// Samples each way since the start, for tests and measurements.
struct PumpCounts {
    uint64_t fromCard = 0;      // read from the port
    uint64_t played = 0;        // taken by the playback stream
    uint64_t droppedToPc = 0;   // read from the port, no room to play them
    uint64_t toCard = 0;        // written to the port
    uint64_t silence = 0;       // of those, silence for missing microphone samples
    uint64_t droppedToCard = 0; // owed to the card, the port could not take them
};

class CAudioPump {
public:
    // Samples one step moves at most: 20 ms of the card's voice.
    static constexpr int kStepSamples = kSoundKitSampleRate / 50;
    // Samples owed to the card that are kept when the PC-to-card thread
    // falls behind; beyond them the oldest debt is forgotten (40 ms).
    static constexpr int kMaxOwedSamples = 2 * kStepSamples;

    // The PC side: the channel's Play and Record (volume and mute applied).
    explicit CAudioPump(ISoundChannel &pc) : m_pc(pc) {}
    ~CAudioPump() { Stop(); }
    CAudioPump(const CAudioPump &) = delete;
    CAudioPump &operator=(const CAudioPump &) = delete;

    // Starts both threads on the open port descriptor (non-blocking); false
    // when they cannot start. Already running: true.
    bool Start(int portFd);
    // Ends both threads and waits for them.
    void Stop();
    bool Running() const { return m_running; }
    PumpCounts Counts() const;

private:
    class PumpThread : public CThread {
    public:
        explicit PumpThread(std::function<void()> body) : m_body(std::move(body)) {}

    protected:
        uint32_t Run() override
        {
            m_body();
            return 0;
        }

    private:
        std::function<void()> m_body;
    };

    void CardToPc();
    void PcToCard();
    // Writes bytes to the port without blocking: the count written, 0 when
    // it has no room, or -1 when the port failed.
    ssize_t WritePort(const uint8_t *bytes, size_t length);

    ISoundChannel &m_pc;
    int m_fd = -1;
    bool m_running = false; // the owner's thread only
    platform::Event m_stop{true, false};
    platform::Event m_owedChanged{false, false};
    std::atomic<int> m_owed{0};    // samples the card sent and has not been answered
    bool m_oddBytePending = false; // PC to card: the second byte of a half-written sample
    uint8_t m_oddByte = 0;
    std::atomic<uint64_t> m_fromCard{0}, m_played{0}, m_droppedToPc{0};
    std::atomic<uint64_t> m_toCard{0}, m_silence{0}, m_droppedToCard{0};
    PumpThread m_cardToPc{[this] { CardToPc(); }};
    PumpThread m_pcToCard{[this] { PcToCard(); }};
};

} // namespace soundkit
