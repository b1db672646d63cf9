// velmarit watch: the program serving the card first, then each event of
// the face on one line as it comes, for people and as JSON lines.
#include "CliBus.h"

using namespace velmarit::cli::testing;

namespace {

class Watch : public CliBus {
protected:
    bool StartWatch(const QStringList &options)
    {
        return watch.Start(QStringLiteral(VELMARIT_PATH), QStringList{"watch"} + options,
                           bus.Environment(ScriptEnvironment()));
    }
    // Plays a command of the card's side on the fake face.
    void Card(const QString &command)
    {
        face.Write(command);
        ASSERT_TRUE(face.WaitForLine("done " + command.section('\t', 0, 0)));
    }
    velmarit::bus::testing::LineProcess watch;
};

} // namespace

TEST_F(Watch, PrintsEachEventOnOneLineAsItComes)
{
    ASSERT_TRUE(StartWatch({}));
    // The first line says who serves the card; from then on nothing is missed.
    ASSERT_TRUE(watch.WaitForLine("The card is served by velmaritd now"));

    Card("arrive\t10655\tYour code is 4711, valid 5 minutes");
    EXPECT_TRUE(watch.WaitForLine("New message 7 from 10655: Your code is 4711, valid 5 minutes"));
    EXPECT_TRUE(watch.WaitForLine("Messaging changed: UnreadCount=3"));

    Card("ring\t13800138000");
    EXPECT_TRUE(watch.WaitForLine("Call 1 came"));
    EXPECT_TRUE(watch.WaitForLine("Voice changed: State=1"));
    Card("remote-hangup");
    EXPECT_TRUE(watch.WaitForLine("Call 1: ended"));
    EXPECT_TRUE(watch.WaitForLine("Call 1 is over"));

    Card("storage-full");
    EXPECT_TRUE(watch.WaitForLine("The card's message storage is full"));
    Card("signal\t2");
    EXPECT_TRUE(watch.WaitForLine("Modem changed: SignalLevel=2"));

    // Events caused by another client come the same way.
    EXPECT_EQ(Velmarit({"sms", "delete", "7"}).exitCode, 0);
    EXPECT_TRUE(watch.WaitForLine("Message 7 deleted"));
    EXPECT_EQ(Velmarit({"connect"}).exitCode, 0);
    EXPECT_TRUE(watch.WaitForLine("Connection: connected"));

    // The face going away is an event too; the watch goes on.
    face.Stop();
    EXPECT_TRUE(watch.WaitForLine("No program serves the card now"));
    EXPECT_EQ(watch.Process().state(), QProcess::Running);
}

TEST_F(Watch, JsonLinesAreOneDocumentEach)
{
    ASSERT_TRUE(StartWatch({"--json"}));
    QString line;
    ASSERT_TRUE(watch.WaitForLine([](const QString &) { return true; }, &line));
    EXPECT_EQ(line, "{\"event\":\"owner\",\"owner\":\"velmaritd\"}");

    Card("arrive\t10655\t\xe4\xbd\xa0\xe5\xa5\xbd, \"friend\"");
    ASSERT_TRUE(watch.WaitForLine([](const QString &l) { return l.contains("sms-added"); }, &line));
    QJsonParseError error;
    const QJsonObject event = QJsonDocument::fromJson(line.toUtf8(), &error).object();
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    EXPECT_EQ(event["dbus-path"].toString(), "/org/velmarit/Card1/SMS/7");
    EXPECT_TRUE(event["received"].toBool());
    EXPECT_EQ(event["message"].toObject()["text"].toString(), QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd, \"friend\""));
    EXPECT_EQ(event["message"].toObject()["box"].toString(), "card-inbox");
    EXPECT_EQ(event["message"].toObject()["time"].toString(), "2026-12-14T10:00:00Z");
}

TEST_F(Watch, KeyValueLinesKeepTheirPairsApart)
{
    ASSERT_TRUE(StartWatch({"-K"}));
    ASSERT_TRUE(watch.WaitForLine("event : owner, owner : velmaritd"));
    Card("notice\tForwarded, from 13800138000");
    EXPECT_TRUE(watch.WaitForLine("event : call-notice, text : Forwarded\\, from 13800138000"));
}
