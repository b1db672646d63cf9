// CModule: the quick-connect program's connection thread. It runs once per
// process: finds the card, opens the device service through "Relayer.dll"
// on the card's interface-1 port and waits until the card answers, writes
// the dial-up entry, dials (again after "no dial tone", for up to 30 s),
// reports the traffic every 500 ms while connected, records the connection,
// hangs up, reports a failure in a message box, and asks the window to
// close. Every wait runs on the process clock.
//
// Threads: Run on its own thread; OnRasEvent on the dial-up layer's
// callback thread; Stop and the accessors on any thread. The listener is
// called from both of the first two and must only hand the news on.
#pragma once

#include "card/ConnectionRecords.h"
#include "card/ConnectionSettings.h"
#include "card/RasConnection.h"
#include "card/ServiceLibrary.h"
#include "platform/CThread.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Sync.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class IDMService;

namespace quickdial {

// What the connection thread reports to the window.
class IConnectMsgListener {
public:
    virtual ~IConnectMsgListener() = default;
    // A new status text for the window.
    virtual void ShowStatus(const std::string &text) = 0;
    // The dial-up connection has just been established (callback thread).
    virtual void OnConnected() = 0;
};

class CModule : public CThread, public carddash::IRasListener {
public:
    // The records are read from their file now and written back when the
    // module goes.
    CModule(IConnectMsgListener &listener, platform::IDeviceEnumerator &devices,
            std::unique_ptr<carddash::IServiceLibrary> library,
            std::string recordsPath = carddash::ConnectRecordFilePath());
    // Stops a run still going and waits for it, releases the service and
    // writes the records.
    ~CModule() override;

    // The close request the run posts to the window as its last step.
    void SetCloseRequest(std::function<void()> closeRequest) { m_closeRequest = std::move(closeRequest); }

    // Ends the run: a dial or connection is hung up. Once the connection had
    // come up, waits (without limit) until the hang-up is done and the run
    // has ended or reached its error report.
    void Stop();

    void OnRasEvent(uint32_t message, uint32_t state, uint32_t error, uint32_t extendedError) override;

    std::string ErrorText() const;
    uint32_t LastDialError() const { return m_lastDialError.load(); }
    bool WasConnected() const { return m_wasConnected.load(); }
    const carddash::CConnectionRecordList &Records() const { return m_records; }
    carddash::CRasConnection &Connection() { return m_connection; }
    bool HasService() const { return m_service != nullptr; }

protected:
    uint32_t Run() override;

private:
    bool OpenDevice();
    bool WaitForCard();
    // False when the run ends with a failure (its text, if any, set).
    bool Connect();
    bool DialOnce();
    // The status of the connection as the loops judge it: false on an
    // error, whose text is then set.
    bool ReadStatus(uint32_t &state);
    void HangUp();
    void SetErrorText(std::string text);
    void Report(const std::string &text) { m_listener.ShowStatus(text); }
    bool Stopped() const { return m_stop.IsSet(); }

    IConnectMsgListener &m_listener;
    platform::IDeviceEnumerator &m_devices;
    std::unique_ptr<carddash::IServiceLibrary> m_library;
    std::function<void()> m_closeRequest;
    carddash::CConnectionSettings m_settings;  // the run's own
    carddash::CConnectionRecordList m_records; // has its own lock
    carddash::CRasConnection m_connection;     // dialed and hung up by the run only
    IDMService *m_service = nullptr;           // the run's; released by the destructor
    platform::Event m_connected{true, false};
    platform::Event m_stop{true, false};
    // Set once the run is past its hang-up (or never dialed): what Stop waits for.
    platform::Event m_doneDialing{true, false};
    std::atomic<uint32_t> m_lastDialError{0};
    std::atomic<bool> m_wasConnected{false};
    mutable std::mutex m_errorLock;
    std::string m_errorText; // guarded by m_errorLock
};

} // namespace quickdial
