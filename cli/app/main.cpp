// velmarit: the card from the command line, through the program that
// serves it on the session bus (org.velmarit.Card1).
#include "app/Commands.h"
#include "platform/SuiteVersion.h"

#include <QCoreApplication>
#include <QDBusError>

int main(int argc, char **argv)
{
    using namespace velmarit::cli;
    // The application object gives the arguments and the event loop that "watch" needs.
    QCoreApplication app(argc, argv);
    const QString program = QStringLiteral("velmarit");
    // mid(1) drops the program's own name, so the parser sees only the words after it.
    const ParseResult parsed = ParseCommandLine(app.arguments().mid(1));
    const Streams streams;
    // No flush here: these writes happen just before main returns, and normal exit flushes the
    // standard streams.
    auto write = [](FILE *file, const QString &text) {
        const QByteArray bytes = text.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    };
    if (parsed.error) {
        write(streams.err, UsageErrorText(*parsed.error, program));
        return kExitUsage;
    }
    const Command &command = *parsed.command;
    // Help and version are answered before any bus connection, so they work without a session bus.
    if (command.verb == Verb::Help) {
        write(streams.out, HelpText(program));
        return kExitSuccess;
    }
    if (command.verb == Verb::Version) {
        write(streams.out, program + QStringLiteral(" ") + QString::fromLatin1(platform::kSuiteVersion) + QStringLiteral("\n"));
        return kExitSuccess;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus no command can run; the bus's error text goes to standard error with
    // exit status 1.
    if (!bus.isConnected()) {
        write(streams.err, QStringLiteral("velmarit: %1\n").arg(bus.lastError().message()));
        return kExitFailure;
    }
    return RunCommand(command, bus, streams);
}
