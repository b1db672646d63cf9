// The private bus and the processes of the bus tests.
#include "velmarit/bus/testing/PrivateBus.h"

#include <QDeadlineTimer>
#include <QFile>

#include <csignal>

namespace velmarit::bus::testing {

// The constructor writes a session-bus configuration into the temporary directory and starts
// dbus-daemon on it. Any failed step leaves m_address empty, which ok() reports, so a test checks
// ok() before using the bus.
PrivateBus::PrivateBus()
{
    if (!m_dir.isValid()) return;
    const QString config = m_dir.filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    // The policy lets any connection own any name and send to any destination. The daemon listens
    // on a socket inside this object's temporary directory, so each PrivateBus gets its own
    // address.
    file.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                              " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                              "<busconfig><type>session</type><listen>unix:dir=%1</listen>\n"
                              "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                              "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                   .arg(m_dir.path())
                   .toUtf8());
    file.close();
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config, QStringLiteral("--print-address"),
                    QStringLiteral("--nofork")});
    // With --print-address the daemon's first output line is its address. The loop waits for that
    // line and stops early if the daemon exits. Each wait gets only the deadline's remaining time,
    // so the whole wait stays within kProcessWaitMs.
    QDeadlineTimer deadline(kProcessWaitMs);
    while (!m_daemon.canReadLine() && m_daemon.state() != QProcess::NotRunning && !deadline.hasExpired())
        m_daemon.waitForReadyRead(int(deadline.remainingTime()));
    if (m_daemon.canReadLine()) m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

// Members are destroyed after this body, so the temporary directory that holds the daemon's socket
// outlives the daemon.
PrivateBus::~PrivateBus()
{
    m_daemon.terminate();
    m_daemon.waitForFinished(kProcessWaitMs);
}

QProcessEnvironment PrivateBus::Environment(const QStringList &variables) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This replaces any inherited DBUS_SESSION_BUS_ADDRESS, so a child connects to this bus and
    // not to the user's session bus.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    for (const QString &variable : variables) {
        // Each variable is split at its first '=': "A=b=c" gives the name "A" and the value "b=c".
        const qsizetype equals = variable.indexOf(QLatin1Char('='));
        environment.insert(variable.left(equals), variable.mid(equals + 1));
    }
    return environment;
}

LineProcess::~LineProcess() { Stop(); }

bool LineProcess::Start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    m_process.setProcessEnvironment(environment);
    m_process.setReadChannel(QProcess::StandardOutput);
    m_process.start(program, arguments);
    return m_process.waitForStarted(kProcessWaitMs);
}

// New output is appended to m_pending and each complete line moves into m_lines. A trailing
// partial line waits in m_pending for its '\n': pending "ab\ncd" yields the line "ab" and leaves
// "cd".
bool LineProcess::TakeLines()
{
    m_pending += m_process.readAllStandardOutput();
    bool any = false;
    for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
        m_lines.append(QString::fromUtf8(m_pending.left(end)));
        m_pending.remove(0, end + 1);
        any = true;
    }
    return any;
}

bool LineProcess::WaitForLine(const std::function<bool(const QString &)> &accept, QString *found)
{
    QDeadlineTimer deadline(kProcessWaitMs);
    for (;;) {
        TakeLines();
        // m_seen counts the lines earlier waits have already offered, so each line reaches a
        // predicate at most once. Lines after the accepted one stay for the next call.
        while (m_seen < m_lines.size()) {
            const QString &line = m_lines.at(m_seen++);
            if (accept(line)) {
                if (found) *found = line;
                return true;
            }
        }
        // The scan comes before this check, so lines read before the process ended are still
        // offered.
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
    }
}

void LineProcess::Drain()
{
    // A zero timeout only polls, so the loop ends as soon as no more data is ready.
    while (m_process.waitForReadyRead(0)) {
    }
    TakeLines();
}

void LineProcess::Write(const QString &line)
{
    m_process.write((line + QLatin1Char('\n')).toUtf8());
    m_process.waitForBytesWritten(kProcessWaitMs);
}

void LineProcess::Stop()
{
    // After termination, TakeLines still collects the output written before the exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        m_process.waitForFinished(kProcessWaitMs);
    }
    TakeLines();
}

bool FakeFace::Start(const PrivateBus &bus)
{
    // Succeeds only once the face prints "ready", which it does after registering its name.
    return LineProcess::Start(QStringLiteral(FAKE_CARD_FACE_PATH), {}, bus.Environment()) && WaitForLine("ready");
}

QStringList FakeFace::Calls()
{
    // All call lines so far are returned, not only new ones. Other lines such as "ready" or
    // "unknown ..." do not start with '{' and are left out.
    Drain();
    QStringList calls;
    for (const QString &line : Lines())
        if (line.startsWith(QLatin1Char('{'))) calls.append(line);
    return calls;
}

} // namespace velmarit::bus::testing
