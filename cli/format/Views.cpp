// The views of the command line's output.
#include "format/Views.h"

#include "format/CliTexts.h"

#include "card/DateTimeText.h"
#include "velmarit/bus/CardBus.h"

#include <QDateTime>

namespace velmarit::cli {

using namespace bus;

namespace {

// Each reader looks a key up in a property map. A missing key gives an invalid QVariant, which
// converts to 0, false or an empty string.
QString Str(const QVariantMap &map, const char *key) { return map.value(QString::fromLatin1(key)).toString(); }
uint U(const QVariantMap &map, const char *key) { return map.value(QString::fromLatin1(key)).toUInt(); }
qint64 I(const QVariantMap &map, const char *key) { return map.value(QString::fromLatin1(key)).toLongLong(); }
quint64 T(const QVariantMap &map, const char *key) { return map.value(QString::fromLatin1(key)).toULongLong(); }
bool B(const QVariantMap &map, const char *key) { return map.value(QString::fromLatin1(key)).toBool(); }

// A word of a list text by the value, or the script word when the list
// has no entry for it.
QString Said(int list, uint value, const QString &word) { return ListEntry(list, int(value), word); }

// Label and value rows, the labels padded to one column.
class Rows {
public:
    // A title row takes no value and is printed flush left with no colon.
    void Title(const QString &title) { m_rows.push_back({title, QString(), true}); }
    void Add(const QString &label, const QString &value, bool evenWhenEmpty = false)
    {
        // Empty values are dropped unless evenWhenEmpty is set, so absent properties leave no
        // blank rows.
        if (!value.isEmpty() || evenWhenEmpty) m_rows.push_back({label, value, false});
    }
    QString Text() const
    {
        // The column width is the widest label in display columns, with title rows left out.
        int width = 0;
        for (const Row &row : m_rows)
            if (!row.title) width = std::max(width, DisplayWidth(row.label));
        QString out;
        for (const Row &row : m_rows) {
            if (row.title) {
                out += row.label + QLatin1Char('\n');
                continue;
            }
            QString value = row.value;
            // Each line of a value is indented by width + 5 spaces: two of indent, the label
            // column, the colon and two spaces. Continuation lines therefore line up under the
            // first line.
            value.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(width + 5, QLatin1Char(' ')));
            // Pads so that every value starts at column width + 5. Example: with labels "Id" and
            // "State", width is 5 and "  Id:" is followed by 5 spaces, putting the value at column
            // 10.
            out += QLatin1String("  ") + row.label + QLatin1Char(':') +
                   QString(width - DisplayWidth(row.label) + 2, QLatin1Char(' ')) + value + QLatin1Char('\n');
        }
        return out;
    }

private:
    struct Row {
        QString label, value;
        bool title;
    };
    std::vector<Row> m_rows;
};

// A table with a header row; columns padded by display width.
QString Table(const std::vector<QStringList> &rows)
{
    // Each column's width is the largest display width of its cell in any row. The widths vector
    // grows when a row has more cells than any row before it.
    std::vector<int> widths;
    for (const QStringList &row : rows)
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (size_t(c) >= widths.size()) widths.push_back(0);
            widths[c] = std::max(widths[c], DisplayWidth(row[c]));
        }
    QString out;
    for (const QStringList &row : rows) {
        QString line;
        for (qsizetype c = 0; c < row.size(); ++c) {
            line += row[c];
            // Every cell but a row's last is padded to its column width plus two spaces, so rows
            // with fewer cells are not padded past their end.
            if (c + 1 < row.size()) line += QString(widths[c] - DisplayWidth(row[c]) + 2, QLatin1Char(' '));
        }
        while (line.endsWith(QLatin1Char(' '))) line.chop(1);
        out += line + QLatin1Char('\n');
    }
    return out;
}

// The first line of a text, cut to about 40 columns.
QString Preview(const QString &text)
{
    // Only the first line is shown. more records whether the text had further lines, so that the
    // preview still ends in "...".
    QString line = text.section(QLatin1Char('\n'), 0, 0);
    const bool more = line.size() != text.size();
    QString cut;
    for (QChar c : line) {
        // Stops at the first character that would bring the width past 40. Forty-five ASCII
        // characters keep 40 plus "...", and a wide character at width 39 is cut at 39.
        if (DisplayWidth(cut + c) > 40) {
            return cut + QStringLiteral("...");
        }
        cut += c;
    }
    return more ? cut + QStringLiteral("...") : cut;
}

