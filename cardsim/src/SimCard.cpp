// SimCard's public calls: starting and stopping, state setters, removal,
// observation and the control protocol. The I/O core is in SimCardImpl.cpp.
#include "cardsim/SimCard.h"

#include "ControlProtocol.h"
#include "SimCardImpl.h"

#include "platform/AsciiCase.h"
#include "platform/Sync.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace cardsim {
namespace {

// Exactly four hex digits of either case are accepted: "1a2B" passes and SetModelPid stores it as
// "1A2B", while "12345" fails.
bool IsHexPid(const std::string &pid)
{
    return pid.size() == 4 &&
           std::all_of(pid.begin(), pid.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Texts that go into an answer line: no control characters, no quotes.
bool IsLineText(const std::string &text, bool allowQuote)
{
    // Anything below 0x20 and DEL (0x7F) are refused; a double quote is refused unless allowQuote
    // is set.
    return std::none_of(text.begin(), text.end(), [&](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F || (!allowQuote && c == '"');
    });
}

// Ports arrive from callers as plain enumerators; anything else is refused.
bool IsPort(Port port)
{
    // The range test assumes the enumerators from Modem to Interface2 are contiguous, because they
    // also index kPortNames and paths.
    return port >= Modem && port <= Interface2;
}

} // namespace

const char *PortName(Port port)
{
    // A value outside the port range gives "?" instead of reading past the table.
    return IsPort(port) ? kPortNames[static_cast<size_t>(port)] : "?";
}

bool ParsePortName(const std::string &name, Port &port)
{
    for (size_t i = 0; i < kPortNames.size(); ++i)
        if (name == kPortNames[i]) {
            // The table index becomes the Port, so the order of kPortNames must match the
            // enumerators.
            port = static_cast<Port>(i);
            return true;
        }
    return false;
}

const char *FaultName(Fault fault)
{
    switch (fault) {
    case Fault::None:
        return "none";
    case Fault::Silent:
        return "silent";
    case Fault::Slow:
        return "slow";
    case Fault::Garbage:
        return "garbage";
    case Fault::Noise:
        return "noise";
    case Fault::RemoveOnCommand:
        return "remove";
    case Fault::Busy:
        return "busy";
    }
    // This is reached only by a value that is none of the listed enumerators.
    return "?";
}

// Impl holds all the card's state, and every public call below takes its lock before touching it.
SimCard::SimCard(Options options) : m(std::make_unique<Impl>(std::move(options))) {}

SimCard::~SimCard()
{
    // Stopping first means the I/O thread has ended before Impl is destroyed.
    Stop();
}

bool SimCard::Start()
{
    // Loads the time zone here, before the I/O thread first asks for local time.
    tzset();
    {
        std::lock_guard<std::mutex> guard(m->lock);
        // A second Start on a started card does nothing and reports success.
        if (m->started) return true;
        if (m->options.runDir.empty()) {
            m->lastError = "no run folder given";
            return false;
        }
        std::error_code ec;
        // The error_code overload reports failure without throwing, and a folder that already
        // exists is not an error.
        std::filesystem::create_directories(m->options.runDir, ec);
        if (ec) {
            m->lastError = "cannot create " + m->options.runDir + ": " + ec.message();
            return false;
        }
        // If plugging in fails, started stays false.
        if (!m->PlugInLocked()) return false;
        m->started = true;
        m->stopping = false;
        m->WatchTableLocked();
    }
    // The thread is started after the lock is released. If it cannot start, the plug-in and watch
    // are undone under the lock, so the card is left not started.
    if (m->thread.Start()) return true;
    std::lock_guard<std::mutex> guard(m->lock);
    m->PullOutLocked();
    m->UnwatchTableLocked();
    m->started = false;
    m->lastError = "cannot start the I/O thread";
    return false;
}

void SimCard::Stop()
{
    {
        std::lock_guard<std::mutex> guard(m->lock);
        // Stop on a card that is not started is a no-op.
        if (!m->started) return;
        m->stopping = true;
    }
    // The lock is released before waiting, because the I/O thread's ...Locked work runs under the
    // same lock; wake makes the thread see stopping without waiting for its next deadline.
    m->wake.Set();
    m->thread.Wait(platform::kInfinite);
    std::lock_guard<std::mutex> guard(m->lock);
    m->PullOutLocked();
    m->UnwatchTableLocked();
    m->started = false;
    m->stopping = false;
}

std::string SimCard::LastError() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->lastError;
}

std::string SimCard::PortPath(Port port) const
{
    return IsPort(port) ? m->paths[static_cast<size_t>(port)] : std::string();
}

bool SimCard::SetSignal(int signal, int ber)
{
    // Signal must be 0-31 or 99 and ber 0-7 or 99: (99, 99) is accepted, while (32, 0) is refused
    // without changing anything.
    if (!((signal >= 0 && signal <= 31) || signal == 99) || !((ber >= 0 && ber <= 7) || ber == 99)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.signal = signal;
    m->card.ber = ber;
    // The new values are announced through the registration report at once.
    m->ReportRegistrationLocked(CardNowMs());
    return true;
}

bool SimCard::SetNetworkTime(std::string text)
{
    // "now" is stored as an empty text.
    if (text == "now") text.clear();
    if (text.size() > 64 || !IsLineText(text, false)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.networkTime = std::move(text);
    return true;
}

bool SimCard::SetFirmwareVersion(std::string version)
{
    // Unlike the network time, the firmware text may contain quotes.
    if (version.size() > 200 || !IsLineText(version, true)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.firmwareVersion = std::move(version);
    return true;
}

bool SimCard::SetModelPid(std::string pid)
{
    if (!IsHexPid(pid)) return false;
    pid = platform::UpperAscii(pid);
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.modelPid = pid;
    // Before Start the PID is only stored; once started the table is rewritten. If that write
    // fails the call returns false, but the new PID stays stored.
    return !m->started || m->WriteTableLocked();
}

void SimCard::SetRuim(RuimState state)
{
    std::lock_guard<std::mutex> guard(m->lock);
    // The registration report follows each R-UIM state change.
    ChangeRuimState(m->card, state);
    m->ReportRegistrationLocked(CardNowMs());
}

bool SimCard::SetBaud(int baud)
{
    if (!IsSupportedBaud(baud)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.baud = baud;
    return true;
}

bool SimCard::SetNetworkMode(int mode)
{
    if (mode < 0 || mode > 2) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.networkMode = mode;
    return true;
}

bool SimCard::SetAudioPath(int path)
{
    if (path < 1 || path > 2) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.audioPath = path;
    return true;
}

void SimCard::SetRegistration(Registration registration)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.registration = registration;
    m->ReportRegistrationLocked(CardNowMs());
}

bool SimCard::SetSystemId(int systemId)
{
    if (systemId < 0 || systemId > 32767) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.systemId = systemId;
    return true;
}

void SimCard::SetPower(bool on)
{
    std::lock_guard<std::mutex> guard(m->lock);
    // Setting the power it already has does nothing.
    if (on == m->card.poweredOn) return;
    if (on) {
        m->PowerUpLocked();
    } else {
        // poweredOn is cleared before PowerDownLocked runs; when powering up, setting the flag is
        // left to PowerUpLocked.
        m->card.poweredOn = false;
        m->PowerDownLocked();
    }
}

void SimCard::SetFault(Fault fault, int ms)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->fault = fault;
    // slowMs applies only to Slow, and a negative ms becomes 0. Any other fault resets it to 0.
    // The idle-junk countdown restarts from now, with a negative idleJunkMs taken as 0.
    m->slowMs = fault == Fault::Slow ? std::max(ms, 0) : 0;
    m->nextIdleJunkMs = CardNowMs() + static_cast<uint64_t>(std::max(m->options.idleJunkMs, 0));
    m->HoldPortsLocked();
    // Wakes the I/O thread so the new fault takes effect without waiting for its next deadline.
    m->wake.Set();
}

Fault SimCard::CurrentFault(int *ms) const
{
    std::lock_guard<std::mutex> guard(m->lock);
    // ms may be null when only the fault is wanted.
    if (ms) *ms = m->slowMs;
    return m->fault;
}

CardState SimCard::State() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    // The caller gets a copy taken under the lock, a consistent snapshot that later changes do not
    // touch.
    return m->card;
}

void SimCard::Remove()
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->PullOutLocked();
}

bool SimCard::Insert()
{
    std::lock_guard<std::mutex> guard(m->lock);
    if (!m->started) {
        m->lastError = "the card is not started";
        return false;
    }
    // An inserted card is not plugged in again; the call just reports success.
    if (m->inserted) return true;
    return m->PlugInLocked();
}

bool SimCard::IsInserted() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->inserted;
}

