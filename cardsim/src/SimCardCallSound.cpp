// The call's sound on interface 2: while a connected call's audio goes to
// the PC, the card sends its test tone there at 8000 samples a second (16-bit
// little-endian, one channel) and records the samples it reads there. Like a
// codec whose buffers are full, it drops tone samples the computer has not
// read in time rather than queueing them. Also SimCard's typed calls for it
// and for call scenarios.
#include "SimCardImpl.h"

#include "CardEvents.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace cardsim {
namespace {

constexpr int kSampleRate = 8000;
constexpr uint64_t kSendStepMs = 20;
// Tone bytes waiting for the computer beyond which new samples are dropped (40 ms).
constexpr size_t kMaxBacklogBytes = 2 * kSampleRate / 25;
// The record keeps a call's first two minutes.
constexpr size_t kMaxHeardSamples = 120 * kSampleRate;

} // namespace

int16_t SimCard::ToneSample(const CallSound &sound, uint64_t index)
{
    if (sound.toneHz <= 0) return 0;
    const double phase =
        2.0 * M_PI * static_cast<double>(sound.toneHz) * static_cast<double>(index % kSampleRate) / kSampleRate;
    return static_cast<int16_t>(std::lround(sound.toneLevel * std::sin(phase)));
}

bool SimCard::Impl::If2CarriesSoundLocked() const
{
    const VoiceState &voice = card.voice;
    return voice.sound.on && card.audioPath == 2 && HasPort(Port::Interface2) && At(Port::Interface2).pty.IsOpen() &&
           PortsUpLocked() && card.poweredOn && (voice.state == CallState::Active || voice.state == CallState::Waiting);
}

void SimCard::Impl::RunCallSoundLocked(uint64_t now)
{
    VoiceLink &link = voiceLink;
    if (!If2CarriesSoundLocked()) {
        link.running = false;
        return;
    }
    if (!link.running || link.callId != card.voice.callId) {
        // A new call's sound: counted and recorded afresh. A call that
        // only changes its far end (a waiting caller taken) keeps its id.
        const bool sameCall = link.callId == card.voice.callId;
        if (!sameCall) {
            link = VoiceLink();
            link.callId = card.voice.callId;
        }
        link.running = true;
        link.lastSendMs = now;
        link.sendBudget = 0;
        if (!sameCall) return;
    }

    link.sendBudget += static_cast<double>(kSampleRate) * static_cast<double>(now - link.lastSendMs) / 1000.0;
    link.lastSendMs = now;
    const auto due = static_cast<uint64_t>(link.sendBudget);
    if (due == 0) return;
    link.sendBudget -= static_cast<double>(due);

    PortChannel &port = At(Port::Interface2);
    size_t backlog = port.outgoing.size();
    for (const Chunk &chunk : port.scheduled)
        backlog += chunk.bytes.size();
    const uint64_t room = backlog < kMaxBacklogBytes ? (kMaxBacklogBytes - backlog) / 2 : 0;
    const uint64_t count = std::min(due, room);
    // The oldest samples are the ones the computer missed.
    link.dropped += due - count;
    link.nextSample += due - count;
    std::string bytes;
    bytes.reserve(2 * count);
    for (uint64_t i = 0; i < count; ++i) {
        const auto value = static_cast<uint16_t>(ToneSample(card.voice.sound, link.nextSample++));
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    }
    link.sent += count;
    ScheduleLocked(port, now, std::move(bytes), ChunkKind::Data);
}

uint64_t SimCard::Impl::NextCallSoundDueLocked(uint64_t now) const
{
    return If2CarriesSoundLocked() ? now + kSendStepMs : UINT64_MAX;
}

void SimCard::Impl::HearLocked(std::string_view bytes, uint64_t now)
{
    RunCallSoundLocked(now); // a call that just connected starts its record first
    VoiceLink &link = voiceLink;
    for (char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (!link.oddByte) {
            link.firstByte = byte;
            link.oddByte = true;
            continue;
        }
        link.oddByte = false;
        ++link.heardCount;
        if (link.heard.size() < kMaxHeardSamples)
            link.heard.push_back(static_cast<int16_t>(static_cast<uint16_t>(link.firstByte | (byte << 8))));
    }
    stateChanged.notify_all();
}

bool SimCard::StartCallScenario(const CallScenario &scenario)
{
    std::lock_guard<std::mutex> guard(m->lock);
    const bool rings = scenario.name == "incoming" || scenario.name == "withheld";
    if (rings && (!m->inserted || !m->card.poweredOn)) return false;
    CardOutput output;
    std::string error;
    if (!cardsim::StartScenario(m->card, scenario, output, error)) return false;
    m->ApplyOutputLocked(output, CardNowMs());
    return true;
}

bool SimCard::SetCallSound(const CallSound &sound)
{
    if (sound.toneHz < 0 || sound.toneHz >= kSampleRate / 2 || sound.toneLevel < 0 || sound.toneLevel > 32767)
        return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.voice.sound = sound;
    m->wake.Set();
    return true;
}

SimCard::CallSoundCounts SimCard::CallSoundStatus() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    CallSoundCounts counts;
    counts.running = m->voiceLink.running && m->If2CarriesSoundLocked();
    counts.sent = m->voiceLink.sent;
    counts.dropped = m->voiceLink.dropped;
    counts.heard = m->voiceLink.heardCount;
    return counts;
}

std::vector<int16_t> SimCard::CallSoundHeard() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->voiceLink.heard;
}

bool SimCard::WaitCallState(CallState state, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m->lock);
    return m->stateChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [&] { return m->card.voice.state == state; });
}

bool SimCard::WaitCallSoundHeard(size_t samples, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m->lock);
    return m->stateChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [&] { return m->voiceLink.heard.size() >= samples; });
}

} // namespace cardsim
