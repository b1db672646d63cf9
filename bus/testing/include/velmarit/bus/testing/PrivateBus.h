// A private session bus for a test (dbus-daemon with a configuration of
// its own: no activation, anyone may own any name), and the fake face
// started on it as a process whose output lines the test waits for.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

namespace velmarit::bus::testing {

// Bound on every wait for a process of the test (a bound, not a pause:
// the waits end as soon as the line or the exit arrives).
constexpr int kProcessWaitMs = 30000;

class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool ok() const { return !m_address.isEmpty(); }
    const QString &Address() const { return m_address; }
    // The environment of a process on this bus: the test's own, with the
    // bus address and the given variables.
    QProcessEnvironment Environment(const QStringList &variables = {}) const;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

// A process whose standard output the test reads line by line.
class LineProcess {
public:
    LineProcess() = default;
    ~LineProcess();
    bool Start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment);
    // Waits for a line that the predicate accepts (lines before it are
    // kept in Lines()); false when the process ends or the bound passes.
    bool WaitForLine(const std::function<bool(const QString &)> &accept, QString *found = nullptr);
    bool WaitForLine(const QString &line) { return WaitForLine([&](const QString &l) { return l == line; }); }
    // Takes the lines the process has written by now, without waiting.
    void Drain();
    void Write(const QString &line);
    QProcess &Process() { return m_process; }
    const QStringList &Lines() const { return m_lines; }
    // Ends the process (SIGTERM, then waits for it) and returns the rest of
    // its output lines.
    void Stop();

private:
    bool TakeLines();
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
    qsizetype m_seen = 0;
};

// The fake face on a bus: started, owning the name, its log read as lines.
class FakeFace : public LineProcess {
public:
    bool Start(const PrivateBus &bus);
    // The calls logged so far (drained), as JSON lines.
    QStringList Calls();
};

} // namespace velmarit::bus::testing
