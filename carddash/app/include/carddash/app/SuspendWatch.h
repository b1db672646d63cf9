// The request to suspend, as both programs hear it: logind's
// PrepareForSleep on the system bus, told to the owner on the window's
// thread (the programs hang up and end rather than sleep online).
#pragma once

#include <QObject>

#include <functional>

namespace carddash {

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

} // namespace carddash