QString PriorityText(uint priority)
{
    // Priority 0 is normal, 1 and 2 are urgent, and 3 or more is emergency.
    if (priority == 0) return Text(text::kPriorityNormal);
    if (priority <= 2) return Text(text::kPriorityUrgent);
    return Text(text::kPriorityEmergency);
}

QString NameOrUnknown(const QString &name) { return name.isEmpty() ? Text(text::kUnknownName) : name; }

QString IdOf(const QString &path)
{
    // Gives the number SmsId or CallId yields for the path, or the whole path when neither
    // matches.
    if (const std::optional<uint> id = SmsId(path)) return QString::number(*id);
    if (const std::optional<uint> id = CallId(path)) return QString::number(*id);
    return path;
}

} // namespace

Node TimeNode(qint64 time)
{
    // A time of 0 means none and becomes JSON null. Any other value is read as seconds since the
    // epoch and written in UTC ISO form, so 86400 gives "1970-01-02T00:00:00Z".
    if (time == 0) return Node::Null();
    return Node::String(QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate));
}

QString PeopleTime(qint64 time)
{
    // No time gives an empty string, which Rows::Add then leaves out.
    if (time == 0) return QString();
    return QString::fromStdString(carddash::FormatDateTime(time, carddash::kDateTimeFull));
}

