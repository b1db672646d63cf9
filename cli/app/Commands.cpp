// The commands of velmarit over the bus client.
#include "app/Commands.h"

#include "format/CliTexts.h"
#include "format/Views.h"

#include "velmarit/bus/CardClient.h"
#include "velmarit/bus/CardWatch.h"

#include <QCoreApplication>
#include <QFile>

namespace velmarit::cli {

using namespace bus;

namespace {

// One synopsis per command, in the order of the lines of text::kCommandHelp: HelpText pairs them
// by index, so a command added here needs its description line at the same position, or it prints
// with an empty description.
constexpr const char *kSynopses[] = {
    "status",
    "connect [--number NUMBER]",
    "disconnect",
    "sms list [--box inbox|outbox|drafts|card-inbox|card-outbox|voicemail]",
    "sms read ID",
    "sms send NUMBER... [--text TEXT] [--priority normal|interactive|urgent|emergency]\n"
    "         [--validity 1-day|2-days|1-week|1-month] [--no-split]",
    "sms delete ID...",
    "sms copy ID...",
    "contacts list [--store pc|card|emergency|ruim]",
    "contacts find TEXT | contacts find [--name PART] [--number PART]",
    "contacts name NUMBER",
    "contacts add [--store STORE] --name NAME [--mobile NUMBER] [--home NUMBER]\n"
    "         [--office NUMBER] [--email ADDRESS] [--remark TEXT] [--allow-duplicate]",
    "contacts edit --store STORE ID [--name NAME] [--mobile NUMBER] ... [--allow-duplicate]",
    "contacts delete --store STORE ID...",
    "contacts copy --from STORE --to STORE [ID...]",
    "call NUMBER",
    "answer",
    "hangup",
    "dtmf DIGITS",
    "watch",
};
// Paired by index with the lines of text::kOptionHelp, like kSynopses with the command help.
constexpr const char *kOptionSynopses[] = {"-J, --json", "-K, --keyvalue", "--timeout SECONDS", "-h, --help",
                                           "-V, --version"};

// Converts to UTF-8 and flushes after each piece, so that a line reaches a pipe at once, even
// while "watch" sits in the event loop waiting for the next event.
void Write(FILE *file, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), file);
    std::fflush(file);
}

// Runs one parsed command. Run picks the method for the verb, each method calls the daemon through
// m_client and prints through Show or Report, and any bus error ends in Fail with exit status 1.
class Runner {
public:
    // m_command and m_streams are kept as references, so both must outlive the runner, as they do
    // in RunCommand. The client's timeout is the --timeout value in milliseconds, or
    // kDefaultTimeoutMs when it was not given.
    Runner(const Command &command, const QDBusConnection &bus, const Streams &streams)
        : m_command(command), m_bus(bus), m_streams(streams),
          m_client(bus, command.timeoutMs.value_or(kDefaultTimeoutMs))
    {
    }

    int Run();

private:
    // Prints the tree for scripts, or the text for people.
    int Show(const Node &node, const QString &people)
    {
        // Only the mode chosen on the command line prints. The people text is built by the caller
        // even when JSON or key-value output is chosen.
        switch (m_command.mode) {
        case OutputMode::Json: Write(m_streams.out, ToJson(node)); break;
        case OutputMode::KeyValue: Write(m_streams.out, ToKeyValue(node)); break;
        case OutputMode::People: Write(m_streams.out, people); break;
        }
        return kExitSuccess;
    }
    // Adds the closing line break to a one-line message. The default empty object gives scripts an
    // empty answer for commands with nothing to report, such as answer and hangup.
    int Report(const QString &people, Node node = Node::Object()) { return Show(node, people + QLatin1Char('\n')); }

    // Turns a bus error into one line on standard error and returns 1. The checks run in order: no
    // owner of the service, no reply in time, a missing object or interface while a message id is
    // the subject, and finally the bus's own text, or the error name when that text is empty.
    int Fail(const CallError &error)
    {
        QString text = error.text;
        if (IsNoOwner(error))
            text = Fill(Text(text::kNoOwner), {QString::fromLatin1(kService), QStringLiteral("velmaritd")});
        else if (IsNoReply(error))
            text = Text(text::kNoReply);
        else if (!m_subject.isEmpty() && (error.name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
                                          error.name == QLatin1String("org.freedesktop.DBus.Error.UnknownInterface")))
            text = Fill(Text(text::kNoMessage), {m_subject});
        else if (text.isEmpty())
            text = error.name;
        Write(m_streams.err, QStringLiteral("velmarit: %1\n").arg(text));
        return kExitFailure;
    }

