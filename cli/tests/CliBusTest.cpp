// velmarit against the fake face on a private bus: its outputs against the
// golden files (people in English and Chinese, JSON, key-value), the exit
// statuses, and what reaches the bus: every argument as D-Bus data, as it
// was given.
#include "CliBus.h"

#include "velmarit/bus/testing/QtMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

using namespace velmarit::cli::testing;

namespace {

// Reads a golden file from GOLDEN_DIR. A file that cannot be opened returns a marker naming it
// rather than an empty string, so an absent golden fails the comparison with its name shown
// instead of matching an empty output.
QString Golden(const QString &name)
{
    QFile file(QStringLiteral(GOLDEN_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing golden file %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

// VELMARIT_UPDATE_GOLDEN=1 writes the outputs as the new golden files.
bool UpdateGolden(const QString &name, const QString &output)
{
    // Update mode is on for any non-empty value; unset or empty means the caller goes on to
    // compare.
    if (qEnvironmentVariableIsEmpty("VELMARIT_UPDATE_GOLDEN")) return false;
    QFile file(QStringLiteral(GOLDEN_DIR "/") + name);
    // True only when the file opened and the write did not fail, so a failed write falls back to
    // comparing against the old golden.
    return file.open(QIODevice::WriteOnly) && file.write(output.toUtf8()) >= 0;
}

// python3 -m json.tool reads the text as one JSON document.
bool PythonParsesJson(const QString &text)
{
    QProcess tool;
    tool.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("json.tool")});
    tool.write(text.toUtf8());
    // Closing standard input gives json.tool its end of input; without it the tool would wait out
    // the whole timeout before judging the text.
    tool.closeWriteChannel();
    tool.waitForFinished(velmarit::bus::testing::kProcessWaitMs);
    // A parse counts only as a normal exit with status 0; a crash or a nonzero status from
    // json.tool both fail the check.
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Builds the environment of this test process, with the session bus address pointing at a socket
// path that does not exist, so no bus can be reached. English is chosen so texts can be compared.
QProcessEnvironment WithoutBus()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmarit-test-bus");
    environment.insert("CARDDASH_LANG", "en");
    return environment;
}

} // namespace

TEST_F(CliBus, OutputsMatchTheGoldenFiles)
{
    struct Case {
        const char *golden;
        QStringList arguments;
        const char *language;
    };
    // The output options are placed before the command, after it ("sms list -J") and in short and
    // long forms, so each placement is checked against a golden.
    const Case cases[] = {
        {"status.txt", {"status"}, "en"},
        {"status.zh.txt", {"status"}, "zh"},
        {"status.json", {"--json", "status"}, "en"},
        {"status.kv", {"--keyvalue", "status"}, "en"},
        {"sms-list.txt", {"sms", "list"}, "en"},
        {"sms-list.zh.txt", {"sms", "list"}, "zh"},
        {"sms-list-drafts.json", {"-J", "sms", "list", "--box", "drafts"}, "en"},
        {"sms-list.json", {"sms", "list", "-J"}, "en"},
        {"sms-list-inbox.kv", {"-K", "sms", "list", "--box", "inbox"}, "en"},
        {"sms-read.txt", {"sms", "read", "1"}, "en"},
        {"sms-read.json", {"-J", "sms", "read", "1"}, "en"},
        {"contacts-list.txt", {"contacts", "list"}, "en"},
        {"contacts-list-pc.json", {"-J", "contacts", "list", "--store", "pc"}, "en"},
        {"contacts-find.kv", {"-K", "contacts", "find", "Li"}, "en"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        const RunResult run = Velmarit(c.arguments, c.language);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, "");
        // In update mode the output becomes the new golden and is not compared. The exit status
        // and the empty standard error are still checked first.
        if (UpdateGolden(c.golden, run.out)) {
            continue;
        }
        EXPECT_EQ(run.out.toStdString(), Golden(c.golden).toStdString());
        // JSON goldens must also be one document for python3, so a wrong golden cannot pass by
        // matching itself.
        if (QString(c.golden).endsWith(".json")) {
            EXPECT_TRUE(PythonParsesJson(run.out));
        }
    }
}

TEST_F(CliBus, EveryJsonOutputIsOneDocument)
{
    // Includes commands that change the face's state and a text holding quotes and a tab, which
    // the JSON output must escape.
    const QStringList commands[] = {
        {"status"}, {"sms", "list"}, {"sms", "read", "2"}, {"contacts", "list"}, {"contacts", "name", "110"},
        {"sms", "send", "10086", "--text", "a \"quoted\"\ttext"}, {"sms", "copy", "4"}, {"connect"}, {"disconnect"},
        {"contacts", "add", "--name", "Zhang", "--mobile", "123"}, {"contacts", "copy", "--from", "pc", "--to", "card"},
        {"call", "110"}, {"hangup"},
    };
    for (const QStringList &command : commands) {
        // "--json" is put in front of every command.
        const RunResult run = Velmarit(QStringList{"--json"} + command);
        EXPECT_EQ(run.exitCode, 0) << command.join(' ').toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(PythonParsesJson(run.out)) << command.join(' ').toStdString() << ":\n" << run.out.toStdString();
    }
}

TEST(CliWithoutBus, HelpAndVersionNeedNoBus)
{
    // Help and version are run with no reachable session bus, so they must not connect before
    // printing.
    const RunResult help = RunVelmarit({"--help"}, WithoutBus());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    if (!UpdateGolden("help.txt", help.out)) {
        EXPECT_EQ(help.out.toStdString(), Golden("help.txt").toStdString());
    }

    const RunResult version = RunVelmarit({"--version"}, WithoutBus());
    EXPECT_EQ(version.exitCode, 0);
    // Only the prefix is fixed, so the test holds for any version starting with 1.
    EXPECT_TRUE(version.out.startsWith("velmarit 1.")) << version.out.toStdString();

    // The same unreachable bus with CARDDASH_LANG set to zh, so the help of a subcommand must come
    // out in Chinese.
    QProcessEnvironment chinese = WithoutBus();
    chinese.insert("CARDDASH_LANG", "zh");
    const RunResult zh = RunVelmarit({"sms", "-h"}, chinese);
    EXPECT_EQ(zh.exitCode, 0);
    EXPECT_TRUE(zh.out.startsWith(QString::fromUtf8("\xe7\x94\xa8\xe6\xb3\x95"))) << zh.out.toStdString(); // 用法
    EXPECT_TRUE(zh.out.contains(QString::fromUtf8("\xe6\xb2\xa1\xe6\x9c\x89 --text \xe6\x97\xb6"))); // 没有 --text 时
}

TEST(CliWithoutBus, NothingServingTheCardIsAFailureWithItsText)
{
    // A private bus with no face on it: the bus is reachable but nothing owns the card's name.
    // This differs from WithoutBus, where no bus is reachable at all.
    velmarit::bus::testing::PrivateBus emptyBus;
    ASSERT_TRUE(emptyBus.ok());
    for (const QStringList &command : {QStringList{"status"}, QStringList{"sms", "list"}, QStringList{"watch"}}) {
        const RunResult run = RunVelmarit(command, emptyBus.Environment(ScriptEnvironment()));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.toStdString(), "velmarit: No program serves the card (org.velmarit.Card1): start CardDash, or "
                                         "install and enable the daemon velmaritd.\n");
    }
    // With no session bus, the text comes from the connection failure, so only the "velmarit: "
    // prefix is fixed.
    const RunResult noSessionBus = RunVelmarit({"status"}, WithoutBus());
    EXPECT_EQ(noSessionBus.exitCode, 1);
    EXPECT_TRUE(noSessionBus.err.startsWith("velmarit: ")) << noSessionBus.err.toStdString();
}