QString Duration(qint64 seconds)
{
    // Hours do not wrap at 24 and each part has at least two digits, so 3725 gives "01:02:05" and
    // 360000 gives "100:00:00".
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int DisplayWidth(const QString &text)
{
    // Counts one column per UTF-16 unit, and two for units in the listed East Asian wide and
    // full-width ranges (Hangul, CJK, full-width forms and others).
    int width = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool wide = (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
                          (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
                          (u >= 0xFFE0 && u <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// ---- status

Node ConnectionNode(const QVariantMap &c)
{
    // The keys and their order are fixed whatever the map holds. A missing property comes out as 0
    // or "", and a start time of 0 as null.
    Node node = Node::Object();
    node.Add("state", Node::String(ConnectionStateWord(U(c, "State"))))
        .Add("number", Node::String(Str(c, "Number")))
        .Add("start-time", TimeNode(I(c, "StartTime")))
        .Add("duration", Node::Unsigned(U(c, "Duration")))
        .Add("bytes-received", Node::Unsigned(T(c, "BytesReceived")))
        .Add("bytes-sent", Node::Unsigned(T(c, "BytesSent")))
        .Add("receive-rate", Node::Unsigned(U(c, "ReceiveRate")))
        .Add("send-rate", Node::Unsigned(U(c, "SendRate")))
        .Add("last-error", Node::Unsigned(U(c, "LastError")))
        .Add("last-error-text", Node::String(Str(c, "LastErrorText")));
    return node;
}

Node StatusNode(const QVariantMap &m, const QVariantMap &connection)
{
    Node card = Node::Object();
    card.Add("dbus-path", Node::String(QString::fromLatin1(kRootPath)))
        .Add("state", Node::String(ModemStateWord(U(m, "State"))))
        .Add("state-text", Node::String(Str(m, "StateText")))
        .Add("owner", Node::String(Str(m, "Owner")))
        .Add("manufacturer", Node::String(Str(m, "Manufacturer")))
        .Add("model", Node::String(Str(m, "Model")))
        .Add("revision", Node::String(Str(m, "Revision")))
        .Add("esn", Node::String(Str(m, "Esn")))
        .Add("meid", Node::String(Str(m, "Meid")))
        .Add("signal-level", Node::Unsigned(U(m, "SignalLevel")))
        .Add("network-type", Node::String(NetworkTypeWord(U(m, "NetworkType"))))
        .Add("network-time", TimeNode(I(m, "NetworkTime")))
        .Add("ruim", Node::String(RuimStateWord(U(m, "RuimState"))))
        .Add("lock", Node::String(LockStateWord(U(m, "LockState"))))
        .Add("emergency-only", Node::Bool(B(m, "EmergencyOnly")));
    Node root = Node::Object();
    root.Add("card", std::move(card)).Add("connection", ConnectionNode(connection));
    return root;
}

namespace {

void ConnectionRows(Rows &rows, const QVariantMap &c)
{
    // Label 0 of the connection list is the section title, and 1 to 7 are the rows in order.
    auto label = [](int i) { return ListEntry(text::kConnectionLabels, i); };
    rows.Title(label(0));
    // The state is shown as the entry of the state list at its number, falling back to the script
    // word when the list is shorter.
    rows.Add(label(1), Said(text::kConnectionStates, U(c, "State"), ConnectionStateWord(U(c, "State"))));
    rows.Add(label(2), Str(c, "Number"));
    // Time, duration and byte counts only mean something while connected, so they are shown only
    // in that state.
    if (U(c, "State") == connection_state::kConnected) {
        rows.Add(label(3), PeopleTime(I(c, "StartTime")));
        rows.Add(label(4), Duration(U(c, "Duration")), true);
        rows.Add(label(5), QStringLiteral("%1 B (%2 B/s)").arg(T(c, "BytesReceived")).arg(U(c, "ReceiveRate")), true);
        rows.Add(label(6), QStringLiteral("%1 B (%2 B/s)").arg(T(c, "BytesSent")).arg(U(c, "SendRate")), true);
    }
    // The error row appears only for a non-zero error. trimmed() drops the trailing space when the
    // error has no text.
    if (U(c, "LastError") != 0)
        rows.Add(label(7), QStringLiteral("%1 %2").arg(U(c, "LastError")).arg(Str(c, "LastErrorText")).trimmed());
}

} // namespace

QString ConnectionPeople(const QVariantMap &connection)
{
    Rows rows;
    ConnectionRows(rows, connection);
    return rows.Text();
}

QString StatusPeople(const QVariantMap &m, const QVariantMap &connection)
{
    auto label = [](int i) { return ListEntry(text::kCardLabels, i); };
    Rows rows;
    rows.Title(label(0));
    rows.Add(label(1), Said(text::kModemStates, U(m, "State"), ModemStateWord(U(m, "State"))));
    rows.Add(label(2), Str(m, "StateText"));
    rows.Add(label(3), Str(m, "Owner"));
    rows.Add(label(4), Str(m, "Manufacturer"));
    rows.Add(label(5), Str(m, "Model"));
    rows.Add(label(6), Str(m, "Revision"));
    rows.Add(label(7), Str(m, "Esn"));
    rows.Add(label(8), Str(m, "Meid"));
    // Signal level is shown against a scale of 5, for example "3/5".
    rows.Add(label(9), QStringLiteral("%1/5").arg(U(m, "SignalLevel")));
    rows.Add(label(10), Said(text::kNetworkTypes, U(m, "NetworkType"), NetworkTypeWord(U(m, "NetworkType"))));
    rows.Add(label(11), PeopleTime(I(m, "NetworkTime")));
    rows.Add(label(12), Said(text::kRuimStates, U(m, "RuimState"), RuimStateWord(U(m, "RuimState"))));
    rows.Add(label(13), Said(text::kOffOn, U(m, "LockState"), LockStateWord(U(m, "LockState"))));
    // Emergency-only takes entry 1 of the no/yes list when set and entry 0 otherwise.
    rows.Add(label(14), ListEntry(text::kNoYes, B(m, "EmergencyOnly") ? 1 : 0));
    // The connection rows go into the same Rows, so both sections share one label column.
    ConnectionRows(rows, connection);
    return rows.Text();
}

// ---- messages

QString BoxName(const QString &box) { return ListEntry(text::kBoxNames, int(kBoxes.indexOf(box)), box); }

Node MessageNode(const MessageEntry &message)
{
    const QVariantMap &p = message.second;
    // id is null in the JSON when SmsId finds no number in the path.
    const std::optional<uint> id = SmsId(message.first);
    Node node = Node::Object();
    node.Add("dbus-path", Node::String(message.first))
        .Add("id", id ? Node::Unsigned(*id) : Node::Null())
        .Add("box", Node::String(Str(p, "Box")))
        .Add("storage", Node::String(Str(p, "Storage")))
        .Add("index", Node::Integer(p.value("Index").toInt()))
        .Add("state", Node::String(SmsStateWord(U(p, "State"))))
        .Add("read", Node::Bool(B(p, "Read")))
        .Add("number", Node::String(Str(p, "Number")))
        .Add("name", Node::String(Str(p, "Name")))
        .Add("time", TimeNode(I(p, "Timestamp")))
        .Add("priority", Node::String(PriorityWord(U(p, "Priority"))))
        .Add("validity", Node::String(ValidityWord(U(p, "Validity"))))
        .Add("text", Node::String(Str(p, "Text")));
    return node;
}

Node MessagesNode(const std::vector<MessageEntry> &messages)
{
    Node list = Node::Array();
    for (const MessageEntry &message : messages) list.Append(MessageNode(message));
    Node root = Node::Object();
    root.Add("messages", std::move(list));
    return root;
}

QString MessagesPeople(const std::vector<MessageEntry> &messages)
{
    // An empty list prints the no-messages text instead of a bare header row.
    if (messages.empty()) return Text(text::kNoMessages) + QLatin1Char('\n');
    auto label = [](int i) { return ListEntry(text::kMessageLabels, i); };
    // Header labels 0 to 6 match the columns: id, box, state, time, number, name, and the text
    // preview.
    std::vector<QStringList> rows{{label(0), label(1), label(2), label(3), label(4), label(5), label(6)}};
    for (const auto &[path, p] : messages)
        rows.push_back({IdOf(path), BoxName(Str(p, "Box")),
                        Said(text::kMessageStates, U(p, "State"), SmsStateWord(U(p, "State"))),
                        PeopleTime(I(p, "Timestamp")), Str(p, "Number"), Str(p, "Name"), Preview(Str(p, "Text"))});
    return Table(rows);
}

QString MessagePeople(const MessageEntry &message)
{
    const QVariantMap &p = message.second;
    auto label = [](int i) { return ListEntry(text::kMessageLabels, i); };
    Rows rows;
    rows.Add(label(0), IdOf(message.first));
    rows.Add(label(1), BoxName(Str(p, "Box")));
    rows.Add(label(2), Said(text::kMessageStates, U(p, "State"), SmsStateWord(U(p, "State"))));
    rows.Add(label(3), PeopleTime(I(p, "Timestamp")));
    rows.Add(label(4), Str(p, "Number"));
    rows.Add(label(5), NameOrUnknown(Str(p, "Name")));
    // Labels 7 and 8 appear only in the single-message view, and the full text (label 6) is placed
    // last.
    rows.Add(label(7), PriorityText(U(p, "Priority")));
    // A message kept on the PC has no storage row. Any other storage is shown with its index, for
    // example a storage name followed by 4.
    if (Str(p, "Storage") != QLatin1String("PC"))
        rows.Add(label(8), QStringLiteral("%1 %2").arg(Str(p, "Storage")).arg(p.value("Index").toInt()));
    // The text row is kept even when empty, so the message body always has its row.
    rows.Add(label(6), Str(p, "Text"), true);
    return rows.Text();
}

// ---- contacts

QString StoreName(const QString &store)
{
    if (store == QLatin1String("pc")) return Text(text::kStorePc);
    if (store == QLatin1String("card")) return Text(text::kStoreCard);
    // The "emergency" store is named by joining the card text and the emergency text. An unknown
    // store is returned unchanged.
    if (store == QLatin1String("emergency")) return Text(text::kStoreCard) + QLatin1Char(' ') + Text(text::kStoreEmergency);
    if (store == QLatin1String("ruim")) return Text(text::kStoreRuim);
    return store;
}

Node ContactNode(const QVariantMap &contact)
{
    Node node = Node::Object();
    // Store and id are always written. The other fields follow only when present in the map, so an
    // absent field and an empty one stay distinct.
    node.Add("store", Node::String(Str(contact, "store"))).Add("id", Node::Unsigned(U(contact, "id")));
    for (const char *field : {"name", "mobile", "home", "office", "email", "remark"})
        if (contact.contains(QString::fromLatin1(field))) node.Add(QString::fromLatin1(field), Node::String(Str(contact, field)));
    return node;
}

Node ContactsNode(const QList<QVariantMap> &contacts)
{
    Node list = Node::Array();
    for (const QVariantMap &contact : contacts) list.Append(ContactNode(contact));
    Node root = Node::Object();
    root.Add("contacts", std::move(list));
    return root;
}

QString ContactsPeople(const QList<QVariantMap> &contacts)
{
    if (contacts.isEmpty()) return Text(text::kNoContacts) + QLatin1Char('\n');
    // The first two header labels come from the contact label list and the field names from the
    // dashboard's table, in the column order of the rows below.
    std::vector<QStringList> rows{{ListEntry(text::kContactLabels, 0), ListEntry(text::kContactLabels, 1),
                                   Text(text::kFieldName), Text(text::kFieldMobile), Text(text::kFieldHome),
                                   Text(text::kFieldOffice), Text(text::kFieldEmail), Text(text::kFieldRemark)}};
    for (const QVariantMap &c : contacts)
        rows.push_back({StoreName(Str(c, "store")), QString::number(U(c, "id")), Str(c, "name"), Str(c, "mobile"),
                        Str(c, "home"), Str(c, "office"), Str(c, "email"), Preview(Str(c, "remark"))});
    return Table(rows);
}

// ---- events

namespace {

// The lines of watch, entries of text 797.
enum WatchLine {
    // Each value is the index of its line in list text 797, so this order must match the order of
    // that list.
    kLineArrived, kLineAdded, kLineDeleted, kLineStorageFull, kLineCallAdded, kLineCallState, kLineCallGone,
    kLineNotice, kLineConnection, kLineConnectionError, kLineContacts, kLineChanged, kLineOwner, kLineNoOwner,
};

// A list shorter than the index gives an empty format, and then an empty line.
QString Line(WatchLine line, const QStringList &arguments) { return Fill(ListEntry(text::kWatchLines, line), arguments); }

QString ValueText(const QVariant &value)
{
    // Bools are spelled out here. A list of object paths is joined with spaces, and anything else
    // goes through QVariant::toString.
    if (value.metaType() == QMetaType::fromType<bool>()) return value.toBool() ? "true" : "false";
    if (value.canConvert<QList<QDBusObjectPath>>() && value.metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) {
        QStringList paths;
        for (const QDBusObjectPath &path : qvariant_cast<QList<QDBusObjectPath>>(value)) paths << path.path();
        return paths.join(QLatin1Char(' '));
    }
    return value.toString();
}

Node ValueNode(const QVariant &value)
{
    // Signed integer types become Integer nodes and unsigned ones Unsigned. Every other type,
    // double included, becomes a string through ValueText.
    switch (value.metaType().id()) {
    case QMetaType::Bool: return Node::Bool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong: return Node::Integer(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong: return Node::Unsigned(value.toULongLong());
    default: return Node::String(ValueText(value));
    }
}

} // namespace

Node EventNode(const CardEvent &event, const std::optional<QVariantMap> &message)
{
    Node node = Node::Object();
    node.Add("event", Node::String(EventName(event.kind)));
    const QVariantList &a = event.args;
    switch (event.kind) {
    // Argument 0 is the received flag. A missing argument reads as false, and the full message is
    // embedded only when the caller fetched it.
    case CardEvent::Kind::SmsAdded:
        node.Add("dbus-path", Node::String(event.path)).Add("received", Node::Bool(a.value(0).toBool()));
        if (message) node.Add("message", MessageNode({event.path, *message}));
        break;
    case CardEvent::Kind::SmsDeleted:
    case CardEvent::Kind::CallAdded:
    case CardEvent::Kind::CallDeleted: node.Add("dbus-path", Node::String(event.path)); break;
    case CardEvent::Kind::StorageFull: break;
    case CardEvent::Kind::CallState:
        // Arguments 0, 1 and 2 are the old state, new state and reason, each turned into its
        // script word.
        node.Add("dbus-path", Node::String(event.path))
            .Add("old-state", Node::String(CallStateWord(a.value(0).toUInt())))
            .Add("new-state", Node::String(CallStateWord(a.value(1).toUInt())))
            .Add("reason", Node::String(CallReasonWord(a.value(2).toUInt())));
        break;
    case CardEvent::Kind::Notice: node.Add("text", Node::String(a.value(0).toString())); break;
    case CardEvent::Kind::ConnectionState:
        node.Add("old-state", Node::String(ConnectionStateWord(a.value(0).toUInt())))
            .Add("new-state", Node::String(ConnectionStateWord(a.value(1).toUInt())))
            .Add("error", Node::Unsigned(a.value(2).toUInt()));
        break;
    case CardEvent::Kind::PhonebookChanged: node.Add("store", Node::String(a.value(0).toString())); break;
    // Each changed property becomes a field of "changed", typed by ValueNode, in the order the map
    // iterates.
    case CardEvent::Kind::Properties: {
        node.Add("dbus-path", Node::String(event.path)).Add("interface", Node::String(event.interface));
        Node changed = Node::Object();
        for (auto it = event.changed.begin(); it != event.changed.end(); ++it) changed.Add(it.key(), ValueNode(it.value()));
        node.Add("changed", std::move(changed));
        break;
    }
    case CardEvent::Kind::OwnerChanged: node.Add("owner", Node::String(a.value(0).toString())); break;
    }
    return node;
}

QString EventPeople(const CardEvent &event, const std::optional<QVariantMap> &message)
{
    const QVariantList &a = event.args;
    const QString id = IdOf(event.path);
    switch (event.kind) {
    case CardEvent::Kind::SmsAdded:
        // The arrival line needs both the fetched message and the received flag. Otherwise the
        // plain "added" line is used, with the box name when the message is known and empty when
        // not.
        if (message && a.value(0).toBool()) {
            const QString name = Str(*message, "Name");
            // The sender is the number alone, or "number (name)" when a name is known.
            const QString from = name.isEmpty() ? Str(*message, "Number")
                                                : QStringLiteral("%1 (%2)").arg(Str(*message, "Number"), name);
            return Line(kLineArrived, {id, from, Preview(Str(*message, "Text"))});
        }
        return Line(kLineAdded, {id, message ? BoxName(Str(*message, "Box")) : QString()});
    case CardEvent::Kind::SmsDeleted: return Line(kLineDeleted, {id});
    case CardEvent::Kind::StorageFull: return Line(kLineStorageFull, {});
    case CardEvent::Kind::CallAdded: return Line(kLineCallAdded, {id});
    case CardEvent::Kind::CallState:
        // Only the new state (argument 1) is shown.
        return Line(kLineCallState, {id, Said(text::kCallStates, a.value(1).toUInt(), CallStateWord(a.value(1).toUInt()))});
    case CardEvent::Kind::CallDeleted: return Line(kLineCallGone, {id});
    case CardEvent::Kind::Notice: return Line(kLineNotice, {a.value(0).toString()});
    case CardEvent::Kind::ConnectionState: {
        const uint state = a.value(1).toUInt(), error = a.value(2).toUInt();
        const QString word = Said(text::kConnectionStates, state, ConnectionStateWord(state));
        // A non-zero error (argument 2) selects the line that also shows the error number.
        return error ? Line(kLineConnectionError, {word, QString::number(error)}) : Line(kLineConnection, {word});
    }
    case CardEvent::Kind::PhonebookChanged: return Line(kLineContacts, {StoreName(a.value(0).toString())});
    case CardEvent::Kind::Properties: {
        QStringList changes;
        for (auto it = event.changed.begin(); it != event.changed.end(); ++it)
            changes << it.key() + QLatin1Char('=') + ValueText(it.value());
        // Uses the last part of the interface name, adding the id when the path is not the root.
        // An interface ending in ".Sms" at a message path with id 5 gives "Sms 5".
        const QString what = event.path == QLatin1String(kRootPath)
                                 ? event.interface.section(QLatin1Char('.'), -1)
                                 : event.interface.section(QLatin1Char('.'), -1) + QLatin1Char(' ') + id;
        return Line(kLineChanged, {what, changes.join(QLatin1String(", "))});
    }
    case CardEvent::Kind::OwnerChanged:
        // An empty owner name selects the no-owner line.
        return a.value(0).toString().isEmpty() ? Line(kLineNoOwner, {}) : Line(kLineOwner, {a.value(0).toString()});
    }
    // Reached only for a kind that no case returns for, which gives no line.
    return QString();
}

} // namespace velmarit::cli
