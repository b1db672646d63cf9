// SIGTERM and SIGHUP for the programs' window thread: a logout or a kill
// becomes a call there (platform/TerminationSignals.h), which saves the
// user's files and ends the program.
#pragma once

#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <functional>

namespace carddash {

class CTerminationWatch {
public:
    // onSignal runs on the thread that makes the watch, with the signal.
    explicit CTerminationWatch(std::function<void(int signal)> onSignal);
    CTerminationWatch(const CTerminationWatch &) = delete;
    CTerminationWatch &operator=(const CTerminationWatch &) = delete;

private:
    platform::CTerminationSignals m_signals;
    QSocketNotifier m_notifier;
    std::function<void(int)> m_onSignal;
};

// What the programs do on the signal: every registered store saves
// (platform::SaveAllUserFiles), then every event loop of the thread ends,
// modal ones included, so that the program returns from its main window
// and ends as when it is closed, without questions.
void SaveAndQuit();

} // namespace carddash
