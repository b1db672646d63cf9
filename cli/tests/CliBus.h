// The fixture of the command line's bus tests: a private bus with the fake
// face on it, the program run with the environment of a script (English
// or Chinese, UTC), its output and exit status.
#pragma once

#include "velmarit/bus/testing/PrivateBus.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace velmarit::cli::testing {

struct RunResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QStringList ScriptEnvironment(const char *language = "en")
{
    return {QStringLiteral("CARDDASH_LANG=") + QLatin1String(language), QStringLiteral("TZ=UTC")};
}

inline RunResult RunVelmarit(const QStringList &arguments, const QProcessEnvironment &environment,
                       const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VELMARIT_PATH), arguments);
    if (!process.waitForStarted(bus::testing::kProcessWaitMs)) return {};
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(bus::testing::kProcessWaitMs);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class CliBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(face.Start(bus));
    }
    RunResult Velmarit(const QStringList &arguments, const char *language = "en", const QByteArray &input = {})
    {
        return RunVelmarit(arguments, bus.Environment(ScriptEnvironment(language)), input);
    }
    // The calls the face received, each {"call": ..., "args": [...]}.
    QList<QJsonObject> Calls()
    {
        QList<QJsonObject> calls;
        for (const QString &line : face.Calls()) calls.append(QJsonDocument::fromJson(line.toUtf8()).object());
        return calls;
    }
    QJsonArray ArgsOfLast(const QString &method)
    {
        const QList<QJsonObject> calls = Calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if ((*it)["call"].toString() == method) return (*it)["args"].toArray();
        ADD_FAILURE() << "no call of " << method.toStdString();
        return {};
    }

    bus::testing::PrivateBus bus;
    bus::testing::FakeFace face;
};

} // namespace velmarit::cli::testing
