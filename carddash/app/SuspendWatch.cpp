// The system's suspend, told to the program's window.
#include "carddash/app/SuspendWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

#include <fcntl.h>
#include <unistd.h>

namespace carddash {

CSuspendWatch::CSuspendWatch(std::function<void()> suspending) : m_suspending(std::move(suspending))
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return;
    m_listening = bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                              QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                              SLOT(PrepareForSleep(bool)));
    if (m_listening) TakeInhibitor();
}

CSuspendWatch::~CSuspendWatch()
{
    ReleaseInhibitor();
}

void CSuspendWatch::TakeInhibitor()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QCoreApplication::applicationName()
         << QStringLiteral("Hanging up the data card and storing its records") << QStringLiteral("delay");
    // Asked without waiting: the window does not wait on the system bus.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *done) {
        QDBusPendingReply<QDBusUnixFileDescriptor> reply = *done;
        done->deleteLater();
        if (reply.isError() || !reply.value().isValid()) return;
        ReleaseInhibitor();
        m_inhibitor = fcntl(reply.value().fileDescriptor(), F_DUPFD_CLOEXEC, 0);
    });
}

void CSuspendWatch::ReleaseInhibitor()
{
    if (m_inhibitor < 0) return;
    close(m_inhibitor);
    m_inhibitor = -1;
}

void CSuspendWatch::PrepareForSleep(bool start)
{
    // The program ends rather than sleep with an open connection; the
    // inhibitor holds the sleep until it has (the watch goes with the
    // program). Woken again without having ended: ready for the next sleep.
    if (start) {
        if (m_suspending) m_suspending();
    } else if (!Inhibiting()) {
        TakeInhibitor();
    }
}

} // namespace carddash