    int Status();
    int ConnectOrDisconnect(bool connect);
    int SmsList();
    int SmsRead();
    int SmsSend();
    int SmsDelete();
    int SmsCopy();
    int ContactsList();
    int ContactsFind();
    int ContactsChange();
    int ContactsCopy();
    int Voice();
    int Watch();

    const Command &m_command;
    QDBusConnection m_bus;
    const Streams &m_streams;
    CardClient m_client;
    // Set before each call on a message id, so Fail can name that message.
    QString m_subject; // the message a failure is about
};

int Runner::Run()
{
    switch (m_command.verb) {
    case Verb::Help:
    // main answers these before it opens the bus, so they never reach RunCommand. Returning
    // success here keeps the switch complete.
    case Verb::Version: return kExitSuccess; // answered before the bus
    case Verb::Status: return Status();
    case Verb::Connect: return ConnectOrDisconnect(true);
    case Verb::Disconnect: return ConnectOrDisconnect(false);
    case Verb::SmsList: return SmsList();
    case Verb::SmsRead: return SmsRead();
    case Verb::SmsSend: return SmsSend();
    case Verb::SmsDelete: return SmsDelete();
    case Verb::SmsCopy: return SmsCopy();
    case Verb::ContactsList: return ContactsList();
    case Verb::ContactsFind:
    case Verb::ContactsName: return ContactsFind();
    case Verb::ContactsAdd:
    case Verb::ContactsEdit:
    case Verb::ContactsDelete: return ContactsChange();
    case Verb::ContactsCopy: return ContactsCopy();
    case Verb::Call:
    case Verb::Answer:
    case Verb::Hangup:
    case Verb::Dtmf: return Voice();
    case Verb::Watch: return Watch();
    }
    // Reached only for a verb value outside the enumerators handled above.
    return kExitFailure;
}

int Runner::Status()
{
    // Two property reads of the root object. If either fails, nothing is printed and the exit
    // status is 1.
    const QString root = QString::fromLatin1(kRootPath);
    const Reply<QVariantMap> modem = m_client.Properties(root, kModemInterface);
    if (!modem.ok()) return Fail(*modem.error);
    const Reply<QVariantMap> connection = m_client.Properties(root, kConnectionInterface);
    if (!connection.ok()) return Fail(*connection.error);
    return Show(StatusNode(modem.value, connection.value), StatusPeople(modem.value, connection.value));
}

int Runner::ConnectOrDisconnect(bool connect)
{
    // A Done is truthy when it holds an error. The connection properties are read again
    // afterwards, so the output shows the state after the change and not the state before it.
    const Done done = connect ? m_client.Connect(m_command.number) : m_client.Disconnect();
    if (done) return Fail(*done);
    const Reply<QVariantMap> connection = m_client.Properties(QString::fromLatin1(kRootPath), kConnectionInterface);
    if (!connection.ok()) return Fail(*connection.error);
    Node node = Node::Object();
    node.Add("connection", ConnectionNode(connection.value));
    // The connection details follow the confirmation only when connecting. After a disconnect the
    // people text is the single confirmation line.
    return Show(node, Text(connect ? text::kConnected : text::kDisconnected) + QLatin1Char('\n') +
                          (connect ? ConnectionPeople(connection.value) : QString()));
}

int Runner::SmsList()
{
    // The path list gives the box's messages and their order. The managed objects are used only to
    // look up each message's properties.
    const Reply<QList<QDBusObjectPath>> paths = m_client.ListMessages(m_command.box);
    if (!paths.ok()) return Fail(*paths.error);
    // The properties of every message in one call.
    const Reply<ManagedObjects> objects = m_client.Objects();
    if (!objects.ok()) return Fail(*objects.error);
    std::vector<MessageEntry> messages;
    for (const QDBusObjectPath &path : paths.value) {
        const auto object = objects.value.find(path);
        if (object == objects.value.end()) continue; // deleted between the two calls
        messages.emplace_back(path.path(), object->value(QString::fromLatin1(kSmsInterface)));
    }
    return Show(MessagesNode(messages), MessagesPeople(messages));
}