bool SimCard::SendRaw(Port port, std::string bytes)
{
    if (!IsPort(port)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    // Bytes are refused while the ports are down or this port's pty is closed.
    if (!m->PortsUpLocked() || !m->At(port).pty.IsOpen()) return false;
    // The bytes go out as a Raw chunk scheduled for now, through the same queue as answers.
    m->ScheduleLocked(m->At(port), CardNowMs(), std::move(bytes), ChunkKind::Raw);
    return true;
}

std::vector<std::string> SimCard::Received(Port port) const
{
    if (!IsPort(port)) return {};
    std::lock_guard<std::mutex> guard(m->lock);
    return m->At(port).received;
}

size_t SimCard::ReceivedCount(Port port) const
{
    if (!IsPort(port)) return 0;
    std::lock_guard<std::mutex> guard(m->lock);
    return m->At(port).received.size();
}

void SimCard::ClearReceived()
{
    std::lock_guard<std::mutex> guard(m->lock);
    for (auto &port : m->ports)
        port.received.clear();
}

bool SimCard::WaitReceived(Port port, size_t count, int timeoutMs) const
{
    if (!IsPort(port)) return false;
    std::unique_lock<std::mutex> guard(m->lock);
    // A negative timeout becomes 0, so the count is checked once. The predicate is rechecked on
    // every wake-up, and the result is true only if the count is reached in time.
    return m->receivedChanged.wait_for(guard, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                                       [&] { return m->At(port).received.size() >= count; });
}

size_t SimCard::AnsweredCount() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->answered;
}

std::string SimCard::Control(const std::string &line)
{
    std::string command = line;
    // Trailing CR and LF are stripped first. The space trim is only for the quit test, so "  quit
    // \r\n" quits, while other commands pass on with their spaces.
    while (!command.empty() && (command.back() == '\r' || command.back() == '\n'))
        command.pop_back();
    std::string word = command;
    // On an all-space line find_first_not_of gives npos, so the whole word is erased; then
    // find_last_not_of gives npos, and npos + 1 wraps to 0, which leaves it empty.
    word.erase(0, word.find_first_not_of(' '));
    word.erase(word.find_last_not_of(' ') + 1);
    if (word == "quit") {
        // quit only signals the QuitRequested waitable and does not stop the card.
        m->quit.Set();
        return "OK";
    }
    return RunControlCommand(*this, command);
}

platform::Waitable &SimCard::QuitRequested()
{
    return m->quit;
}

} // namespace cardsim
