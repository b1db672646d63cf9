// The dial-up connection and the process-wide dispatcher that routes the
// dial-up layer's events to the connection's listener.
#include "card/RasConnection.h"

#include "card/CoreNames.h"
#include "platform/Clock.h"
#include "platform/Registry.h"

#include <algorithm>

namespace carddash {
namespace {

// Time between status polls in HangUp while it waits for the platform to give up the handle.
constexpr uint32_t kHangUpPollMs = 10;

} // namespace

// Starts from Automatic and keeps it when the config key or the value cannot be read. Otherwise
// the result is whatever ParseRasBackend leaves in backend.
platform::RasBackend ConfiguredRasBackend()
{
    platform::RegistryKey key;
    std::string text;
    platform::RasBackend backend = platform::RasBackend::Automatic;
    if (key.Open(platform::RegHive::LocalMachine, kConfigKey) && key.QueryString(kValueRasBackend, text))
        platform::ParseRasBackend(text, backend);
    return backend;
}

// The meter is given this connection, and it reads its byte counters through it.
CRasConnection::CRasConnection() : m_meter(*this) {}

// Unregistering here keeps the dispatcher from holding a pointer to a destroyed connection.
// Removing a connection that was never registered changes nothing.
CRasConnection::~CRasConnection()
{
    CRasDispatcher::Instance().Unregister(this);
}

bool CRasConnection::Dial(const CConnectionSettings &settings, uint32_t options)
{
    // A non-zero handle means a dial is in progress or connected. A second Dial is refused, and
    // the last start error is left as it was.
    if (m_handle.load() != 0) return false;
    m_startError.store(0);
    CRasEntryWriter writer(settings.modemDeviceName, settings.entryName);
    if (!writer.Write(settings.phoneNumber, settings.staticIp, settings.primaryDns, settings.secondaryDns,
                      settings.userName, settings.password, options)) {
        // Any failure in writing the entry is reported as this one error, whichever step failed.
        m_startError.store(platform::kRasErrorCannotWritePhonebook);
        return false;
    }
    platform::RasDialParams params{settings.entryName, settings.phoneNumber, "", settings.userName,
                                   settings.password, ""};
    CRasDispatcher &dispatcher = CRasDispatcher::Instance();
    // The lock is held until the connection is registered, so that the
    // dial's first events wait for it instead of being lost.
    platform::CSLock lock(dispatcher.Lock());
    platform::RasHandle handle = 0;
    const uint32_t result = dispatcher.Ras().Dial(
        params,
        [&dispatcher](platform::RasHandle h, uint32_t message, uint32_t state, uint32_t error, uint32_t extended) {
            dispatcher.Dispatch(h, message, state, error, extended);
        },
        handle);
    // On a failed start, the platform's result becomes the start error. The handle is not stored
    // and the connection is not registered, so no events reach its listener.
    if (result != platform::kRasOk) {
        m_startError.store(result);
        return false;
    }
    // The handle is stored before registering. Dispatch matches connections by Handle(), so the
    // first events, released when the lock goes, find this connection.
    m_handle.store(handle);
    dispatcher.Register(this);
    return true;
}

void CRasConnection::HangUp()
{
    const platform::RasHandle handle = m_handle.load();
    if (handle == 0) return;
    platform::IRas &ras = CRasDispatcher::Instance().Ras();
    ras.HangUp(handle);
    platform::RasConnStatus status;
    // Hangs up again every 10 ms until the platform reports the handle invalid. There is no upper
    // bound on how long this waits.
    while (ras.GetConnectStatus(handle, status) != platform::kRasErrorInvalidHandle) {
        platform::SystemClock().SleepMs(kHangUpPollMs);
        ras.HangUp(handle);
    }
    // The handle is cleared only after the platform has forgotten it, so Dial keeps refusing until
    // the hang-up is complete.
    m_handle.store(0);
    CRasDispatcher::Instance().Unregister(this);
}

// When the platform reports the handle invalid (including handle 0 after HangUp), this returns
// kRasDisconnected and leaves error untouched.
uint32_t CRasConnection::GetStatus(uint32_t &error)
{
    platform::RasConnStatus status;
    if (CRasDispatcher::Instance().Ras().GetConnectStatus(m_handle.load(), status) ==
        platform::kRasErrorInvalidHandle)
        return platform::kRasDisconnected;
    error = status.error;
    return status.state;
}

bool CRasConnection::ReadCounters(uint64_t &sent, uint64_t &received)
{
    // Returns false, with sent and received unchanged, when no statistics source is available or
    // the statistics call fails.
    platform::IRas *ras = CRasDispatcher::Instance().GetStatisticsEntry();
    if (!ras) return false;
    platform::RasStatistics statistics;
    if (ras->GetConnectionStatistics(m_handle.load(), statistics) != platform::kRasOk) return false;
    sent = statistics.bytesXmited;
    received = statistics.bytesRcved;
    return true;
}

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
CRasDispatcher &CRasDispatcher::Instance()
{
    static CRasDispatcher dispatcher;
    return dispatcher;
}

// The back end owned here is used unless UseRas installs another one.
CRasDispatcher::CRasDispatcher() : m_own(platform::CreateRas(ConfiguredRasBackend())) {}

void CRasDispatcher::Register(CRasConnection *connection)
{
    platform::CSLock lock(m_lock);
    m_connections.push_back(connection);
}

void CRasDispatcher::Unregister(CRasConnection *connection)
{
    platform::CSLock lock(m_lock);
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection), m_connections.end());
}

platform::IRas *CRasDispatcher::GetStatisticsEntry()
{
    // Both back ends of the platform answer the statistics call.
    return &Ras();
}

// A back end set by UseRas takes precedence. Storing nullptr returns to the owned one.
platform::IRas &CRasDispatcher::Ras()
{
    platform::IRas *ras = m_ras.load();
    return ras ? *ras : *m_own;
}

void CRasDispatcher::UseRas(platform::IRas *ras)
{
    m_ras.store(ras);
}

// Events whose handle matches no registered connection, or whose connection has no listener, are
// dropped.
void CRasDispatcher::Dispatch(platform::RasHandle handle, uint32_t message, uint32_t state, uint32_t error,
                              uint32_t extendedError)
{
    IRasListener *listener = nullptr;
    {
        platform::CSLock lock(m_lock);
        // If several registered connections carry the same handle, the last one matched wins.
        for (CRasConnection *connection : m_connections)
            if (connection->Handle() == handle) listener = connection->Listener();
    }
    // The listener is called after the lock is released, so its handling does not hold up
    // Register, Unregister or other events.
    if (listener) listener->OnRasEvent(message, state, error, extendedError);
}

} // namespace carddash