// The parser leaves exactly one id for "sms read", so at(0) always has a value.
int Runner::SmsRead()
{
    const QDBusObjectPath path = SmsPath(m_command.ids.at(0));
    m_subject = QString::number(m_command.ids.at(0));
    const Reply<QVariantMap> message = m_client.Properties(path.path(), kSmsInterface);
    if (!message.ok()) return Fail(*message.error);
    Node node = Node::Object();
    node.Add("message", MessageNode({path.path(), message.value}));
    // The message is printed before it is marked read. If MarkRead then fails, the output is
    // already written and the exit status becomes 1.
    Show(node, MessagePeople({path.path(), message.value}));
    // Reading a message marks it read, as opening it in the dashboard does.
    if (message.value.value(QStringLiteral("State")).toUInt() == sms_state::kUnread)
        if (const Done done = m_client.MarkRead(path)) return Fail(*done);
    return kExitSuccess;
}

// Messages the text makes by the dashboard's rule (70 characters with
// Chinese characters, 140 with other 8-bit ones, 160 otherwise), for the
// call's time-out only: the face splits.
int PartsOf(const QString &text, bool split)
{
    // Example: 200 ASCII characters keep the limit at 160, giving (200 + 159) / 160 = 2 messages.
    // "héllo" has é at 0xE9, so the limit is 140 and the text makes 1 message.
    int limit = 160;
    for (QChar c : text) {
        // Once a character above 0xFF sets 70, no later character can change the limit, so the
        // loop stops there.
        if (c.unicode() > 0xFF) {
            limit = 70;
            break;
        }
        if (c.unicode() >= 0x80) limit = 140;
    }
    // Counts UTF-16 units, not characters. Empty text still counts as 1 message because of the
    // max, and with --no-split the count is 1 whatever the length.
    return split ? std::max<int>(1, int((text.size() + limit - 1) / limit)) : 1;
}

int Runner::SmsSend()
{
    // The text comes from --text when given, otherwise from the whole of the input stream.
    QString text;
    if (m_command.text) {
        text = *m_command.text;
    } else {
        QFile input;
        // Opens a QFile over the already open input stream. If that fails, the command ends with
        // exit status 1 before anything is sent.
        if (!input.open(m_streams.in, QIODevice::ReadOnly)) {
            Write(m_streams.err, QStringLiteral("velmarit: %1\n").arg(Text(text::kCannotReadText)));
            return kExitFailure;
        }
        text = QString::fromUtf8(input.readAll());
        // The line break that ends the last line of the input is not text.
        if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    }
    // "split" is in the options only when --no-split put false there, so splitting is on by
    // default.
    const bool split = m_command.sendOptions.value(QStringLiteral("split"), true).toBool();
    const Reply<QList<QDBusObjectPath>> sent =
        m_client.Send(m_command.numbers, text, m_command.sendOptions, PartsOf(text, split));
    if (!sent.ok()) return Fail(*sent.error);
    // Scripts get the path of every message that was sent. People get only the count.
    Node list = Node::Array();
    for (const QDBusObjectPath &path : sent.value) list.Append(Node::String(path.path()));
    Node node = Node::Object();
    node.Add("sent", std::move(list));
    return Report(Fill(Text(text::kSent), {QString::number(sent.value.size())}), node);
}

int Runner::SmsDelete()
{
    Node deleted = Node::Array();
    QString people;
    // Deletes one id per call, in the order given. The first failure stops the loop, and later ids
    // are not tried.
    for (uint id : m_command.ids) {
        m_subject = QString::number(id);
        if (const Done done = m_client.DeleteMessage(SmsPath(id))) {
            // The confirmation lines of the ids already deleted are written before the error, so
            // the output still records what was done.
            Write(m_streams.out, people);
            return Fail(*done);
        }
        deleted.Append(Node::Unsigned(id));
        people += Fill(Text(text::kDeleted), {QString::number(id)}) + QLatin1Char('\n');
    }
    Node node = Node::Object();
    node.Add("deleted", std::move(deleted));
    return Show(node, people);
}

