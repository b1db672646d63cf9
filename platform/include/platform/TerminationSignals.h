// SIGTERM and SIGHUP (a logout, a shutdown, kill) as an event for the
// window thread: the handler only writes the signal's number to a pipe;
// the program watches the pipe's read end and does the work there (saves
// the user's files, ends).
#pragma once

namespace platform {

class CTerminationSignals {
public:
    // Installs the handlers (one object per process at a time).
    CTerminationSignals();
    // Restores the handlers that were there before.
    ~CTerminationSignals();
    CTerminationSignals(const CTerminationSignals &) = delete;
    CTerminationSignals &operator=(const CTerminationSignals &) = delete;

    // Readable when a signal arrived; -1 when the pipe could not be made.
    int Fd() const;
    // The last signal that arrived since the previous call, 0 when none.
    int Take();
};

} // namespace platform
