// The second start's request to show the running program's window, over a
// local socket of the private runtime folder.
#include "carddash/app/ShowRequests.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace carddash {
namespace {

constexpr const char *kSocketName = "VelmaritEVDOCard.show";

bool FillAddress(const std::string &path, sockaddr_un &address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

std::string ShowRequestPath(const std::string &folder)
{
    if (folder.empty()) return {};
    const std::string path = folder + "/" + kSocketName;
    sockaddr_un address;
    return FillAddress(path, address) ? path : std::string();
}

bool AskRunningProgramToShow(const std::string &folder)
{
    sockaddr_un address;
    if (!FillAddress(ShowRequestPath(folder), address)) return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // The connection is the request: a program that is busy (in its
    // start-up) takes it from its backlog later.
    const bool asked = connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    close(fd);
    return asked;
}

CShowRequests::CShowRequests(const std::string &folder, std::function<void()> show) : m_show(std::move(show))
{
    sockaddr_un address;
    const std::string path = ShowRequestPath(folder);
    if (!FillAddress(path, address)) return;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // The holder of the lock is the only listener: what is there was left
    // by one that ended.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CShowRequests::Accept);
}

CShowRequests::~CShowRequests()
{
    m_notifier.reset();
    if (m_fd < 0) return;
    close(m_fd);
    unlink(m_path.c_str());
}

void CShowRequests::Accept()
{
    bool asked = false;
    for (int peer; (peer = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
        ucred credentials{};
        socklen_t size = sizeof credentials;
        if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid())
            asked = true;
        close(peer);
    }
    // Several starts in a row show the window once.
    if (asked && m_show) m_show();
}

} // namespace carddash
