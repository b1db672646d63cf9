// CMobileManager: the dashboard's device session. It finds the card, loads
// the service library and creates the root service on the right port and
// speed (with long retry windows), waits until the card answers, probes the
// PC audio path, polls the network for the main window, and releases
// everything in a fixed order. Its owner (the main window) receives the
// session's numbered messages.
//
// Threads: the session belongs to its owner's thread, but the dial thread
// releases the service for the connection and opens the device again after
// the hang-up. What the dial thread changes (the service, the error text,
// the settings, the polling switch) is therefore only changed under the
// session's state lock, and PollNetwork uses the service under it, so that
// the service cannot be released while a poll runs in it.
#pragma once

#include "card/CardWorker.h"
#include "card/ConnectionRecords.h"
#include "card/ConnectionSettings.h"
#include "card/DashEvents.h"
#include "card/DialThread.h"
#include "card/RasConnection.h"
#include "card/ServiceLibrary.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ISoundKit;
class IVoiceService;

namespace carddash {

constexpr uint32_t kServiceWindowMs = 45000;
constexpr uint32_t kCardWaitMs = 30000;
constexpr uint32_t kPcmciaRestartPauseMs = 500;
constexpr uint32_t kAudioProbePauseMs = 100;
constexpr int kAudioProbeRounds = 50;
// Pause between two attempts that failed at once (no port, no answer).
constexpr uint32_t kRetryPauseMs = 100;
constexpr int kRelayerBaud = 230400;
constexpr int kSystemModeNoService = 3;

constexpr int kTextPortNotOpened = 245;    // no port of the card can be opened
constexpr int kTextCardNotAnswering = 718; // its port opens, the card answers nothing: off or silent
constexpr int kTextRemoveRuim = 560;  // remove the UIM card and try again

constexpr const char *kDevServiceLibrary = "DevService.dll";
constexpr const char *kRelayerLibrary = "Relayer.dll";

// The main window as the session sees it: the sink of the session's events
// (any thread). The Show calls come from the dial thread, and the window
// marshals them to its own thread.
class IMobileManagerOwner : public IDashEventSink {
public:
    // The window handle the audio channel is opened for.
    virtual void *WindowHandle() = 0;
    // A message box with a text of the text table.
    virtual void ShowErrorMessage(int textNumber) = 0;
    // The connect panel's hang-up and reconnecting states, and a dial error text.
    virtual void ShowHangUpDisplay() = 0;
    virtual void ShowReconnectingDisplay() = 0;
    virtual void ShowDialError(const std::string &text) = 0;

protected:
    ~IMobileManagerOwner() = default;
};

// The sound library as the session uses it: created for the interface-2
// port, kept only when all four of its components are ready.
class ISoundLibrary {
public:
    virtual ~ISoundLibrary() = default;
    // Creates the object and opens its audio channel for the window; false
    // when there is no ready sound object (the session then has no PC audio).
    virtual bool Open(const std::string &port, int baud, void *window) = 0;
    virtual void Close() = 0;
    // Starts and stops carrying a connected call's audio through the open
    // channel; false when there is no channel.
    virtual bool StartAudio() { return false; }
    virtual void StopAudio() {}
    // The call volume's range, the call volume and the microphone mute of
    // the audio path; false without a sound object.
    virtual bool GetVolumeRange(int &first, int &second)
    {
        (void)first;
        (void)second;
        return false;
    }
    virtual bool SetVolume(int volume)
    {
        (void)volume;
        return false;
    }
    virtual bool SetMute(bool on)
    {
        (void)on;
        return false;
    }
};

// What holds on to parts of the service (the call manager's voice service,
// the message handlers): told of every service the session opens and of its
// end, so that nothing is left registered with, or pointing into, a service
// that is gone.
class IServiceClient {
public:
    // The device opened with this service: at start-up on the window's
    // thread, after a hang-up on the dial thread.
    virtual void OnServiceOpened(IDMService &service) = 0;
    // The service is about to be freed; nothing of it may be used after
    // this returns.
    virtual void OnServiceClosing(IDMService &service) = 0;
    // The device opened again after a dial-up connection (on the dial
    // thread): what was missed while the connection had the port.
    virtual void OnReopenedAfterHangUp() {}

protected:
    ~IServiceClient() = default;
};

// Signal smoothing over the last four levels.
class CSignalHistory {
public:
    int Add(int level);

private:
    std::deque<int> m_levels;
};

class CMobileManager : public IRasListener, private IDialHost {
public:
    CMobileManager(IMobileManagerOwner &owner, platform::IDeviceEnumerator &devices,
                   std::unique_ptr<IServiceLibrary> library, std::unique_ptr<ISoundLibrary> sound);
    ~CMobileManager();
    CMobileManager(const CMobileManager &) = delete;
    CMobileManager &operator=(const CMobileManager &) = delete;

    // On the owner's thread at start-up, on the dial thread after a hang-up.
    // Its retries end at once when Shutdown is called.
    bool OpenDevice();
    // Timer 1004: does nothing while the dial-up connection has the modem
    // port (from the release of the service until the device is open again).
    void PollNetwork();
    // The dial-up connection: its thread, and ending it at program exit.
    // The thread dials with a copy of the settings taken here.
    bool StartDialThread();
    void Disconnect() { m_dialThread.Stop(); }
    // Ends the dial thread within 5000 ms in every state, a reopen of the
    // device after a hang-up included.
    void Shutdown();
    int DialState() const { return m_dialThread.DialState(); }
    bool WasConnected() const { return m_dialThread.WasConnected(); }
    uint32_t LastDialError() const { return m_dialThread.LastDialError(); }
    CRasConnection &Connection() { return m_connection; }
    CConnectionRecordList &Records() { return m_records; }

