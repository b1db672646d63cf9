// CDeviceWatch: device arrivals and removals watched on a thread of its own.
// Each batch of events the monitor gives goes to the handler on that thread;
// the handler must only hand them on (post to a window, queue), never block.
#pragma once

#include "platform/CThread.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Sync.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {

class CDeviceWatch : private CThread {
public:
    using Handler = std::function<void(const std::vector<DeviceEvent> &events)>;

    // Starts watching; a source that cannot watch (no monitor) leaves the
    // watch idle.
    CDeviceWatch(IDeviceEnumerator &devices, Handler handler);
    // Ends the thread; no handler call runs after it has returned.
    ~CDeviceWatch() override;
    CDeviceWatch(const CDeviceWatch &) = delete;
    CDeviceWatch &operator=(const CDeviceWatch &) = delete;

    bool Watching() const { return IsRunning(); }

private:
    uint32_t Run() override;

    std::unique_ptr<IDeviceMonitor> m_monitor;
    Handler m_handler;
    Event m_stop{true, false};
};

} // namespace platform
