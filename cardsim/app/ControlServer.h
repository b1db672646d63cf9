// Serves the card's control protocol to the cardsim program's standard input
// and to clients of a Unix stream socket, all from one poll loop.
#pragma once

#include "cardsim/SimCard.h"

#include <string>
#include <vector>

namespace cardsim {

class ControlServer {
public:
    explicit ControlServer(SimCard &card) : m_card(card) {}
    ~ControlServer();
    ControlServer(const ControlServer &) = delete;
    ControlServer &operator=(const ControlServer &) = delete;

    // Listens on a socket only the user can connect to (mode 0600). A stale
    // socket left by an earlier run is replaced; any other file is not.
    bool Listen(const std::string &path, std::string &error);

    // Runs until "quit", a signal on signalFd (a signalfd), or, when
    // quitOnStdinEof, the end of standard input.
    void Run(int signalFd, bool quitOnStdinEof);

private:
    struct Client {
        int fd;
        std::string input;
    };

    // Answers every complete line in input; false when the peer must be dropped.
    bool ServeLines(std::string &input, int outFd);
    void Accept();
    void CloseClient(size_t index);

    SimCard &m_card;
    int m_listenFd = -1;
    std::string m_socketPath;
    std::vector<Client> m_clients;
};

} // namespace cardsim
