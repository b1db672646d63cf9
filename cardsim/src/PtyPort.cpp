// Pseudo-terminal ports with stable link names.
#include "PtyPort.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace cardsim {
namespace {

// Returns 0 or an error number; it returns EEXIST when something other than a symbolic link is at
// linkPath, so files and directories are never replaced.
int PointLinkAt(const std::string &linkPath, const std::string &target)
{
    struct stat st {};
    if (lstat(linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) return EEXIST;
    // Link beside the final name, then rename over it, so that the name never
    // points nowhere while a previous link is being replaced.
    std::string temp = linkPath + ".new";
    // A leftover temporary link would make symlink fail with EEXIST.
    unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0) return errno;
    if (rename(temp.c_str(), linkPath.c_str()) != 0) {
        int err = errno;
        unlink(temp.c_str());
        return err;
    }
    return 0;
}

int MakeRaw(int fd)
{
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return errno;
    cfmakeraw(&tio);
    // Raw input in which a read returns as soon as one byte is there; 115200 is the speed that a
    // client querying it sees.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return errno;
    return 0;
}

} // namespace

int PtyPort::Open(const std::string &linkPath)
{
    Close();
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return errno;
    char name[PATH_MAX];
    int err = 0;
    // errno comes from whichever call failed first; the master is made non-blocking for the card's
    // own reads and writes.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0 ||
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK) != 0)
        err = errno;
    int slave = -1;
    if (err == 0) {
        slave = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (slave < 0) err = errno;
    }
    // Raw mode is set on the slave, where the line discipline acts.
    if (err == 0) err = MakeRaw(slave);
    // The link is made last, so a failure before it leaves no link; on failure both descriptors
    // are closed and the port stays closed, since Close ran first.
    if (err == 0) err = PointLinkAt(linkPath, name);
    if (err != 0) {
        if (slave >= 0) close(slave);
        close(master);
        return err;
    }
    m_master = master;
    m_slave = slave;
    m_slavePath = name;
    m_linkPath = linkPath;
    return 0;
}

bool PtyPort::Hold(bool hold)
{
    if (hold == m_held) return true;
    if (m_slave < 0) return false;
    // LOCK_NB makes a lock held by another open fail at once instead of waiting.
    if (flock(m_slave, hold ? LOCK_EX | LOCK_NB : LOCK_UN) != 0) return false;
    m_held = hold;
    return true;
}

void PtyPort::Close()
{
    if (m_master < 0) return;
    char target[PATH_MAX];
    ssize_t n = readlink(m_linkPath.c_str(), target, sizeof target - 1);
    // The link is only removed while it still points at this slave, so a link that another port
    // has taken over stays in place.
    if (n >= 0 && std::string(target, static_cast<size_t>(n)) == m_slavePath) unlink(m_linkPath.c_str());
    close(m_slave);
    close(m_master);
    m_master = -1;
    m_slave = -1;
    m_held = false;
    m_slavePath.clear();
    m_linkPath.clear();
}

} // namespace cardsim
