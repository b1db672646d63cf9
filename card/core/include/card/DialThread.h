// The dial thread of the device session: one dial-up run from finding the
// modem's name to idle again, with the status polled every 300 ms, automatic
// reconnection 5000 ms after a drop, the error text of a failed dial shown
// for 3000 ms (and kept, when no connection is up, until the user acts),
// and the connection record stored when the connection ends.
// All these waits run on the injectable clock.
//
// The device session (CMobileManager) owns one CDialThread and forwards to
// it: StartDialThread(), the connect panel's disconnect (Stop), Shutdown(),
// and from its OnRasEvent, after posting 1041 and, on the connected state,
// starting the connection's traffic meter:
//     m_dialThread.OnRasEvent(state, error);

// Everything the thread does to the session and the windows goes through
// IDialHost.
#pragma once

#include "card/ConnectionRecords.h"
#include "card/ConnectionSettings.h"
#include "card/RasConnection.h"
#include "platform/CThread.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace carddash {

// Dial states of the device session.
constexpr int kDialIdle = 0;
constexpr int kDialDialing = 1;
constexpr int kDialConnected = 2;
constexpr int kDialHangingUp = 3;

constexpr uint32_t kStatusPollMs = 300;
constexpr uint32_t kReconnectDelayMs = 5000;
constexpr uint32_t kDialErrorShowMs = 3000;
constexpr uint32_t kShutdownWaitMs = 5000;

// Texts and messages of the dial thread.
constexpr int kTextDisconnecting = 131;
constexpr int kTextReconnecting = 350;
constexpr int kControlDialError = 1023;       // the left connect panel's text

// What the dial thread asks of the device session and its windows. Called
// on the dial thread.
class IDialHost {
public:
    virtual ~IDialHost() = default;
    // Fills the settings' modem device name; false when there is none.
    virtual bool FindModemName() = 0;
    // A message box with the text and the error icon (text 243).
    virtual void ShowErrorMessage(int textNumber) = 0;
    // True when the session uses DevService, whose service holds the modem port.
    virtual bool UsesDevService() = 0;
    // Sets the card to 230400 baud and releases the service, so that the
    // dial-up connection can have the modem port.
    virtual void ReleaseServiceForDialing() = 0;
    // The main window's hang-up display (timer 1002 stopped, connected tray
    // icon removed, text 131, portal buttons hidden).
    virtual void ShowHangUpDisplay() = 0;
    // The reconnecting display (timer 1004 stopped with DevService, text
    // 350, connected picture hidden).
    virtual void ShowReconnectingDisplay() = 0;
    // A dial-up error text in the left connect panel (control 1023).
    virtual void ShowDialError(const std::string &text) = 0;
    // OpenDevice and the reload of the card's messages after a hang-up.
    virtual void ReopenDevice() = 0;
    // Tells the main window that the run ended (not after a shutdown);
    // errorStays: it ended on a dial error with no connection up, whose text
    // the connect panel keeps until the user acts (nothing redials it).
    virtual void PostDialEnded(bool errorStays) = 0;
};

class CDialThread {
public:
    CDialThread(IDialHost &host, CConnectionSettings &settings, CRasConnection &connection,
                CConnectionRecordList &records);
    // Shutdown().
    ~CDialThread();
    CDialThread(const CDialThread &) = delete;
    CDialThread &operator=(const CDialThread &) = delete;

    // False (nothing started) while the thread runs; true without starting
    // anything while the dial state is not idle; otherwise starts the
    // thread and tells whether it runs.
    bool StartDialThread();
    // The connect panel's disconnect: the run hangs up, stores the record,
    // reopens the device and posts 1044.
    void Stop();
    // Program end: as Stop, but without the displays, the reopen and 1044;
    // waits up to 5000 ms for the thread (and on, should a hang-up take
    // longer, rather than leave it running).
    void Shutdown();
    // The first half of Shutdown, without the wait: from here on the run
    // ends quietly, whatever else cuts its steps short.
    void BeginShutdown();

    // The session's share of a dial-up event (callback thread).
    void OnRasEvent(uint32_t state, uint32_t error);

    int DialState() const { return m_dialState.load(); }
    bool WasConnected() const { return m_wasConnected.load(); }
    uint32_t LastDialError() const { return m_lastDialError.load(); }
    bool UserCancelled() const { return m_userCancelled.load(); }
    bool IsRunning() const { return m_worker.IsRunning(); }
    // Stores the record of the connection that ends or drops (only when it
    // had come up and lasted); true when one was stored.
    bool StoreConnectionRecord();

private:
    class Worker : public CThread {
    public:
        explicit Worker(CDialThread &owner) : m_owner(owner) {}

    protected:
        uint32_t Run() override
        {
            m_owner.DialThread();
            return 0;
        }

    private:
        CDialThread &m_owner;
    };

    void DialThread();
    // False when the redial could not start (its error was shown).
    bool Reconnect();
    // Shows a dial-up error's text (or the unknown error's) for its time.
    void ShowDialErrorFor(uint32_t error);
    void ShowDialErrorText(const std::string &text);

    bool m_errorShown = false; // this run showed a dial error (the dial thread's)

    IDialHost &m_host;
    CConnectionSettings &m_settings;   // read by the dial thread while it runs
    CRasConnection &m_connection;      // used by the dial thread only
    CConnectionRecordList &m_records;  // has its own lock
    platform::Event m_stop{true, false};
    // Written by the callback thread and the dial thread, read by both and
    // by the window thread.
    std::atomic<int> m_dialState{kDialIdle};
    std::atomic<bool> m_wasConnected{false};
    std::atomic<uint32_t> m_lastDialError{0};
    std::atomic<bool> m_userCancelled{false};
    Worker m_worker{*this};
};

} // namespace carddash