int Runner::SmsCopy()
{
    Node copies = Node::Array();
    QString people;
    // Copies one id per call, like SmsDelete, and stops at the first failure after writing the
    // lines of the ids already copied.
    for (uint id : m_command.ids) {
        m_subject = QString::number(id);
        const Reply<QDBusObjectPath> copy = m_client.CopyMessage(SmsPath(id));
        if (!copy.ok()) {
            Write(m_streams.out, people);
            return Fail(*copy.error);
        }
        // The new message's id is read back from its path. It shows as 0 when the path gives none.
        const QString copyId = QString::number(SmsId(copy.value.path()).value_or(0));
        Node entry = Node::Object();
        entry.Add("id", Node::Unsigned(id)).Add("copy", Node::String(copy.value.path()));
        copies.Append(std::move(entry));
        people += Fill(Text(text::kCopied), {QString::number(id), copyId}) + QLatin1Char('\n');
    }
    Node node = Node::Object();
    node.Add("copies", std::move(copies));
    return Show(node, people);
}

int Runner::ContactsList()
{
    // With no --store, the store list is asked of the daemon and every store is listed in turn. A
    // failure in any store ends the command without output.
    QStringList stores{m_command.store};
    if (m_command.store.isEmpty()) {
        const Reply<VariantMapList> all = m_client.Stores();
        if (!all.ok()) return Fail(*all.error);
        stores.clear();
        for (const QVariantMap &store : all.value) stores << store.value(QStringLiteral("store")).toString();
    }
    QList<QVariantMap> contacts;
    for (const QString &store : stores) {
        const Reply<VariantMapList> some = m_client.Contacts(store);
        if (!some.ok()) return Fail(*some.error);
        contacts += some.value;
    }
    return Show(ContactsNode(contacts), ContactsPeople(contacts));
}

int Runner::ContactsFind()
{
    // "contacts name" looks a single number up. An empty answer shows the unknown-name text to
    // people, while scripts get an empty "name".
    if (m_command.verb == Verb::ContactsName) {
        const Reply<QString> name = m_client.NameForNumber(m_command.number);
        if (!name.ok()) return Fail(*name.error);
        Node node = Node::Object();
        node.Add("number", Node::String(m_command.number)).Add("name", Node::String(name.value));
        return Report(name.value.isEmpty() ? Text(text::kUnknownName) : name.value, node);
    }
    QList<QVariantMap> found;
    // Adds contacts not yet held, comparing store and id together. A contact found by both
    // searches therefore appears once, in the order it was first found.
    auto add = [&found](const VariantMapList &more) {
        for (const QVariantMap &contact : more) {
            const bool held = std::any_of(found.begin(), found.end(), [&contact](const QVariantMap &c) {
                return c.value("store") == contact.value("store") && c.value("id") == contact.value("id");
            });
            if (!held) found.append(contact);
        }
    };
    if (!m_command.findText.isEmpty()) {
        // A name part or a number part.
        for (const auto &[name, number] : {std::pair{m_command.findText, QString()}, std::pair{QString(), m_command.findText}}) {
            const Reply<VariantMapList> some = m_client.FindContacts(name, number);
            if (!some.ok()) return Fail(*some.error);
            add(some.value);
        }
    } else {
        // With --name and/or --number there is one search, and a contact must match what the
        // daemon makes of both parts.
        const Reply<VariantMapList> some = m_client.FindContacts(m_command.findName, m_command.findNumber);
        if (!some.ok()) return Fail(*some.error);
        add(some.value);
    }
    return Show(ContactsNode(found), ContactsPeople(found));
}

