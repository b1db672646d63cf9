// A deliberately small serial client for the card's tests: it opens a port
// link like any program would (raw termios, non-blocking), writes command
// lines and collects bytes with poll time-outs. It shares nothing with the
// engine, so the card is checked against the bytes themselves.
#pragma once

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace cardsim::test {

class RawClient {
public:
    explicit RawClient(const std::string &path)
    {
        m_fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0) return;
        termios tio{};
        tcgetattr(m_fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(m_fd, TCSANOW, &tio);
    }
    ~RawClient()
    {
        if (m_fd >= 0) close(m_fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    bool Write(const std::string &bytes) const
    {
        return write(m_fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until the collected bytes end a final result ("OK", "ERROR",
    // "+CME ERROR: n" or "+CMS ERROR: n", framed, or the speed query's
    // "+IPR: n" line) or the time runs out; returns what came.
    std::string ReadUntilFinal(int timeoutMs = 3000)
    {
        return ReadWhile([](const std::string &got) { return !HasFinal(got); }, timeoutMs);
    }

    // Reads until marker has arrived; returns everything up to and including it.
    std::string ReadUntil(const std::string &marker, int timeoutMs = 3000)
    {
        return ReadWhile([&](const std::string &got) { return got.find(marker) == std::string::npos; }, timeoutMs);
    }

    // Writes "<command>\r" and reads its answer.
    std::string Command(const std::string &command, int timeoutMs = 3000)
    {
        if (!Write(command + "\r")) return "<write failed>";
        return ReadUntilFinal(timeoutMs);
    }

    // True once the port reports hang-up (POLLHUP/POLLERR, or a read of 0 or EIO).
    bool WaitHangup(int timeoutMs = 3000)
    {
        pollfd p{m_fd, POLLIN, 0};
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            if (poll(&p, 1, 50) > 0) {
                if (p.revents & (POLLHUP | POLLERR)) return true;
                char c;
                ssize_t n = read(m_fd, &c, 1);
                if (n == 0 || (n < 0 && errno == EIO)) return true;
            }
        }
        return false;
    }

    static bool HasFinal(const std::string &got)
    {
        if (EndsWith(got, "\r\nOK\r\n") || EndsWith(got, "\r\nERROR\r\n")) return true;
        // The speed query is answered by its information line alone.
        size_t ipr = got.rfind("\r\n+IPR: ");
        if (ipr != std::string::npos && EndsWith(got, "\r\n") && got.size() > ipr + 10 &&
            got.find('(', ipr) == std::string::npos)
            return true;
        for (const char *prefix : {"\r\n+CME ERROR: ", "\r\n+CMS ERROR: "}) {
            size_t at = got.rfind(prefix);
            if (at != std::string::npos && EndsWith(got, "\r\n") && got.size() > at + 15) return true;
        }
        return false;
    }

private:
    static bool EndsWith(const std::string &text, const std::string &tail)
    {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    }

    template <typename Pred> std::string ReadWhile(Pred more, int timeoutMs)
    {
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (more(got)) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[1024];
            ssize_t n = read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EINTR))
                break;
        }
        return got;
    }

    int m_fd = -1;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "cardsimXXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path &Path() const { return m_path; }
    std::string operator/(const std::string &name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace cardsim::test
