// fake-card-face: the fake face on the session bus of the environment
// (DBUS_SESSION_BUS_ADDRESS). Prints "ready" once it owns the name, logs
// every call on standard output and takes the commands of FakeCard.cpp on
// standard input; ends at the end of its input.
#include "FakeCard.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    velmarit::bus::testing::FakeCard card(QDBusConnection::sessionBus());
    if (!QDBusConnection::sessionBus().isConnected() || !card.Register()) {
        std::fprintf(stderr, "fake-card-face: cannot serve org.velmarit.Card1 on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QByteArray pending;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QString line = QString::fromUtf8(pending.left(end));
            pending.remove(0, end + 1);
            if (!card.Control(line)) std::printf("unknown %s\n", qPrintable(line));
            std::fflush(stdout);
        }
    });
    return app.exec();
}
