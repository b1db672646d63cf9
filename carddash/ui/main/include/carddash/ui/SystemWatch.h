// What the main window hears from the system: the card's removal (the
// device monitor, on a thread of its own) and the request to suspend
// (logind's PrepareForSleep on the system bus). Both post their message to
// the window: 1059 and 1051.
#pragma once

#include "carddash/ui/WindowBase.h"
#include "platform/CThread.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Sync.h"

#include <QObject>

#include <memory>

namespace carddash::ui {

class CDeviceWatch : private CThread {
public:
    // Starts watching; without a monitor nothing is watched.
    CDeviceWatch(platform::IDeviceEnumerator &devices, CWindowHandle window);
    ~CDeviceWatch();

private:
    uint32_t Run() override;
    std::unique_ptr<platform::IDeviceMonitor> m_monitor;
    CWindowHandle m_window;
    platform::Event m_stop{true, false};
};

class CSuspendWatch : public QObject {
    Q_OBJECT
public:
    explicit CSuspendWatch(CWindowHandle window);
    // Whether logind's signal is heard (no system bus: false).
    bool Listening() const { return m_listening; }

private slots:
    void PrepareForSleep(bool start);

private:
    CWindowHandle m_window;
    bool m_listening = false;
};

} // namespace carddash::ui
