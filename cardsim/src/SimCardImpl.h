// The inside of SimCard: the card's state, its three ports, the timers of
// what the card does later by itself (status reports, call set-up, rings)
// and the one I/O thread that serves them all. Everything shared lives
// under one mutex; the thread only leaves it to poll. Descriptors are opened
// and closed under the mutex, and a generation counter tells the thread
// that what it polled is gone.
#pragma once

#include "cardsim/SimCard.h"

#include "AtSession.h"
#include "PtyPort.h"

#include "platform/CThread.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace cardsim {

// Event: unsolicited lines on the modem port, which nobody may be reading
// (the service runs there only on a card without interface 1): dropped,
// like junk, once too much waits unread.
enum class ChunkKind { Echo, Answer, Raw, Junk, Data, Event };

// Bytes to write on a port, not before dueMs; written whole and in order.
struct Chunk {
    uint64_t dueMs;
    std::string bytes;
    ChunkKind kind;
};

struct PortChannel {
    PtyPort pty;
    AtSession session;
    std::deque<Chunk> scheduled; // ordered by due time
    std::string outgoing;        // due bytes the pseudo-terminal has not taken yet
    uint64_t lastAnswerDueMs = 0;
    std::vector<std::string> received;
};

// The data phase of the modem port: the silence and "+" counting of the
// escape, and the card's own sending.
struct DataLink {
    uint64_t callId = 0;       // the call these values belong to
    uint64_t lastReadMs = 0;   // when the last byte arrived (or the call connected)
    int pluses = 0;            // "+" read after a guard time of silence
    uint64_t escapeDueMs = 0;  // "+++" is an escape if nothing follows until then
    uint64_t lastSendMs = 0;   // when the card last queued data
    double sendBudget = 0;     // bytes the rate allows and not sent yet
    uint8_t nextByte = 0;      // the data is a counting pattern
};

// The call's sound on interface 2: the tone's pacing, and what the card
// received.
struct VoiceLink {
    bool running = false;
    uint64_t callId = 0;     // the call these values belong to
    uint64_t lastSendMs = 0; // when the tone was last queued
    double sendBudget = 0;   // samples due and not queued yet
    uint64_t nextSample = 0; // the tone's sample index
    uint64_t sent = 0, dropped = 0;
    std::vector<int16_t> heard;
    uint64_t heardCount = 0;
    bool oddByte = false; // the first byte of a sample whose second has not come
    uint8_t firstByte = 0;
};

// The link names of the ports, in Port order.
constexpr std::array<const char *, kPortCount> kPortNames = {"modem", "if1", "if2"};

// Milliseconds of the process's clock. The card's answer delays, timers,
// guard times and data pacing run on the clock the programs wait on, so
// that a test clock moves the card and the programs alike.
uint64_t CardNowMs();

struct SimCard::Impl {
    class IoThread : public CThread {
    public:
        explicit IoThread(Impl &impl) : m_impl(impl) {}

    protected:
        uint32_t Run() override
        {
            m_impl.Loop();
            return 0;
        }

    private:
        Impl &m_impl;
    };

    explicit Impl(Options o);

    // Fixed after construction.
    const Options options;
    std::array<std::string, kPortCount> paths;

    mutable std::mutex lock; // guards every field below
    mutable std::condition_variable receivedChanged;
    mutable std::condition_variable stateChanged; // data call and face changes
    CardState card;
    Fault fault = Fault::None;
    int slowMs = 0;
    std::array<PortChannel, kPortCount> ports;
    bool started = false;
    bool inserted = false; // plugged in, in either face
    CardKind kind;
    CardFace face;
    CardFace plugFace; // the face shown when plugged in (Options::face; "face cdrom" makes it the CD-ROM)
    bool cdromShown = false; // the table lists a face once the card has shown it
    bool modemShown = false;
    int tableWatch = -1; // inotify on the device table's folder, while started
    DataLink dataLink;
    VoiceLink voiceLink;
    bool stopping = false;
    uint64_t generation = 0; // bumped whenever the ports open or close
    size_t answered = 0;
    std::mt19937 rng;
    uint64_t nextIdleJunkMs = 0;
    int reportedRegistration = -1; // the "+CREG" status last reported (or found at power-up)
    std::string lastError;
    std::vector<std::string> tableIds;            // instance ids last written to the device table
    std::multimap<uint64_t, TimerRequest> timers; // by due time; equal times keep their order

