// Runs one parsed command against the card's bus face and prints what it
// shows; the help and the usage errors. Exit statuses: 0 success, 1 a
// failure (its text on standard error), 2 a usage error.
#pragma once

#include "args/CommandLine.h"

#include <QDBusConnection>
#include <QString>

#include <cstdio>

namespace velmarit::cli {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// The help (stdout, no bus).
QString HelpText(const QString &program);
// The text of a usage error, and the line that points to the help.
QString UsageErrorText(const UsageError &error, const QString &program);

// Where the command writes: standard output and error, and the input that
// "sms send" reads its text from when --text is not given.
struct Streams {
    FILE *out = stdout;
    FILE *err = stderr;
    FILE *in = stdin;
};

int RunCommand(const Command &command, const QDBusConnection &bus, const Streams &streams);

} // namespace velmarit::cli
