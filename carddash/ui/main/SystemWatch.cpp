// The card's removal and the system's suspend, posted to the main window.
#include "carddash/ui/SystemWatch.h"

#include "platform/Clock.h"

#include <QDBusConnection>

namespace carddash::ui {

// Without a monitor no thread is started and no removal is ever reported.
CDeviceWatch::CDeviceWatch(platform::IDeviceEnumerator &devices, std::function<void()> removed)
    : m_monitor(devices.CreateMonitor()), m_removed(std::move(removed))
{
    if (m_monitor) Start();
}

CDeviceWatch::~CDeviceWatch()
{
    // The stop event is set first so that Run's wait returns, and then the thread is waited for.
    m_stop.Set();
    Wait(platform::kInfinite);
}

uint32_t CDeviceWatch::Run()
{
    for (;;) {
        // The stop event is wait object 0 and the monitor is object 1; only the monitor's signal
        // goes on, and any other result ends the thread. Each removal in a batch calls the
        // callback on this thread.
        if (platform::WaitLong({&m_stop, m_monitor.get()}, platform::kInfinite) != platform::kWaitObject0 + 1) return 0;
        for (const platform::DeviceEvent &event : m_monitor->ReadEvents())
            if (event.change == platform::DeviceChange::Removal) m_removed();
    }
}

CSuspendWatch::CSuspendWatch(std::function<void()> suspending) : m_suspending(std::move(suspending))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    // Without the system bus there is no suspend notice, and m_listening keeps its default.
    if (!bus.isConnected()) return;
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(PrepareForSleep(bool)));
}

// PrepareForSleep carries true before sleeping and false after waking; only true calls the
// callback.
void CSuspendWatch::PrepareForSleep(bool start)
{
    // The program ends rather than sleep with an open connection.
    if (start && m_suspending) m_suspending();
}

} // namespace carddash::ui