int Runner::ContactsChange()
{
    // The same options go with add, edit and delete. --allow-duplicate is accepted by the parser
    // only for add and edit, so for delete the value is false.
    const QVariantMap options{{QStringLiteral("allow-duplicate"), m_command.allowDuplicate}};
    const QString &store = m_command.store;
    Node node = Node::Object();
    if (m_command.verb == Verb::ContactsAdd) {
        const Reply<uint> id = m_client.AddContact(store, m_command.contact, options);
        if (!id.ok()) return Fail(*id.error);
        node.Add("store", Node::String(store)).Add("id", Node::Unsigned(id.value));
        // The store is "pc" unless --store was given, because the parser sets that default for
        // add.
        return Report(Fill(Text(text::kContactAdded), {QString::number(id.value), StoreName(store)}), node);
    }
    if (m_command.verb == Verb::ContactsEdit) {
        // The parser leaves exactly one id for edit.
        const uint id = m_command.ids.at(0);
        if (const Done done = m_client.EditContact(store, id, m_command.contact, options)) return Fail(*done);
        node.Add("store", Node::String(store)).Add("id", Node::Unsigned(id));
        return Report(Fill(Text(text::kContactChanged), {QString::number(id)}), node);
    }
    // All ids go in one call. The report counts the ids asked for, as the call gives no per-id
    // result.
    if (const Done done = m_client.DeleteContacts(store, m_command.ids)) return Fail(*done);
    Node ids = Node::Array();
    for (uint id : m_command.ids) ids.Append(Node::Unsigned(id));
    node.Add("store", Node::String(store)).Add("deleted", std::move(ids));
    return Report(Fill(Text(text::kContactsDeleted), {QString::number(m_command.ids.size())}), node);
}

int Runner::ContactsCopy()
{
    const Reply<QVariantMap> result = m_client.CopyContacts(m_command.store, m_command.ids, m_command.toStore);
    if (!result.ok()) return Fail(*result.error);
    // A key missing from the answer reads as 0, since an invalid QVariant converts to 0.
    const uint copied = result.value.value("copied").toUInt(), duplicates = result.value.value("duplicates").toUInt(),
               tooLong = result.value.value("too-long").toUInt();
    Node node = Node::Object();
    node.Add("copied", Node::Unsigned(copied)).Add("duplicates", Node::Unsigned(duplicates)).Add("too-long", Node::Unsigned(tooLong));
    return Report(Fill(Text(text::kContactsCopied),
                     {QString::number(copied), QString::number(duplicates), QString::number(tooLong)}),
                node);
}

int Runner::Voice()
{
    Node node = Node::Object();
    // Run sends only call, answer, hangup and dtmf here, so the default branch is dtmf.
    switch (m_command.verb) {
    case Verb::Call: {
        const Reply<QDBusObjectPath> call = m_client.Dial(m_command.number);
        if (!call.ok()) return Fail(*call.error);
        node.Add("call", Node::String(call.value.path()));
        // The call id comes from the returned path, and is 0 when the path gives none.
        return Report(Fill(Text(text::kCalling),
                         {m_command.number, QString::number(CallId(call.value.path()).value_or(0))}),
                    node);
    }
    case Verb::Answer:
        if (const Done done = m_client.Answer()) return Fail(*done);
        return Report(Text(text::kAnswered), node);
    case Verb::Hangup:
        if (const Done done = m_client.Hangup()) return Fail(*done);
        return Report(Text(text::kHungUp), node);
    default:
        if (const Done done = m_client.SendDtmf(m_command.digits)) return Fail(*done);
        node.Add("digits", Node::String(m_command.digits));
        return Report(Fill(Text(text::kTonesSent), {m_command.digits}), node);
    }
}

