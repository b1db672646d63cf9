// SimCard: the simulated CDMA data card. It serves its three ports (modem,
// interface 1, interface 2) on pseudo-terminals reachable through stable
// symbolic links in a run folder, answers the AT dialect on each of them from
// one I/O thread, writes the device table for its ports, and can be steered
// (state, faults, removal, unsolicited lines) through typed calls or the text
// control protocol that the cardsim program also serves.
//
// Every public call is thread-safe.
#pragma once

#include "cardsim/CardState.h"
#include "platform/Sync.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cardsim {

// Unscoped so that both cardsim::Modem and cardsim::Port::Modem work.
enum Port { Modem, Interface1, Interface2 };
constexpr int kPortCount = 3;

// Link name of a port in the run folder ("modem", "if1", "if2").
const char *PortName(Port port);
bool ParsePortName(const std::string &name, Port &port);

enum class Fault {
    None,
    Silent,          // commands are read and recorded, nothing is answered (no echo either)
    Slow,            // every answer is written the given number of milliseconds late
    Garbage,         // junk bytes and lines between answers
    Noise,           // well-formed unknown lines ("+XYZ: 1", "^BOOT:1") between answers
    RemoveOnCommand, // the next command line is recorded, then the card is pulled out
};

const char *FaultName(Fault fault);

struct Options {
    std::string runDir;          // folder for the port links; created when missing
    std::string deviceTablePath; // empty: no device table is written
    CardState state;             // the state at power-up
    uint32_t seed = 1;           // garbage and noise are reproducible for a given seed
    // With garbage or noise on, junk is also sent every so many milliseconds
    // while the card is idle (0: only before answers).
    int idleJunkMs = 0;
};

class SimCard {
public:
    explicit SimCard(Options options);
    ~SimCard(); // Stop()
    SimCard(const SimCard &) = delete;
    SimCard &operator=(const SimCard &) = delete;

    // Creates the ports and links, writes the device table and starts the I/O
    // thread. False (see LastError) when something could not be set up.
    bool Start();
    // Stops the thread, closes the ports, removes the links and marks the
    // table entries not present. Safe to call twice.
    void Stop();
    std::string LastError() const;

    // The link path clients open, e.g. "<runDir>/if1".
    std::string PortPath(Port port) const;

    // State setters; false (nothing changed) for a value out of range.
    bool SetSignal(int signal, int ber = 99);
    // "yy/MM/dd,hh:mm:ss" answered as given; "now" or empty: the host's local time.
    bool SetNetworkTime(std::string text);
    bool SetFirmwareVersion(std::string version);
    // Four hex digits; rewrites the device table (false also when that fails).
    bool SetModelPid(std::string pid);
    void SetRuim(RuimState state);
    bool SetBaud(int baud);
    // Powering on again resets echo on every port, as a real power-up does.
    void SetPower(bool on);
    // ms: the delay of Fault::Slow (ignored otherwise).
    void SetFault(Fault fault, int ms = 0);
    Fault CurrentFault(int *ms = nullptr) const;
    CardState State() const;

    // Pulls the card out: the pseudo-terminals close (open clients see
    // hang-up), the links disappear, pending answers are dropped and the
    // table entries become not present.
    void Remove();
    // Puts the card back: new pseudo-terminals behind the same link names,
    // powered on, echo on, table entries present again. False on failure.
    bool Insert();
    bool IsInserted() const;

    // Writes bytes on a port as they are (unsolicited lines such as
    // "\r\nRING\r\n"), never inside an answer. False when the card is out.
    bool SendRaw(Port port, std::string bytes);

    // The command lines received on a port (without their "\r"), in order,
    // including those left unanswered (silent, powered off).
    std::vector<std::string> Received(Port port) const;
    size_t ReceivedCount(Port port) const;
    void ClearReceived();
    // Waits until at least count lines have been received on the port.
    bool WaitReceived(Port port, size_t count, int timeoutMs) const;
    // Final results ("OK", "ERROR", "+CME ERROR") written so far, all ports.
    size_t AnsweredCount() const;

    // One line of the control protocol; answers "OK", "OK <value>" or
    // "ERROR <reason>". Works before Start too.
    std::string Control(const std::string &line);
    // Signalled once the control command "quit" was given.
    platform::Waitable &QuitRequested();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace cardsim
