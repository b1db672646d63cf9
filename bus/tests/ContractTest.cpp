// The contract: its XML parses, names its interfaces and documents every
// member; the fake face's introspection matches it member by member (the
// check a real face gets too); and the check finds a face that differs.
#include "velmarit/bus/CardClient.h"
#include "velmarit/bus/testing/PrivateBus.h"
#include "velmarit/bus/testing/QtMain.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velmarit::bus;
using namespace velmarit::bus::testing;

namespace {

struct CheckResult {
    int exitCode = -1;
    QString output;
};

// The checker's standard output and standard error are merged, so output holds every message. The
// exit code is -1 after a crash.
CheckResult RunCheck(const QString &contract, const QStringList &options, const QProcessEnvironment &environment)
{
    QProcess check;
    check.setProcessEnvironment(environment);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QStringLiteral("python3"), QStringList{QStringLiteral(CONTRACT_CHECK), contract} + options);
    check.waitForFinished(kProcessWaitMs);
    return {check.exitStatus() == QProcess::NormalExit ? check.exitCode() : -1, QString::fromUtf8(check.readAll())};
}

// Each test gets a fresh bus and a face that already owns its name. face is declared after bus, so
// it is destroyed first and stops before the daemon does.
class LiveFace : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(bus.ok());
        ASSERT_TRUE(face.Start(bus));
    }
    PrivateBus bus;
    FakeFace face;
};

} // namespace

TEST(Contract, ParsesNamesItsInterfacesAndDocumentsEveryMember)
{
    // The unchanged contract is checked with no bus, only the file.
    const CheckResult result = RunCheck(QStringLiteral(CONTRACT_XML), {}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
}

TEST(Contract, CheckFindsAnUndocumentedMemberAndAForeignInterface)
{
    QFile original(QStringLiteral(CONTRACT_XML));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(original.readAll());
    // The added method has no comment before it, so it is undocumented. Renaming the Phonebook
    // interface yields two reports: a foreign name and a missing interface.
    xml.replace(QStringLiteral("<signal name=\"StorageFull\"/>"),
                QStringLiteral("<signal name=\"StorageFull\"/><method name=\"AtCommand\"/>"));
    xml.replace(QStringLiteral("org.velmarit.Card1.Phonebook\">"), QStringLiteral("org.velmarit.Card1.Contacts\">"));
    // The temporary directory and the changed file are removed when the test ends.
    QTemporaryDir dir;
    QFile changed(dir.filePath("changed.xml"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(xml.toUtf8());
    changed.close();
    const CheckResult result = RunCheck(changed.fileName(), {}, QProcessEnvironment::systemEnvironment());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.output.contains("org.velmarit.Card1.Messaging.AtCommand has no comment before it"))
        << result.output.toStdString();
    EXPECT_TRUE(result.output.contains("interface org.velmarit.Card1.Contacts is not one of the contract's names"));
    EXPECT_TRUE(result.output.contains("interface org.velmarit.Card1.Phonebook is missing"));
}

TEST_F(LiveFace, FakeFaceMatchesTheContractOnEveryObject)
{
    // A call object exists only during a call.
    QDBusConnection connection = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("contract-test"));
    CardClient client(connection);
    // Dialling creates a call object, so the live check also finds the Call interface. The face
    // numbers this first call 1.
    const Reply<QDBusObjectPath> call = client.Dial(QStringLiteral("13800138000"));
    ASSERT_TRUE(call.ok()) << call.error->text.toStdString();
    EXPECT_EQ(call.value.path(), QStringLiteral("/org/velmarit/Card1/Call/1"));

    // bus.Environment() points the checker at the private bus where the face runs.
    const CheckResult result = RunCheck(QStringLiteral(CONTRACT_XML), {"--live", "--require-all"}, bus.Environment());
    EXPECT_EQ(result.exitCode, 0) << result.output.toStdString();
    // The trailing ", " requires more interface names after Call in the message.
    EXPECT_TRUE(result.output.contains("the face matches the contract: org.velmarit.Card1.Call, "));
    // Named connections are kept per process, so a later connectToBus with this name would
    // otherwise return this connection to a bus that is gone.
    QDBusConnection::disconnectFromBus(QStringLiteral("contract-test"));
}

TEST_F(LiveFace, CheckFindsAFaceThatDiffersFromTheContract)
{
    // The same face against a contract that differs from it in a property's
    // type, a method's argument and a missing signal.
    QFile original(QStringLiteral(CONTRACT_XML));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(original.readAll());
    // Reports list the contract's type first, so the contract shows 'i' and the face shows 'u'.
    xml.replace(QStringLiteral("<property name=\"SignalLevel\" type=\"u\""), QStringLiteral("<property name=\"SignalLevel\" type=\"i\""));
    xml.replace(QStringLiteral("<arg name=\"box\" type=\"s\" direction=\"in\"/>"),
                QStringLiteral("<arg name=\"box\" type=\"u\" direction=\"in\"/>"));
    // The comment before the new signal documents it, so the only report about it is that the face
    // lacks it.
    xml.replace(QStringLiteral("<signal name=\"StorageFull\"/>"), QStringLiteral("<signal name=\"StorageFull\"/>\n"
                                                                              "    <!-- x -->\n    <signal name=\"Refilled\"/>"));
    QTemporaryDir dir;
    QFile changed(dir.filePath("changed.xml"));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(xml.toUtf8());
    changed.close();

    const CheckResult result = RunCheck(changed.fileName(), {"--live"}, bus.Environment());
    EXPECT_EQ(result.exitCode, 1);
    const std::string output = result.output.toStdString();
    // Property differences name the object path first. The method difference compares input and
    // output argument types.
    EXPECT_NE(output.find("/org/velmarit/Card1: org.velmarit.Card1.Modem.SignalLevel: contract ('i', 'read'), face ('u', 'read')"),
              std::string::npos) << output;
    EXPECT_NE(output.find("org.velmarit.Card1.Messaging.List: contract (['u'], ['ao']), face (['s'], ['ao'])"),
              std::string::npos) << output;
    EXPECT_NE(output.find("org.velmarit.Card1.Messaging.Refilled (signal) is missing"), std::string::npos) << output;
}
