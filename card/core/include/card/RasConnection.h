// The dial-up connection of the dashboard and the quick-connect program:
// the phone-book entry written from the connection settings, the dial
// with its events routed to a listener, the status, a reliable hang-up,
// the statistics behind the traffic meter, and the texts of the states.
//
// Threads: Dial, GetStatus and HangUp run on the dial thread; the dial-up
// layer's callback thread delivers OnRasEvent through the dispatcher.
#pragma once

#include "card/ConnectionSettings.h"
#include "card/TrafficMeter.h"
#include "platform/Ras.h"
#include "platform/Sync.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace carddash {

// The entry's options before the authentication and address bits: show
// dialing progress, preview user and password, preview phone number,
// remote default gateway.
constexpr uint32_t kBaseEntryOptions = 0x05200010;
constexpr uint32_t kEncryptionOptional = 3;
// The dial-up layer's "RasBackend" setting ("auto", "pppd", "direct") under
// the configuration key; CARDDASH_RAS overrides it.
constexpr const char *kValueRasBackend = "RasBackend";

// Texts of the dial-up states.
constexpr int kTextOpeningPort = 123;
constexpr int kTextPortOpened = 124;
constexpr int kTextConnectingDevice = 125;
constexpr int kTextDeviceConnected = 126;
constexpr int kTextAuthenticating = 127;
constexpr int kTextNetworkConnected = 129;
constexpr int kTextAuthNotify = 261;
constexpr int kTextRegistering = 262;
constexpr int kTextAuthAcknowledged = 263;
constexpr int kTextLoggingOn = 265;
constexpr int kTextConnectionDropped = 252;

// Receives the dial-up events (on the dial-up layer's callback thread).
class IRasListener {
public:
    virtual ~IRasListener() = default;
    virtual void OnRasEvent(uint32_t message, uint32_t state, uint32_t error, uint32_t extendedError) = 0;
};

// "a.b.c.d": each part's decimal value (atoi) is the next byte, at most four
// parts; missing parts are 0.
std::array<uint8_t, 4> ParseDottedQuad(const std::string &text);

// The text number of a dial-up state, 0 for a state without text.
int StateTextNumber(uint32_t state);
// The state's text, empty for a state without one.
std::string StateText(uint32_t state);

// The CHAP and PAP bits of the settings, as Dial and Write take them.
uint32_t DialOptions(const CConnectionSettings &settings);

// The dial-up back end the "RasBackend" value of the configuration key
// names; Automatic when the value is missing or names none.
platform::RasBackend ConfiguredRasBackend();

// Writes the dial-up entry and its dial parameters.
class CRasEntryWriter {
public:
    explicit CRasEntryWriter(std::string deviceName, std::string entryName = "High Speed Data")
        : m_deviceName(std::move(deviceName)), m_entryName(std::move(entryName))
    {
    }

    // The entry the texts and options make (options: CHAP and PAP bits).
    platform::RasEntry BuildEntry(const std::string &phone, const std::string &staticIp, const std::string &dns1,
                                  const std::string &dns2, uint32_t options) const;
    // Replaces the entry (deleted, name validated, properties set), then
    // sets its dial parameters keeping the password; false when either fails.
    bool Write(const std::string &phone, const std::string &staticIp, const std::string &dns1,
               const std::string &dns2, const std::string &user, const std::string &password, uint32_t options);

private:
    std::string m_deviceName;
    std::string m_entryName;
};

// One dial-up connection: its handle, its listener and its traffic meter,
// whose counters are this connection's statistics.
class CRasConnection : public ITrafficCounters {
public:
    CRasConnection();
    ~CRasConnection() override;
    CRasConnection(const CRasConnection &) = delete;
    CRasConnection &operator=(const CRasConnection &) = delete;

    void SetListener(IRasListener *listener) { m_listener.store(listener); }
    IRasListener *Listener() const { return m_listener.load(); }
    platform::RasHandle Handle() const { return m_handle.load(); }

    // Only without a handle: writes the entry from the settings, then dials
    // it; true when the dial started (the connection is then registered
    // with the dispatcher, before any event of the dial is delivered).
    bool Dial(const CConnectionSettings &settings, uint32_t options);
    // Why the last Dial did not start: the dial-up error (the entry that
    // could not be written counts as kRasErrorCannotWritePhonebook); 0 after
    // a dial that started.
    uint32_t StartError() const { return m_startError.load(); }
    // Hangs up and repeats every 10 ms until the handle is gone; then the
    // handle is cleared and the connection unregistered.
    void HangUp();
    // The connection's state (kRasDisconnected once the handle is gone);
    // error receives the status error (left alone then).
    uint32_t GetStatus(uint32_t &error);

    CTrafficMeter &Meter() { return m_meter; }
    // The connection's statistics; false without them (the meter then
    // keeps its values).
    bool ReadCounters(uint64_t &sent, uint64_t &received) override;

private:
    std::atomic<platform::RasHandle> m_handle{0};
    std::atomic<uint32_t> m_startError{0};
    std::atomic<IRasListener *> m_listener{nullptr};
    CTrafficMeter m_meter;
};

// The process-wide registry of connections that own a handle, which routes
// the dial-up events to their listeners, and the dial-up layer in use.
class CRasDispatcher {
public:
    static CRasDispatcher &Instance();

    void Register(CRasConnection *connection);
    void Unregister(CRasConnection *connection);
    // The statistics call: the dial-up layer when it has one, else null.
    platform::IRas *GetStatisticsEntry();

    // The dial-up layer: the back end of the "RasBackend" setting (or of
    // CARDDASH_RAS), unless one was put in with UseRas.
    platform::IRas &Ras();
    // Puts in another dial-up layer (not owned; null goes back to the own
    // one). Only while no connection has a handle.
    void UseRas(platform::IRas *ras);

    // The dial callback: looks up the connection of the handle (the last
    // registered wins) and calls its listener outside the lock.
    void Dispatch(platform::RasHandle handle, uint32_t message, uint32_t state, uint32_t error,
                  uint32_t extendedError);
    platform::CriticalSection &Lock() { return m_lock; }

private:
    CRasDispatcher();

    platform::CriticalSection m_lock;
    std::vector<CRasConnection *> m_connections; // guarded by m_lock
    std::unique_ptr<platform::IRas> m_own;
    std::atomic<platform::IRas *> m_ras{nullptr};
};

} // namespace carddash
