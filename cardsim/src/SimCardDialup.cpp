// The data phase of the modem port: the card sends data at its rate while
// the computer's bytes are counted, "+++" between two guard times of
// silence escapes to command mode, a character during the dial aborts it,
// and the network can drop the link. Also SimCard's typed dial-up calls.
#include "SimCardImpl.h"

#include "CardEvents.h"

#include <algorithm>
#include <chrono>

namespace cardsim {
namespace {

// The card queues data in small steps and never more than the computer
// can have waiting, as a modem whose buffers are full stops sending.
constexpr uint64_t kSendStepMs = 20;
// The backlog cap, in bytes, counts both queued and scheduled output.
constexpr size_t kMaxBacklog = 8192;

} // namespace

void SimCard::Impl::ReadDataLocked(PortChannel &, std::string_view bytes, uint64_t now)
{
    DataCall &call = card.dataCall;
    const uint64_t guard = static_cast<uint64_t>(call.guardMs);
    // The first '+' counts only after guard ms of silence, and the next two count whatever the
    // gap. The third sets escapeDueMs = now + guard. With guard 1000, pluses at 5000, 5010 and
    // 5020 escape at 6020 unless another byte comes first. Any other byte, including a fourth '+',
    // cancels the escape and counts the held pluses and itself as data: after "+++" a further byte
    // adds 4.
    for (char c : bytes) {
        const bool afterSilence = now - dataLink.lastReadMs >= guard;
        if (c == '+' && dataLink.pluses < 3 && (dataLink.pluses > 0 || afterSilence)) {
            if (++dataLink.pluses == 3) dataLink.escapeDueMs = now + guard;
        } else {
            // "+" that did not make an escape were data after all.
            call.bytesReceived += static_cast<uint64_t>(dataLink.pluses) + 1;
            dataLink.pluses = 0;
            dataLink.escapeDueMs = 0;
        }
        // Every byte restarts the silence, so bytes in the same read share one now.
        dataLink.lastReadMs = now;
    }
}

void SimCard::Impl::AbortDialLocked(uint64_t now)
{
    CardOutput output;
    AbortDataDial(card, output);
    ApplyOutputLocked(output, now);
}

bool SimCard::Impl::DropDataCallLocked(uint64_t now)
{
    CardOutput output;
    // When there is no call to drop, no output is produced and false is returned.
    if (!cardsim::DropDataCall(card, output)) return false;
    ApplyOutputLocked(output, now);
    return true;
}

void SimCard::Impl::RunDataLinkLocked(uint64_t now)
{
    DataCall &call = card.dataCall;
    if (call.state == DataCallState::Idle || call.state == DataCallState::Dialling) return;
    // A new call id resets the counters, the budget and the escape state, and restarts both clocks
    // from now.
    if (dataLink.callId != call.callId) {
        dataLink = DataLink();
        dataLink.callId = call.callId;
        dataLink.lastReadMs = now;
        dataLink.lastSendMs = now;
    }
    // Only Online sends. Command mode keeps the call but stops the data.
    if (call.state != DataCallState::Online || !PortsUpLocked()) return;

    PortChannel &port = At(Port::Modem);
    // The escape fires once the guard time after "+++" has passed with no other byte. It switches
    // to command mode and answers OK without sending data in that step.
    if (dataLink.escapeDueMs != 0 && now >= dataLink.escapeDueMs) {
        call.state = DataCallState::Command;
        dataLink.pluses = 0;
        dataLink.escapeDueMs = 0;
        ScheduleLocked(port, now, "\r\nOK\r\n", ChunkKind::Answer);
        return;
    }

    // The budget grows with rate × elapsed time: 9600 B/s over 20 ms adds 192 bytes.
    dataLink.sendBudget += static_cast<double>(call.rateBytesPerSecond) * static_cast<double>(now - dataLink.lastSendMs) / 1000.0;
    dataLink.lastSendMs = now;
    size_t backlog = port.outgoing.size();
    for (const Chunk &chunk : port.scheduled)
        backlog += chunk.bytes.size();
    if (backlog >= kMaxBacklog) {
        // While the backlog is full the budget is capped at kMaxBacklog, so a long stall cannot
        // release an unbounded burst.
        dataLink.sendBudget = std::min(dataLink.sendBudget, static_cast<double>(kMaxBacklog));
        return;
    }
    // Sending is limited by both the budget and the room left: with a backlog of 8000 and a budget
    // of 500, 192 bytes go out.
    const size_t count = std::min(static_cast<size_t>(dataLink.sendBudget), kMaxBacklog - backlog);
    if (count == 0) return;
    std::string bytes(count, '\0');
    // The data is consecutive values of nextByte, continuing across chunks.
    for (char &c : bytes)
        c = static_cast<char>(dataLink.nextByte++);
    dataLink.sendBudget -= static_cast<double>(count);
    call.bytesSent += count;
    ScheduleLocked(port, now, std::move(bytes), ChunkKind::Data);
}

uint64_t SimCard::Impl::NextDataDueLocked(uint64_t now) const
{
    const DataCall &call = card.dataCall;
    if (call.state != DataCallState::Online || !PortsUpLocked()) return UINT64_MAX;
    uint64_t next = UINT64_MAX;
    if (dataLink.escapeDueMs != 0) next = dataLink.escapeDueMs;
    // The loop polls every 20 ms while a rate is set or a new call's link has not been reset yet;
    // otherwise only the escape deadline matters.
    if (call.rateBytesPerSecond > 0 || dataLink.callId != call.callId) next = std::min(next, now + kSendStepMs);
    return next;
}

bool SimCard::SetDialAnswer(DialAnswer answer)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.dataCall.answer = answer;
    return true;
}

bool SimCard::SetDialTiming(int answerDelayMs, int guardMs)
{
    // The answer delay must be 0-600000 ms and the guard time 1-10000 ms.
    if (answerDelayMs < 0 || answerDelayMs > 600000 || guardMs < 1 || guardMs > 10000) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.dataCall.answerDelayMs = answerDelayMs;
    m->card.dataCall.guardMs = guardMs;
    return true;
}

bool SimCard::SetDataRate(int bytesPerSecond)
{
    if (bytesPerSecond < 0 || bytesPerSecond > 10000000) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.dataCall.rateBytesPerSecond = bytesPerSecond;
    // Wakes the I/O thread so a new rate is used without waiting for its next deadline.
    m->wake.Set();
    return true;
}

void SimCard::SetDialCredentials(const std::string &user, const std::string &password)
{
    std::lock_guard<std::mutex> guard(m->lock);
    DataCall &call = m->card.dataCall;
    // Credentials are checked only when a user or password is given; two empty strings turn
    // checking off.
    call.checkCredentials = !user.empty() || !password.empty();
    call.user = user;
    call.password = password;
}

bool SimCard::DropDataCall()
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->DropDataCallLocked(CardNowMs());
}

bool SimCard::WaitDataCall(DataCallState state, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m->lock);
    return m->stateChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [&] { return m->card.dataCall.state == state; });
}

bool SimCard::WaitDataReceived(uint64_t bytes, int timeoutMs) const
{
    std::unique_lock<std::mutex> guard(m->lock);
    // Waits on stateChanged until the count of bytes received from the computer reaches the target
    // or the timeout ends; a negative timeout means the count is checked once.
    return m->stateChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                    [&] { return m->card.dataCall.bytesReceived >= bytes; });
}

} // namespace cardsim
