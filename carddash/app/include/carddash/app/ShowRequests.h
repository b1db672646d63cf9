// A second start of the dashboard or QuickDial brings the running program's
// window forward: the running one listens on a local socket beside the
// one-instance lock, in the user's private runtime folder, and a second
// start connects to it before it ends. Only the user's own processes can
// reach the folder, and the listener checks the peer's user as well. No
// window manager is asked for anything: the running program shows and
// raises its own window.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace carddash {

// The socket's path in the lock's folder; empty when the folder is empty or
// the path is too long for a local socket.
std::string ShowRequestPath(const std::string &folder);

// The second start: asks the program listening in the folder to show its
// window, without waiting for it. False when none listens.
bool AskRunningProgramToShow(const std::string &folder);

// The running program: listens in the folder while it lives (the lock's
// holder only, so the socket left by one that died is replaced) and runs
// show on the thread that made it for each request.
class CShowRequests : public QObject {
    Q_OBJECT
public:
    CShowRequests(const std::string &folder, std::function<void()> show);
    ~CShowRequests() override;
    bool Listening() const { return m_fd >= 0; }

private slots:
    void Accept();

private:
    std::function<void()> m_show;
    std::string m_path;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace carddash
