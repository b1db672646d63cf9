// SimCard: the simulated CDMA data card. It serves its three ports (modem,
// interface 1, interface 2) on pseudo-terminals reachable through stable
// symbolic links in a run folder, answers the AT dialect on each of them from
// one I/O thread, writes the device table for its ports, and can be steered
// (state, contents, faults, removal, messages and calls from the network,
// unsolicited lines) through typed calls or the text control protocol that
// the cardsim program also serves.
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
    // Another program has the card: the card holds an exclusive lock on each
    // of its ports (a program that opens one exclusively is refused, as on a
    // port in use), and whatever still reaches it is echoed and answered ERROR.
    Busy,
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
    CardKind kind = CardKind::Usb;
    // The face the card shows when it starts and whenever it is put back.
    CardFace face = CardFace::Modem;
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
    // Whether the card's kind has this port (a USB card with only interface 2
    // has no interface-1 port).
    bool HasPort(Port port) const;

    // State setters; false (nothing changed) for a value out of range.
    bool SetSignal(int signal, int ber = 99);
    // "yy/MM/dd,hh:mm:ss" answered as given; "now" or empty: the host's local time.
    bool SetNetworkTime(std::string text);
    bool SetFirmwareVersion(std::string version);
    // Four hex digits; rewrites the device table (false also when that fails).
    bool SetModelPid(std::string pid);
    void SetRuim(RuimState state);
    bool SetBaud(int baud);
    // The settings the Relayer library reads and changes: the preferred
    // network (0 HSD only, 1 1X only, 2 hybrid) and the call audio path (1
    // the card's headset jack, 2 the PC).
    bool SetNetworkMode(int mode);
    bool SetAudioPath(int path);
    // What the network grants the card when it can register, and the SID
    // of the serving system (0..32767); see RegistrationStatus.
    void SetRegistration(Registration registration);
    bool SetSystemId(int systemId);
    // Powering on again resets echo on every port, as a real power-up does.
    void SetPower(bool on);
    // ms: the delay of Fault::Slow (ignored otherwise). A port that a client
    // holds exclusively when Fault::Busy starts is taken as soon as it is free.
    void SetFault(Fault fault, int ms = 0);
    Fault CurrentFault(int *ms = nullptr) const;
    CardState State() const;

    // Pulls the card out: the pseudo-terminals close (open clients see
    // hang-up), the links disappear, pending answers are dropped, a call is
    // dropped and every table entry of the card (its CD-ROM too) becomes
    // not present.
    void Remove();
    // Puts the card back in the face of Options::face: in its modem face new
    // pseudo-terminals behind the same link names, powered on, echo on,
    // table entries present again. False on failure.
    bool Insert();
    bool IsInserted() const;

    // Writes bytes on a port as they are (unsolicited lines such as
    // "\r\nRING\r\n"), never inside an answer. False when the card is out.
    bool SendRaw(Port port, std::string bytes);

    // Messages. Files a message in a storage ("MT", "MO", "VM") at its first
    // free index (an empty time becomes the card's time). A received message
    // ("REC ..." status) is announced on the interface ports with
    // +CMTI: "<storage>",<index>, followed by +ZMGF: "<storage>" when that
    // filled the storage. False (nothing stored or sent) when the storage is
    // unknown or full. Works before Start too (nothing is announced then).
    bool InjectSms(const std::string &storage, SmsMessage message, int *index = nullptr);
    // A message delivered directly: a "+CMT" header and its text line, nothing stored.
    bool DeliverSms(SmsMessage message);
    // 1..1000; false also when a message sits at an index the new capacity lacks.
    bool SetSmsCapacity(const std::string &storage, int capacity);
    // Empties a storage, or every storage for "all".
    bool ClearSms(const std::string &storage);
    // The "+CDS" status report after each send: its status (32768 means
    // delivered) or kNoStatusReport, and its delay after the "OK".
    static constexpr int kNoStatusReport = -1;
    bool SetSmsStatusReport(int status, int delayMs = 200);
    // Whether the "+CMGR" and "+CMT" headers end with the text's length.
    void SetSmsLengthInHeader(bool on);
    // Every "AT+CMGS" the card accepted, in order.
    std::vector<SentSms> SentMessages() const;

    // Phonebooks ("SM", "ME", "EN", "LD", "MC", "RC", "MT"). Entries set
    // here may go anywhere in the range, "EN" included; false for an unknown
    // storage or an index out of range.
    bool SetPhonebookEntry(const std::string &storage, int index, PhonebookEntry entry);
    bool RemovePhonebookEntry(const std::string &storage, int index);
    bool ClearPhonebook(const std::string &storage);
    // 1 <= first <= last <= 1000; entries outside the new range are dropped.
    bool SetPhonebookRange(const std::string &storage, int first, int last);
    void SetPhonebookAccess(bool enabled); // what "AT+ZAIP=0" / "AT+ZAIP=1" switch

    // R-UIM secrets, counters, PIN request and call barring at once; the
    // R-UIM state itself changes only through SetRuim. False for a PIN not of
    // 4-8 digits, a PUK not of 8 digits, a password not of 4-8 digits, or
    // counters outside 0-3 and 0-10.
    bool SetRuimSecurity(const RuimSecurity &security);

    // Voice. A call from number ("" withholds it): "RING" and "+CLIP" on the
    // interface ports, repeated until it is answered or ends; during an
    // active call "+CCWA" instead. False when the card is out, incoming
    // calls are barred, or a call is being dialled or already ringing.
    bool IncomingCall(const std::string &number);
    // The caller gives up: a ringing call ends ("+ZCEND: 0"), a waiting one disappears.
    bool CancelIncomingCall();
    // The far end answers the call being dialled ("+ZCCNT: 1") or hangs up
    // ("+ZCEND: <seconds connected>"). False when there is no such call.
    bool RemoteAnswer();
    bool RemoteHangup();
    // "+ZFLSH" from the network. False when the card is out.
    bool NetworkFlash();
    // How long after "ATD" a dialled call connects (-1: never, the far end
    // does not answer; else 0..600000 ms) and how often an incoming call
    // rings (1..600000 ms).
    bool SetCallTiming(int connectDelayMs, int ringIntervalMs);
    // Dialling number then ends with "+ZCEND: <reason>" instead of
    // connecting; a negative reason forgets the number again.
    bool SetBusyNumber(const std::string &number, int reason);
    // Waits until the voice call is in the state.
    bool WaitCallState(CallState state, int timeoutMs) const;
    // A call scenario (see CallScenario and the control command "call
    // scenario"). False when the card is out or its incoming call cannot come.
    bool StartCallScenario(const CallScenario &scenario);

    // The call's sound on interface 2 (see CallSound). False for a tone
    // outside 0..3999 Hz or a level outside 0..32767.
    bool SetCallSound(const CallSound &sound);
    struct CallSoundCounts {
        bool running = false; // interface 2 carries a call's sound now
        uint64_t sent = 0;    // tone samples written in the current or last call
        uint64_t dropped = 0; // tone samples the computer did not read in time
        uint64_t heard = 0;   // samples received in the current or last call
    };
    CallSoundCounts CallSoundStatus() const;
    // The samples received during the current or last connected call (its
    // first two minutes).
    std::vector<int16_t> CallSoundHeard() const;
    // Waits until at least this many samples of the call were received.
    bool WaitCallSoundHeard(size_t samples, int timeoutMs) const;
    // The card's test tone: the sample with this index from the start of
    // a call's sound.
    static int16_t ToneSample(const CallSound &sound, uint64_t index);

    // Dial-up on the modem port. How the network answers the next data
    // call, and with which delay; the rate of the data phase (0 to
    // 10 000 000 bytes a second) and the "+++" guard time (1 to 10 000 ms).
    bool SetDialAnswer(DialAnswer answer);
    bool SetDialTiming(int answerDelayMs, int guardMs);
    bool SetDataRate(int bytesPerSecond);
    // Calls then connect only with this user name and password; both empty:
    // any credentials are accepted.
    void SetDialCredentials(const std::string &user, const std::string &password);
    // The network drops the link: "NO CARRIER", and the modem port reads AT
    // again. False when no data call is up.
    bool DropDataCall();
    // Waits until the data call is in the state.
    bool WaitDataCall(DataCallState state, int timeoutMs) const;
    // Waits until the card has read at least this many data bytes of the
    // current call (a client's bytes are counted when the card reads them).
    bool WaitDataReceived(uint64_t bytes, int timeoutMs) const;

    // The card's devices. A change of kind while the card is in replaces
    // its devices, as unplugging one card and plugging in another would.
    void SetKind(CardKind kind);
    CardKind Kind() const;
    CardFace Face() const;
    // What the storage switch does to a card in its CD-ROM face (the card
    // also does it by itself once the device table shows its CD-ROM row not
    // present): the CD-ROM goes, the modem and its ports come. False when
    // the card is out. Before Start: the card starts in its modem face.
    bool SwitchToModem();
    // Back to the CD-ROM face: ports closed, the CD-ROM row present again;
    // from then on the card also plugs in (Insert, Start) as a CD-ROM.
    bool ShowCdromFace();
    bool WaitFace(CardFace face, int timeoutMs) const;

    // The command lines received on a port (without their "\r"), in order,
    // including those left unanswered (silent, powered off). Payload bytes
    // are not part of the line.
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
