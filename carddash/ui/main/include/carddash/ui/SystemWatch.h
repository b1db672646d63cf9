// What the main window hears from the system: the card's removal (the
// device monitor, on a thread of its own) and the request to suspend
// (logind's PrepareForSleep on the system bus). Each tells its owner
// through a callback that may run on any thread and must only post.
#pragma once

#include "platform/CThread.h"
#include "platform/DeviceEnumerator.h"
#include "platform/Sync.h"

#include <QObject>

#include <functional>
#include <memory>

namespace carddash::ui {

class CDeviceWatch : private CThread {
public:
    // Starts watching; without a monitor nothing is watched. removed runs
    // on the watch's thread for every device that went away.
    CDeviceWatch(platform::IDeviceEnumerator &devices, std::function<void()> removed);
    ~CDeviceWatch();

private:
    uint32_t Run() override;
    std::unique_ptr<platform::IDeviceMonitor> m_monitor;
    std::function<void()> m_removed;
    platform::Event m_stop{true, false};
};

// While it lives, the watch holds a logind "delay" inhibitor of sleep, so
// that the system waits (up to logind's own bound) until the program has
// hung up and stored its records; the inhibitor goes with the watch, which
// the program drops as it ends.
class CSuspendWatch : public QObject {
    Q_OBJECT
public:
    // suspending runs (on the window's thread) when the system is about to sleep.
    explicit CSuspendWatch(std::function<void()> suspending);
    ~CSuspendWatch() override;
    // Whether logind's signal is heard (no system bus: false).
    bool Listening() const { return m_listening; }
    // Whether logind granted the delay inhibitor (asked for without blocking).
    bool Inhibiting() const { return m_inhibitor >= 0; }

private slots:
    void PrepareForSleep(bool start);

private:
    void TakeInhibitor();
    void ReleaseInhibitor();

    std::function<void()> m_suspending;
    bool m_listening = false;
    int m_inhibitor = -1; // the file descriptor logind gave; closing it releases
};

} // namespace carddash::ui