TEST_F(CliBus, UsageErrorsExitTwoWithoutCallingTheBus)
{
    struct Case {
        QStringList arguments;
        const char *firstLine;
    };
    // Each case gives the first line of standard error. A null line marks a command that is valid
    // and succeeds.
    const Case cases[] = {
        {{}, "velmarit: Missing: COMMAND"},
        {{"frobnicate"}, "velmarit: Unknown command: frobnicate"},
        {{"sms", "read", "4;ATH"}, "velmarit: Not a number: 4;ATH"},
        {{"sms", "list", "--box", "spam"}, "velmarit: Unknown value of --box: spam"},
        {{"sms", "send", "10086"}, nullptr}, // not a usage error: reads standard input
        {{"-J", "-K", "status"}, "velmarit: Choose one output form: -J or -K."},
        {{"contacts", "delete", "3"}, "velmarit: Missing: --store"},
        {{"connect", "--number"}, "velmarit: The option --number needs a value."},
    };
    // Counted after SetUp, so any calls the face recorded before the loop are not charged to the
    // cases.
    const qsizetype before = Calls().size();
    qsizetype expectedCalls = before;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult run = Velmarit(c.arguments);
        // "sms send 10086" with no --text reads the text from standard input, which is empty here;
        // it exits 0 and makes one call to the face, so one call is expected for it.
        if (!c.firstLine) {
            EXPECT_EQ(run.exitCode, 0);
            ++expectedCalls;
            continue;
        }
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.toStdString(), std::string(c.firstLine) + "\n\"velmarit --help\" shows the commands.\n");
    }
    // The count grew only by the valid send, so no usage error reached the bus.
    EXPECT_EQ(Calls().size(), expectedCalls);
}