    platform::Event wake{false, false};
    platform::Event quit{true, false};
    IoThread thread;

    PortChannel &At(Port port) { return ports[static_cast<size_t>(port)]; }
    const PortChannel &At(Port port) const { return ports[static_cast<size_t>(port)]; }

    // All of these expect the lock to be held.
    // The ports of the card's kind (and only those) open or close.
    bool OpenPortsLocked();
    void ClosePortsLocked();
    bool PortsUpLocked() const { return inserted && face == CardFace::Modem; }
    bool HasPort(Port port) const;
    // Writes the card's rows for its kind, face and presence.
    bool WriteTableLocked();
    // Plugging in (in the face of the options), pulling out, and the face changes.
    bool PlugInLocked();
    void PullOutLocked();
    bool SwitchToModemLocked();
    bool ShowCdromFaceLocked();
    // The device table changed: a CD-ROM row made not present is the switch.
    void TableChangedLocked();
    void WatchTableLocked();
    void UnwatchTableLocked();
    void ScheduleLocked(PortChannel &port, uint64_t dueMs, std::string bytes, ChunkKind kind);
    void HandleLineLocked(PortChannel &port, const SessionInput &input, uint64_t now);
    // Writes the unsolicited lines on both interface ports and, while no
    // data call runs there, on the modem port (where the service runs on a
    // card without interface 1), not before dueMs, and arms the timers from
    // dueMs on. Dropped while the card is out or powered off.
    void ApplyOutputLocked(CardOutput &output, uint64_t dueMs);
    // Whether the modem port reads AT and takes unsolicited lines now.
    bool ModemInCommandsLocked() const;
    // "+CREG: <status>" on the ports that asked for it, when the status
    // changed since it was last reported.
    void ReportRegistrationLocked(uint64_t now);
    // Busy: the ports are held (as far as no client holds them already);
    // otherwise given back. True when every port is as it should be.
    bool HoldPortsLocked();
    void RunTimersLocked(uint64_t now);
    // Power-up and power-down of the card: sessions back to their defaults,
    // calls dropped, pending timers forgotten, the R-UIM locked again when
    // its PIN is asked for.
    void PowerUpLocked();
    void PowerDownLocked();
    void ReadPortLocked(PortChannel &port, uint64_t now);
    void IdleJunkLocked(uint64_t now);
    void ReleaseDueLocked(uint64_t now);
    // The modem port's data phase (SimCardDialup.cpp).
    void ReadDataLocked(PortChannel &port, std::string_view bytes, uint64_t now);
    void AbortDialLocked(uint64_t now);
    void RunDataLinkLocked(uint64_t now);
    uint64_t NextDataDueLocked(uint64_t now) const;
    bool DropDataCallLocked(uint64_t now);
    void FlushLocked();
    // The call's sound on interface 2 (SimCardCallSound.cpp): whether the
    // port carries it now (then it takes no commands and no unsolicited
    // lines), the tone's pacing, and the samples read there.
    bool If2CarriesSoundLocked() const;
    void RunCallSoundLocked(uint64_t now);
    uint64_t NextCallSoundDueLocked(uint64_t now) const;
    void HearLocked(std::string_view bytes, uint64_t now);
    // The time of the card's next due answer, timer or data step; UINT64_MAX for none.
    uint64_t NextDueLocked(uint64_t now) const;
    bool HoldRetryDueLocked() const;

    // The I/O thread's body.
    void Loop();
};

} // namespace cardsim
