// One port of the simulated card: a pseudo-terminal whose master side the
// card reads and writes, and a symbolic link with a stable name that points
// at its slave side, which clients open like a serial device.
#pragma once

#include <string>

namespace cardsim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort() { Close(); }
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    // Creates the pseudo-terminal (slave in raw mode, so the line discipline
    // never echoes) and points linkPath at its slave. Refuses to replace
    // anything at linkPath but a symbolic link. 0 or an error number.
    int Open(const std::string &linkPath);
    // Removes the link (when it still points at this port's slave) and closes
    // both sides: a client that has the slave open sees hang-up.
    void Close();

    // Takes or gives back the exclusive lock (flock) that a program holding
    // the port has, so that other programs that open it exclusively are
    // refused as on a port in use. False when another open of the port
    // holds the lock already.
    bool Hold(bool hold);
    bool Held() const { return m_held; }

    bool IsOpen() const { return m_master >= 0; }
    int MasterFd() const { return m_master; } // non-blocking
    const std::string &SlavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    // Kept open so that the master never sees hang-up while clients close
    // and reopen the port.
    int m_slave = -1;
    bool m_held = false;
    std::string m_slavePath;
    std::string m_linkPath;
};

} // namespace cardsim