int Runner::Watch()
{
    // The watch starts before the first property read. Together with the comment below, this means
    // no change between reading the owner and listening is lost.
    CardWatch watch(m_bus);
    watch.Start();
    // The first call goes to the owner after the match rules (one
    // connection keeps its order): from its answer on, no event is missed.
    const Reply<QVariantMap> modem = m_client.Properties(QString::fromLatin1(kRootPath), kModemInterface);
    if (!modem.ok()) return Fail(*modem.error);
    // Prints one event as it arrives, in the chosen output form. For a new message it fetches the
    // message's properties; if that read fails, the event is still printed without them.
    auto print = [this](CardEvent event) {
        std::optional<QVariantMap> message;
        if (event.kind == CardEvent::Kind::SmsAdded) {
            const Reply<QVariantMap> props = m_client.Properties(event.path, kSmsInterface);
            if (props.ok()) message = props.value;
        }
        // An owner shown as a unique bus name, which starts with ':', is swapped for the root
        // object's Owner property. When that read fails, the event keeps the bus name.
        if (event.kind == CardEvent::Kind::OwnerChanged && event.args.value(0).toString().startsWith(QLatin1Char(':'))) {
            const Reply<QVariantMap> props = m_client.Properties(QString::fromLatin1(kRootPath), kModemInterface);
            if (props.ok()) event.args = {props.value.value(QStringLiteral("Owner"))};
        }
        const Node node = EventNode(event, message);
        switch (m_command.mode) {
        // JSON and key-value each print a whole event as one line, so a script can read the stream
        // line by line.
        case OutputMode::Json: Write(m_streams.out, ToJson(node, true)); break;
        case OutputMode::KeyValue: Write(m_streams.out, ToKeyValueLine(node)); break;
        case OutputMode::People: Write(m_streams.out, EventPeople(event, message) + QLatin1Char('\n')); break;
        }
    };
    // The first line names the program that serves the card now.
    CardEvent owner;
    // A made-up owner event built from the first read. The Owner property gives the first line the
    // same form as later owner changes.
    owner.kind = CardEvent::Kind::OwnerChanged;
    owner.args = {modem.value.value(QStringLiteral("Owner")).toString()};
    print(owner);
    // Connected only after the first line is printed, so that line always comes first.
    QObject::connect(&watch, &CardWatch::Event, print);
    // Blocks in the event loop until the application quits. The loop's return value becomes the
    // exit status.
    return QCoreApplication::exec();
}

} // namespace

QString HelpText(const QString &program)
{
    // The command help text is filled with the option names --text and --store, then split into
    // one line per synopsis.
    const QStringList descriptions =
        Fill(Text(text::kCommandHelp), {QStringLiteral("--text"), QStringLiteral("--store")}).split(QLatin1Char('\n'));
    const QStringList optionDescriptions = Text(text::kOptionHelp).split(QLatin1Char('\n'));
    QString out = Fill(Text(text::kUsage), {program}) + QStringLiteral("\n\n") + Text(text::kCommands) + QLatin1Char('\n');
    // QStringList::value gives an empty string past the end, so a missing description line prints
    // empty and does not crash.
    for (size_t i = 0; i < std::size(kSynopses); ++i)
        out += QStringLiteral("  %1\n      %2\n").arg(QString::fromLatin1(kSynopses[i]), descriptions.value(qsizetype(i)));
    out += QLatin1Char('\n') + Text(text::kOptions) + QLatin1Char('\n');
    for (size_t i = 0; i < std::size(kOptionSynopses); ++i)
        out += QStringLiteral("  %1\n      %2\n").arg(QString::fromLatin1(kOptionSynopses[i]),
                                                    optionDescriptions.value(qsizetype(i)));
    return out;
}

QString UsageErrorText(const UsageError &error, const QString &program)
{
    // Maps each usage problem to its text number. A problem missing from the table falls back to
    // the unknown-command text.
    static const std::pair<UsageProblem, int> texts[] = {
        {UsageProblem::UnknownCommand, text::kUnknownCommand},     {UsageProblem::UnknownOption, text::kUnknownOption},
        {UsageProblem::MissingValue, text::kMissingValue},         {UsageProblem::MissingArgument, text::kMissingArgument},
        {UsageProblem::NotANumber, text::kNotANumber},             {UsageProblem::UnknownValue, text::kUnknownValue},
        {UsageProblem::TooManyArguments, text::kTooManyArguments}, {UsageProblem::TwoOutputForms, text::kTwoOutputForms},
    };
    int number = text::kUnknownCommand;
    for (const auto &[problem, text] : texts)
        if (problem == error.problem) number = text;
    // Two lines: "program: problem", with the subject and value filled in, then the line that
    // points to --help.
    return QStringLiteral("%1: %2\n%3\n").arg(program, Fill(Text(number), {error.subject, error.value}),
                                              Fill(Text(text::kTryHelp), {program, QStringLiteral("--help")}));
}

int RunCommand(const Command &command, const QDBusConnection &bus, const Streams &streams)
{
    // The runner lives on this frame, so in "watch" the event loop runs inside this call and the
    // references it holds stay valid.
    Runner runner(command, bus, streams);
    return runner.Run();
}

} // namespace velmarit::cli