TEST_F(CliBus, FailuresExitOneWithTheTextOfTheFace)
{
    struct Case {
        QStringList arguments;
        const char *err;
    };
    // Each text is what the face returned; velmarit prints it after its own prefix, unchanged.
    const Case cases[] = {
        {{"sms", "delete", "99"}, "There is no message /org/velmarit/Card1/SMS/99."},
        {{"sms", "read", "99"}, "There is no message 99."},
        {{"connect", "--number", "999"}, "678: The remote computer did not respond."},
        {{"sms", "send", "000", "--text", "x"}, "Sent: 0, not sent: 1."},
        {{"sms", "send", "10086", "000", "--text", "x"}, "Sent: 1, not sent: 1."},
        {{"answer"}, "No call is ringing."},
        {{"dtmf", "12"}, "There is no call."},
        {{"contacts", "add", "--store", "emergency", "--name", "Fire", "--mobile", "119"},
         "The emergency numbers cannot be changed."},
        {{"contacts", "add", "--name", "Li Lei", "--mobile", "13800138000"}, "The contact exists already."},
        {{"contacts", "edit", "--store", "card", "9", "--name", "X"}, "There is no contact 9 in \"card\"."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const RunResult run = Velmarit(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.toStdString(), "velmarit: " + std::string(c.err) + "\n");
    }
    // A delete of several stops at the first that fails; those before it are told.
    const RunResult run = Velmarit({"sms", "delete", "6", "99", "5"});
    // Message 6 is deleted and reported, 99 fails, and 5 is never tried, so reading 5 afterwards
    // still succeeds.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "Deleted message 6.\n");
    EXPECT_EQ(Velmarit({"sms", "read", "5"}).exitCode, 0);
}

TEST_F(CliBus, ArgumentsReachTheBusAsDataExactlyAsGiven)
{
    // The number and text mix shell quoting, modem command syntax, control characters and format
    // specifiers; each must arrive in the recorded call byte for byte.
    const QString hostileNumber = "13800138000;AT+CMGD=1,4";
    const QString hostileText = "\"; rm -rf ~; echo '$(id)'\r\nAT+CMGS=\"1\"\x1a `x` %s %n \\";
    Velmarit({"sms", "send", "10086", hostileNumber, "--text", hostileText});
    const QJsonArray send = ArgsOfLast("Messaging.Send");
    // Messaging.Send takes the recipients as one array, then the text, then an options map, which
    // is empty when no option was given.
    EXPECT_EQ(send.at(0).toArray(), (QJsonArray{"10086", hostileNumber}));
    EXPECT_EQ(send.at(1).toString(), hostileText);
    EXPECT_EQ(send.at(2).toObject(), QJsonObject());

    // The text from standard input, every byte; only the last line break is not text.
    const QByteArray input = "line one\n\xe4\xbd\xa0\xe5\xa5\xbd; AT+CMGD=0\n\n";
    const RunResult fromInput = Velmarit({"sms", "send", "10086", "--priority", "emergency", "--validity", "1-month",
                                    "--no-split"}, "en", input);
    EXPECT_EQ(fromInput.exitCode, 0) << fromInput.err.toStdString();
    EXPECT_EQ(fromInput.out, "Sent 1 message(s).\n");
    const QJsonArray fromStdin = ArgsOfLast("Messaging.Send");
    // The input ends in two line breaks; only the last is dropped, so the text keeps one trailing
    // break: "…AT+CMGD=0\n\n" becomes "…AT+CMGD=0\n".
    EXPECT_EQ(fromStdin.at(1).toString(), QString::fromUtf8("line one\n\xe4\xbd\xa0\xe5\xa5\xbd; AT+CMGD=0\n"));
    // Here --priority emergency is sent as 3, --validity 1-month as 3, and --no-split as split
    // false.
    EXPECT_EQ(fromStdin.at(2).toObject(), (QJsonObject{{"priority", 3}, {"validity", 3}, {"split", false}}));

    Velmarit({"connect", "--number", "#777\r\nATH"});
    EXPECT_EQ(ArgsOfLast("Connection.Connect"), QJsonArray{"#777\r\nATH"});
    Velmarit({"call", "*228,;ATD110"});
    EXPECT_EQ(ArgsOfLast("Voice.Dial"), QJsonArray{"*228,;ATD110"});
    Velmarit({"contacts", "add", "--store", "card", "--name", "O'Brien\"; DROP", "--mobile", "1;2"});
    // Phonebook.Add takes the store, a map of the fields given, and options; allow-duplicate is
    // false when no option asks for it.
    EXPECT_EQ(ArgsOfLast("Phonebook.Add"),
              (QJsonArray{"card", QJsonObject{{"name", "O'Brien\"; DROP"}, {"mobile", "1;2"}},
                          QJsonObject{{"allow-duplicate", false}}}));
    Velmarit({"contacts", "find", "--name", "%' OR 1=1", "--number", "*"});
    EXPECT_EQ(ArgsOfLast("Phonebook.Find"), (QJsonArray{"%' OR 1=1", "*"}));
    Velmarit({"sms", "list", "--box", "card-outbox"});
    EXPECT_EQ(ArgsOfLast("Messaging.List"), QJsonArray{"card-outbox"});
}

TEST_F(CliBus, ReadingAnUnreadMessageMarksItRead)
{
    const RunResult first = Velmarit({"sms", "read", "2"});
    EXPECT_EQ(first.exitCode, 0);
    // The first read shows the state before marking, then marks the message read by its full
    // object path.
    EXPECT_TRUE(first.out.contains("  State:     unread\n")) << first.out.toStdString();
    EXPECT_EQ(ArgsOfLast("Messaging.MarkRead"), QJsonArray{"/org/velmarit/Card1/SMS/2"});
    const qsizetype calls = Calls().size();
    const RunResult again = Velmarit({"sms", "read", "2"});
    EXPECT_TRUE(again.out.contains("  State:     read\n")) << again.out.toStdString();
    // The second read sees the read state and sends no MarkRead, so the call count is unchanged.
    EXPECT_EQ(Calls().size(), calls); // nothing more to mark
}

TEST_F(CliBus, MessagesContactsAndCallsChangeThroughTheFace)
{
    const RunResult sent = Velmarit({"-J", "sms", "send", "10086", "10010", "--text", "Hi"});
    // The face keeps state across commands within a test: the two sends create messages 7 and 8,
    // which the later list and delete rely on.
    EXPECT_EQ(sent.out, "{\n  \"sent\": [\n    \"/org/velmarit/Card1/SMS/7\",\n    \"/org/velmarit/Card1/SMS/8\"\n  ]\n}\n");
    EXPECT_TRUE(Velmarit({"sms", "list", "--box", "outbox"}).out.contains("10010"));
    EXPECT_EQ(Velmarit({"sms", "copy", "4"}).out, "Copied message 4 to the PC as message 9.\n");
    // Copying the same message again reports the same PC message number.
    EXPECT_EQ(Velmarit({"sms", "copy", "4"}).out, "Copied message 4 to the PC as message 9.\n");
    EXPECT_EQ(Velmarit({"sms", "delete", "7", "8"}).out, "Deleted message 7.\nDeleted message 8.\n");

    EXPECT_EQ(Velmarit({"contacts", "add", "--store", "card", "--name", "Dad", "--mobile", "13500135000"}).out,
              "Added contact 2 to Data card.\n");
    EXPECT_EQ(Velmarit({"contacts", "edit", "--store", "card", "2", "--mobile", "13500135001"}).out,
              "Changed contact 2.\n");
    // Edit sends only the fields given, here just the mobile, with the store and the contact
    // number.
    EXPECT_EQ(ArgsOfLast("Phonebook.Edit"), (QJsonArray{"card", 2, QJsonObject{{"mobile", "13500135001"}},
                                                        QJsonObject{{"allow-duplicate", false}}}));
    EXPECT_EQ(Velmarit({"contacts", "name", "13500135001"}).out, "Dad\n");
    // A number matching no contact prints the placeholder rather than failing.
    EXPECT_EQ(Velmarit({"contacts", "name", "555"}).out, "<Unknown>\n");
    EXPECT_EQ(Velmarit({"contacts", "copy", "--from", "card", "--to", "pc"}).out,
              "Copied 2 contact(s); 0 were there already; 0 had a number too long for the store.\n");
    EXPECT_EQ(Velmarit({"contacts", "delete", "--store", "pc", "4", "3"}).out, "Deleted 2 contact(s).\n");
    // The contact numbers reach the face in the order given, 4 then 3.
    EXPECT_EQ(ArgsOfLast("Phonebook.Delete"), (QJsonArray{"pc", QJsonArray{4, 3}}));

    EXPECT_EQ(Velmarit({"call", "110"}).out, "Calling 110 (call 1).\n");
    // Tells the fake face that the call was answered. Waiting for its acknowledgement ensures the
    // face has handled it before the tones are sent to the call.
    face.Write("answered");
    ASSERT_TRUE(face.WaitForLine("done answered"));
    EXPECT_EQ(Velmarit({"dtmf", "12#"}).out, "Sent the tones 12#.\n");
    EXPECT_EQ(Velmarit({"hangup"}).out, "Hung up.\n");
    // Only the first three lines are compared; the rest of the connection view is left out.
    EXPECT_EQ(Velmarit({"connect"}).out.section('\n', 0, 2), "Connected.\nConnection\n  State:     connected");
    EXPECT_EQ(Velmarit({"disconnect"}).out, "Disconnected.\n");
}

TEST(Completion, OffersTheWordsThatMayComeNext)
{
    struct Case {
        QStringList words; // the line typed so far, the last being completed
        const char *offered;
    };
    const Case cases[] = {
        {{"velmarit", "s"}, "status sms"},
        {{"velmarit", "sms", ""}, "list read send delete copy"},
        {{"velmarit", "--json", "contacts", "d"}, "delete"},
        {{"velmarit", "sms", "list", "--box", "card-"}, "card-inbox card-outbox"},
        {{"velmarit", "contacts", "copy", "--from", "pc", "--to", "r"}, "ruim"},
        {{"velmarit", "sms", "send", "10086", "--text", "a b", "--no"}, "--no-split"},
        {{"velmarit", "sms", "send", "--priority", ""}, "normal interactive urgent emergency"},
        {{"velmarit", "contacts", "add", "--name", ""}, ""},
        {{"velmarit", "status", "--k"}, "--keyvalue"},
    };
    for (const Case &c : cases) {
        QStringList quoted;
        // Each word is single-quoted so that "a b" and an empty word each stay one element of
        // COMP_WORDS.
        for (const QString &word : c.words) quoted << "'" + word + "'";
        QProcess bash;
        bash.start("bash", {"-c", QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _velmarit; "
                                                 "echo \"${COMPREPLY[*]}\"")
                                      .arg(COMPLETION_PATH, quoted.join(' '))
                                      .arg(c.words.size() - 1)});
        bash.waitForFinished(velmarit::bus::testing::kProcessWaitMs);
        // trimmed drops echo's line break, so an empty reply compares equal to "", as for the
        // free-text value of --name.
        EXPECT_EQ(QString::fromUtf8(bash.readAllStandardOutput()).trimmed().toStdString(), c.offered)
            << c.words.join(' ').toStdString();
    }
}