    // Dial-up events, on the dial-up callback thread.
    void OnRasEvent(uint32_t message, uint32_t state, uint32_t error, uint32_t extendedError) override;
    bool UsesRelayer() const;

    // The service, or null. Valid on the owner's thread while no dial
    // thread runs; the dial thread may release it at any time.
    IDMService *Service() const;
    // The settings for the owner's thread to read and change while no dial
    // thread runs; SettingsCopy takes a consistent copy at any time.
    CConnectionSettings &Settings() { return m_settings; }
    CConnectionSettings SettingsCopy() const;
    // Whether the card's devices are detected now (any thread): false once
    // it was pulled out.
    bool IsCardDetected() const;
    std::string ErrorText() const;
    const std::string &NetworkName() const { return m_networkName; }
    void SetNetworkName(const std::string &name) { m_networkName = name; }
    bool AudioPathAvailable() const { return m_audioPath.load(); }
    bool OutgoingCallLocked() const { return m_outgoingLocked.load(); }
    bool IncomingCallLocked() const { return m_incomingLocked.load(); }
    bool LockQueryOk() const { return m_lockQueryOk.load(); }
    int CurrentSignalLevel() const { return m_signalLevel; }
    // Those told of every service opened and closed (the order they were
    // added; a client added while a service is open hears of it at once).
    void AddServiceClient(IServiceClient *client);
    void RemoveServiceClient(IServiceClient *client);
    // The session's thread for card work the window must not wait for.
    CCardWorker &Worker() { return m_worker; }
    // Held around every storage selection and the card command that depends
    // on it (messages and phonebooks), whichever thread runs them: the card
    // has one selected storage of each kind.
    std::recursive_mutex &CardLock() { return m_cardLock; }
    // The audio path of a connected call through the PC's sound library.
    bool StartAudioPath();
    void StopAudioPath();
    bool HasSoundChannel() const { return m_sound && m_soundOpen; }
    // The opened sound library (null without one): the dial pad's volume and mute.
    ISoundLibrary *SoundLibrary() const { return m_soundOpen ? m_sound.get() : nullptr; }

    // Exposed for tests of the individual steps.
    bool LoadService();
    bool WaitForCard();
    IDMService *CreateWithBaudCheck(int baud);
    bool RestartPcmciaCard();

private:
    // What the dial thread asks of the session.
    bool FindModemName() override;
    void ShowErrorMessage(int textNumber) override { m_owner.ShowErrorMessage(textNumber); }
    bool UsesDevService() override { return m_dialSettings.interface1Port.empty(); }
    void ReleaseServiceForDialing() override;
    void ShowHangUpDisplay() override { m_owner.ShowHangUpDisplay(); }
    void ShowReconnectingDisplay() override { m_owner.ShowReconnectingDisplay(); }
    void ShowDialError(const std::string &text) override { m_owner.ShowDialError(text); }
    void ReopenDevice() override;
    void PostDialEnded(bool errorStays) override { m_owner.Post(events::DialEnded{errorStays}); }

    bool LoadLibraryOnce(const CConnectionSettings &settings);
    // portOpened: set when the library gave a service (the port opened),
    // whether or not the card answered its speed query.
    IDMService *CreateWithBaudCheck(const std::string &port, int baud, bool &portOpened);
    void ReleaseService();
    bool ProbeAudioPath(IDMCommon &common);
    std::vector<IServiceClient *> Clients() const;
    void TellOpened(IDMService &service);
    void TellClosing(IDMService &service);
    void SetError(int textNumber);
    void SetErrorText(const std::string &text);
    // A pause of the retries; true when Shutdown ended it (stop retrying).
    bool PauseRetries(uint32_t milliseconds);
    bool ShutdownRequested();

    IMobileManagerOwner &m_owner;
    platform::IDeviceEnumerator &m_devices;
    // Guards what the dial thread changes while the owner's thread may read
    // it: m_settings (changes from the dial thread), m_service, m_errorText,
    // m_pollingStopped. PollNetwork holds it while it uses the service.
    mutable std::mutex m_stateLock;
    CConnectionSettings m_settings;
    // The dial thread's copy, taken by StartDialThread before the thread
    // starts; only the dial thread uses it while the thread runs.
    CConnectionSettings m_dialSettings;
    std::string m_networkName; // the stored network name "ZFNM"
    // Used by OpenDevice on one thread at a time: the owner's before any
    // dial thread, the dial thread while it runs, the owner's after it.
    std::unique_ptr<IServiceLibrary> m_library;
    std::unique_ptr<ISoundLibrary> m_sound;
    bool m_soundOpen = false;
    mutable std::mutex m_clientsLock;
    std::vector<IServiceClient *> m_clients; // guarded by m_clientsLock
    std::recursive_mutex m_cardLock;
    std::string m_libraryFile; // the library chosen the first time
    IDMService *m_service = nullptr; // guarded by m_stateLock
    std::string m_errorText;         // guarded by m_stateLock
    bool m_pollingStopped = false;   // guarded by m_stateLock
    std::atomic<bool> m_outgoingLocked{false}, m_incomingLocked{false}, m_lockQueryOk{false};
    std::atomic<bool> m_audioPath{false};
    // Signalled by Shutdown: the retries of OpenDevice stop at once.
    platform::Event m_shutdown{true, false};
    CSignalHistory m_signalHistory; // the owner's thread only
    int m_signalLevel = 0;          // the owner's thread only
    CConnectionRecordList m_records;
    CRasConnection m_connection;
    CDialThread m_dialThread{*this, m_dialSettings, m_connection, m_records};
    // Last: its jobs use the members above, and it ends (joined) first.
    CCardWorker m_worker;
};

} // namespace carddash
