// The I/O side of the simulated card: opening and closing its ports, turning
// received lines into scheduled answers, and the poll loop that writes them.
#include "SimCardImpl.h"

#include "CardEvents.h"
#include "Junk.h"

#include "platform/Clock.h"
#include "platform/SerialDevice.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <poll.h>
#include <unistd.h>

namespace cardsim {
namespace {

// While nobody reads a port, junk beyond this much unwritten output is dropped.
constexpr size_t kMaxBacklog = 64 * 1024;
// How often a busy card tries again to take a port that a client holds.
constexpr uint64_t kHoldRetryMs = 50;

} // namespace

uint64_t CardNowMs()
{
    return platform::GetTickCount64();
}

SimCard::Impl::Impl(Options o)
    : options(std::move(o)), card(options.state), kind(options.kind), face(options.face), plugFace(options.face), rng(options.seed),
      thread(*this)
{
    for (size_t i = 0; i < paths.size(); ++i)
        if (!options.runDir.empty()) paths[i] = (std::filesystem::path(options.runDir) / kPortNames[i]).string();
    At(Port::Modem).session.SetDataPort(true);
}

bool SimCard::Impl::OpenPortsLocked()
{
    for (size_t i = 0; i < ports.size(); ++i) {
        if (!HasPort(static_cast<Port>(i))) continue;
        int err = ports[i].pty.Open(paths[i]);
        if (err != 0) {
            lastError = "cannot create port " + paths[i] + ": " + platform::ErrorText(err);
            ClosePortsLocked();
            return false;
        }
    }
    PowerUpLocked();
    HoldPortsLocked();
    ++generation;
    wake.Set();
    return true;
}

void SimCard::Impl::ClosePortsLocked()
{
    for (auto &port : ports) {
        port.pty.Close();
        port.scheduled.clear();
        port.outgoing.clear();
        port.lastAnswerDueMs = 0;
        port.session.Reset();
    }
    PowerDownLocked();
    ++generation;
    wake.Set();
}

void SimCard::Impl::ScheduleLocked(PortChannel &port, uint64_t dueMs, std::string bytes, ChunkKind kind)
{
    if (bytes.empty()) return;
    if (kind == ChunkKind::Answer) {
        // Answers keep their order even when the delay changes in between.
        dueMs = std::max(dueMs, port.lastAnswerDueMs);
        port.lastAnswerDueMs = dueMs;
    }
    auto at = port.scheduled.end();
    while (at != port.scheduled.begin() && std::prev(at)->dueMs > dueMs)
        --at;
    port.scheduled.insert(at, Chunk{dueMs, std::move(bytes), kind});
    wake.Set();
}

void SimCard::Impl::PowerUpLocked()
{
    for (auto &port : ports)
        port.session.Reset();
    card.poweredOn = true;
    PowerUpCard(card);
    reportedRegistration = RegistrationStatus(card);
}

void SimCard::Impl::PowerDownLocked()
{
    timers.clear();
    DropCall(card.voice);
    card.dataCall.state = DataCallState::Idle;
}

bool SimCard::Impl::ModemInCommandsLocked() const
{
    return card.dataCall.state == DataCallState::Idle;
}

void SimCard::Impl::ApplyOutputLocked(CardOutput &output, uint64_t dueMs)
{
    if (!PortsUpLocked() || !card.poweredOn) return;
    for (Port port : {Port::Interface1, Port::Interface2})
        if (HasPort(port) && !(port == Port::Interface2 && If2CarriesSoundLocked()))
            ScheduleLocked(At(port), dueMs, output.unsolicited, ChunkKind::Raw);
    ScheduleLocked(At(Port::Modem), dueMs, output.modem, ChunkKind::Answer);
    // During a data call, from the dial to the hang-up, the modem port
    // carries the call alone.
    if (ModemInCommandsLocked()) ScheduleLocked(At(Port::Modem), dueMs, output.unsolicited, ChunkKind::Event);
    for (TimerRequest &timer : output.timers)
        timers.emplace(dueMs + timer.delayMs, std::move(timer));
    if (!output.timers.empty()) wake.Set();
}

void SimCard::Impl::ReportRegistrationLocked(uint64_t now)
{
    if (!PortsUpLocked() || !card.poweredOn) return;
    const int status = RegistrationStatus(card);
    if (status == reportedRegistration) return;
    reportedRegistration = status;
    const std::string line = FrameLine("+CREG: " + std::to_string(status));
    for (size_t i = 0; i < ports.size(); ++i) {
        PortChannel &port = ports[i];
        if (!port.pty.IsOpen() || port.session.Settings().registrationReports == 0) continue;
        if (static_cast<Port>(i) == Port::Interface2 && If2CarriesSoundLocked()) continue;
        if (static_cast<Port>(i) != Port::Modem)
            ScheduleLocked(port, now, line, ChunkKind::Raw);
        else if (ModemInCommandsLocked())
            ScheduleLocked(port, now, line, ChunkKind::Event);
    }
}

bool SimCard::Impl::HoldPortsLocked()
{
    bool done = true;
    for (auto &port : ports)
        if (port.pty.IsOpen() && !port.pty.Hold(fault == Fault::Busy)) done = false;
    return done;
}

void SimCard::Impl::RunTimersLocked(uint64_t now)
{
    while (!timers.empty() && timers.begin()->first <= now) {
        TimerRequest timer = std::move(timers.begin()->second);
        timers.erase(timers.begin());
        CardOutput output;
        TimerContext context{card, output, timer, now};
        timer.action(context);
        ApplyOutputLocked(output, now);
    }
}

void SimCard::Impl::HandleLineLocked(PortChannel &port, const SessionInput &input, uint64_t now)
{
    port.received.push_back(RecordedLine(input.line));
    receivedChanged.notify_all();
    if (fault == Fault::RemoveOnCommand) {
        fault = Fault::None;
        PullOutLocked();
        return;
    }
    if (!card.poweredOn || fault == Fault::Silent) return;
    if (fault == Fault::Busy) {
        AtSession::Reply reply = port.session.Refuse(input);
        ScheduleLocked(port, now, std::move(reply.echo), ChunkKind::Echo);
        ScheduleLocked(port, now, std::move(reply.answer), ChunkKind::Answer);
        return;
    }
    AtSession::Reply reply = port.session.Execute(input, card, std::time(nullptr), now);
    ScheduleLocked(port, now, std::move(reply.echo), ChunkKind::Echo);
    std::string junk;
    if (fault == Fault::Garbage) junk = MakeGarbage(rng);
    if (fault == Fault::Noise) junk = MakeNoise(rng);
    // One millisecond more, so that at least the full delay passes even
    // though "now" was truncated to whole milliseconds.
    uint64_t due = now + (fault == Fault::Slow && slowMs > 0 ? static_cast<uint64_t>(slowMs) + 1 : 0);
    ScheduleLocked(port, due, junk + reply.answer, ChunkKind::Answer);
    // What the command set off follows its answer.
    ApplyOutputLocked(reply.output, std::max(due, port.lastAnswerDueMs));
    if (!card.poweredOn) PowerDownLocked();
}

void SimCard::Impl::ReadPortLocked(PortChannel &port, uint64_t now)
{
    const uint64_t gen = generation;
    const bool modem = &port == &At(Port::Modem);
    char buffer[4096];
    // Bounded, so that a flood on one port cannot starve the others.
    for (int round = 0; round < 16; ++round) {
        ssize_t n = read(port.pty.MasterFd(), buffer, sizeof buffer);
        if (n <= 0) return;
        const std::string_view bytes(buffer, static_cast<size_t>(n));
        if (&port == &At(Port::Interface2) && If2CarriesSoundLocked()) {
            HearLocked(bytes, now);
            continue;
        }
        if (modem && card.dataCall.state == DataCallState::Online) {
            ReadDataLocked(port, bytes, now);
            continue;
        }
        if (modem && card.dataCall.state == DataCallState::Dialling) {
            // Any character from the computer aborts the dial (a line feed
            // after the dial line's carriage return does not count).
            if (bytes.find_first_not_of('\n') != std::string_view::npos) AbortDialLocked(now);
            continue;
        }
        port.session.Push(bytes);
        SessionInput input;
        while (port.session.Next(input)) {
            HandleLineLocked(port, input, now);
            if (generation != gen) return; // the line pulled the card out
        }
    }
}

void SimCard::Impl::IdleJunkLocked(uint64_t now)
{
    if ((fault != Fault::Garbage && fault != Fault::Noise) || options.idleJunkMs <= 0 || !PortsUpLocked()) return;
    if (now < nextIdleJunkMs) return;
    for (auto &port : ports)
        if (port.pty.IsOpen())
            ScheduleLocked(port, now, fault == Fault::Garbage ? MakeGarbage(rng) : MakeNoise(rng), ChunkKind::Junk);
    nextIdleJunkMs = now + static_cast<uint64_t>(options.idleJunkMs);
}

void SimCard::Impl::ReleaseDueLocked(uint64_t now)
{
    for (auto &port : ports) {
        while (!port.scheduled.empty() && port.scheduled.front().dueMs <= now) {
            Chunk &chunk = port.scheduled.front();
            const bool droppable = chunk.kind == ChunkKind::Junk || chunk.kind == ChunkKind::Event;
            if (!droppable || port.outgoing.size() < kMaxBacklog) port.outgoing += chunk.bytes;
            if (chunk.kind == ChunkKind::Answer) ++answered;
            port.scheduled.pop_front();
        }
    }
}

void SimCard::Impl::FlushLocked()
{
    for (auto &port : ports) {
        if (!port.pty.IsOpen() || port.outgoing.empty()) continue;
        ssize_t n = write(port.pty.MasterFd(), port.outgoing.data(), port.outgoing.size());
        if (n > 0)
            port.outgoing.erase(0, static_cast<size_t>(n));
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            port.outgoing.clear();
    }
}

uint64_t SimCard::Impl::NextDueLocked(uint64_t now) const
{
    uint64_t next = UINT64_MAX;
    for (const auto &port : ports)
        if (!port.scheduled.empty()) next = std::min(next, port.scheduled.front().dueMs);
    if ((fault == Fault::Garbage || fault == Fault::Noise) && options.idleJunkMs > 0 && PortsUpLocked())
        next = std::min(next, nextIdleJunkMs);
    if (!timers.empty()) next = std::min(next, timers.begin()->first);
    return std::min({next, NextDataDueLocked(now), NextCallSoundDueLocked(now)});
}

// A busy card takes a port that a client held as soon as it is free: it
// tries again every kHoldRetryMs of real time.
bool SimCard::Impl::HoldRetryDueLocked() const
{
    return fault == Fault::Busy && std::any_of(ports.begin(), ports.end(), [](const PortChannel &port) {
               return port.pty.IsOpen() && !port.pty.Held();
           });
}

void SimCard::Impl::Loop()
{
    // Slot 0: the wake event; slot 1: the device table's folder; then the ports.
    std::array<pollfd, 2 + kPortCount> fds{};
    std::array<size_t, 2 + kPortCount> owner{};
    for (;;) {
        size_t count = 2;
        uint64_t polledGeneration;
        uint64_t due;
        bool retryHold;
        fds[0].fd = wake.PollFd(fds[0].events);
        {
            std::lock_guard<std::mutex> guard(lock);
            if (stopping) return;
            fds[1] = pollfd{tableWatch, POLLIN, 0};
            polledGeneration = generation;
            for (size_t i = 0; i < ports.size(); ++i) {
                if (!ports[i].pty.IsOpen()) continue;
                short events = POLLIN;
                if (!ports[i].outgoing.empty()) events |= POLLOUT;
                fds[count] = pollfd{ports[i].pty.MasterFd(), events, 0};
                owner[count++] = i;
            }
            due = NextDueLocked(CardNowMs());
            retryHold = HoldRetryDueLocked();
        }
        // The card's own times run on the process's clock, kept as times so
        // that the clock cannot move between the look and the wait; the
        // retry of a held port is the loop's own and runs on real time (the
        // card's times are looked at again after it).
        int rc;
        if (retryHold) {
            const uint64_t now = CardNowMs();
            const uint64_t left = due > now ? due - now : 0;
            rc = poll(fds.data(), count, static_cast<int>(std::min<uint64_t>(left, kHoldRetryMs)));
        } else {
            rc = platform::PollLongUntil(fds.data(), count, due == UINT64_MAX ? platform::kNoDeadline : due);
        }
        wake.TryAcquire();

        std::lock_guard<std::mutex> guard(lock);
        if (stopping) return;
        uint64_t now = CardNowMs();
        if (rc > 0 && (fds[1].revents & POLLIN)) TableChangedLocked();
        for (size_t j = 2; rc > 0 && j < count && generation == polledGeneration; ++j)
            if (fds[j].revents & POLLIN) ReadPortLocked(ports[owner[j]], now);
        RunTimersLocked(now);
        ReportRegistrationLocked(now);
        if (fault == Fault::Busy) HoldPortsLocked();
        RunDataLinkLocked(now);
        RunCallSoundLocked(now);
        IdleJunkLocked(now);
        ReleaseDueLocked(now);
        FlushLocked();
        stateChanged.notify_all();
    }
}

} // namespace cardsim
