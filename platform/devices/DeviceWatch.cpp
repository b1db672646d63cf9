/*
 * Runs a watch loop over the enumerator's monitor and hands each non-empty batch of events to the
 * handler; the loop starts only when a monitor exists and ends once the destructor signals stop.
 */
#include "platform/DeviceWatch.h"

#include "platform/Clock.h"

namespace platform {

CDeviceWatch::CDeviceWatch(IDeviceEnumerator &devices, Handler handler)
    : m_monitor(devices.CreateMonitor()), m_handler(std::move(handler))
{
    if (m_monitor) Start();
}

CDeviceWatch::~CDeviceWatch()
{
    m_stop.Set();
    Wait(kInfinite);
}

uint32_t CDeviceWatch::Run()
{
    for (;;) {
        if (WaitLong({&m_stop, m_monitor.get()}, kInfinite) != kWaitObject0 + 1) return 0;
        const std::vector<DeviceEvent> events = m_monitor->ReadEvents();
        if (!events.empty()) m_handler(events);
    }
}

} // namespace platform
