// Control lines from standard input and from socket clients: one line in,
// one answer line out, in the order they arrive.
#include "ControlServer.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace cardsim {
namespace {

// A peer that sends this much without a line end is dropped.
constexpr size_t kMaxLine = 64 * 1024;

// Loops until every byte is out, resuming after partial writes and EINTR; 0 or any other error
// gives false. Sockets use send with MSG_NOSIGNAL, so a vanished peer yields an error rather than
// SIGPIPE. Standard output needs write, since send fails on anything but a socket.
bool WriteAll(int fd, const std::string &text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = fd == STDOUT_FILENO ? write(fd, text.data() + done, text.size() - done)
                                        : send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FillAddress(const std::string &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating NUL, so the longest accepted path is one
    // byte shorter than the field. An empty path is refused.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

ControlServer::~ControlServer()
{
    for (auto &client : m_clients) close(client.fd);
    if (m_listenFd >= 0) {
        close(m_listenFd);
        // Reached only after a successful Listen, so the path removed is the socket this server
        // bound.
        unlink(m_socketPath.c_str());
    }
}

bool ControlServer::Listen(const std::string &path, std::string &error)
{
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        error = "socket path too long or empty: " + path;
        return false;
    }
    struct stat st {};
    // lstat does not follow links, so a symbolic link counts as a non-socket and is refused. An
    // existing socket is probed with connect: success means a live server, and failure means it is
    // stale and is unlinked before bind.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool alive =
            probe >= 0 && connect(probe, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (probe >= 0) close(probe);
        if (alive) {
            error = path + " is in use by another card";
            return false;
        }
        unlink(path.c_str());
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Nobody else may steer the card: the socket is created without any
    // access for others and then narrowed to read and write for the user.
    mode_t old = umask(0077);
    int rc = bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    umask(old);
    if (rc != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        close(fd);
        // Unlinks only when bind created the file; a failed bind left nothing to remove.
        if (rc == 0) unlink(path.c_str());
        return false;
    }
    m_listenFd = fd;
    m_socketPath = path;
    return true;
}

// For input "a\r\nb" it answers "a" with the CR dropped and leaves "b" for the next read. A failed
// write stops at once; otherwise an unfinished tail over kMaxLine bytes gives false.
bool ControlServer::ServeLines(std::string &input, int outFd)
{
    size_t end;
    while ((end = input.find('\n')) != std::string::npos) {
        std::string line = input.substr(0, end);
        input.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        if (!WriteAll(outFd, m_card.Control(line) + "\n")) return false;
    }
    return input.size() <= kMaxLine;
}

void ControlServer::Accept()
{
    for (;;) {
        // The listening socket is non-blocking, so the loop takes every pending connection and
        // ends on EAGAIN or any other error.
        int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        m_clients.push_back(Client{fd, std::string()});
    }
}

void ControlServer::CloseClient(size_t index)
{
    close(m_clients[index].fd);
    // Erasing shifts later clients down one place; Run walks the list backwards so its remaining
    // indexes stay valid.
    m_clients.erase(m_clients.begin() + static_cast<std::ptrdiff_t>(index));
}

void ControlServer::Run(int signalFd, bool quitOnStdinEof)
{
    bool stdinOpen = true;
    std::string stdinInput;
    short quitEvents = 0;
    int quitFd = m_card.QuitRequested().PollFd(quitEvents);
    std::vector<pollfd> fds;
    for (;;) {
        if (m_card.QuitRequested().TryAcquire()) return;
        // Fixed slots: quit, signals, standard input, listening socket; then the clients.
        fds.assign({{quitFd, quitEvents, 0},
                    {signalFd, POLLIN, 0},
                    {stdinOpen ? STDIN_FILENO : -1, POLLIN, 0},
                    {m_listenFd, POLLIN, 0}});
        for (const auto &client : m_clients) fds.push_back({client.fd, POLLIN, 0});
        // poll ignores a negative fd, as standard input gets after its end or the listener when
        // none was opened. On EINTR every revents is still 0 from assign, so nothing is handled
        // and the loop waits again.
        if (poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) return;
        // Any pending SIGINT or SIGTERM ends Run; the signal itself is never read from the fd.
        if (fds[1].revents & POLLIN) return;

        char buffer[4096];
        if (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) {
            ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
            if (n > 0) {
                stdinInput.append(buffer, static_cast<size_t>(n));
                // Standard input is never dropped, so an over-long line only discards the buffered
                // text.
                if (!ServeLines(stdinInput, STDOUT_FILENO)) stdinInput.clear();
            } else if (n == 0 || errno != EINTR) {
                stdinOpen = false;
                if (quitOnStdinEof) return;
            }
        }
        // Clients first, so that the indexes still match fds; new ones join after.
        for (size_t i = m_clients.size(); i-- > 0;) {
            if (!(fds[4 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = recv(m_clients[i].fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (n <= 0) {
                CloseClient(i);
                continue;
            }
            m_clients[i].input.append(buffer, static_cast<size_t>(n));
            if (!ServeLines(m_clients[i].input, m_clients[i].fd)) CloseClient(i);
        }
        if (fds[3].revents & POLLIN) Accept();
    }
}

} // namespace cardsim
