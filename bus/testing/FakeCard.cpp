// The fake face's state, objects, log and commands.
//
// Commands on standard input, one a line, fields separated by tabs:
//   arrive <number> <text>   a message arrives in the card's inbox
//   ring <number>            a call rings
//   answered                 the dialled call is answered by the other side
//   remote-hangup            the other side ends the calls
//   storage-full             the card's message storage is full
//   notice <text>            a notice of the network about the call
//   signal <level>           the signal level changes
// Each command is answered by "done <command>" on standard output once its
// signals are on the bus; calls are logged as {"call": ..., "args": [...]}.
#include "FakeCard.h"

#include "FakeAdaptors.h"

#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace velmarit::bus::testing {

namespace {

// The root path as a QString, used as the path of every signal that the root's own interfaces
// send.
const QString kRoot = QString::fromLatin1(kRootPath);

// The scripted network time: 2026-12-14 10:00:00 UTC.
constexpr qlonglong kNow = 1797242400;

// Converts one logged argument to JSON. Object paths become their path string and lists of uint
// become arrays of numbers. Maps go key by key through this same function, so paths and id lists
// nested in a contact or options map are converted too. Anything else is left to
// QJsonValue::fromVariant.
QJsonValue ToJson(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>() && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return qvariant_cast<QDBusObjectPath>(value).path();
    if (value.metaType() == QMetaType::fromType<QList<uint>>()) {
        QJsonArray array;
        // The cast picks the qint64 JSON constructor, so ids above the int range stay positive.
        for (uint id : qvariant_cast<QList<uint>>(value)) array.append(static_cast<qint64>(id));
        return array;
    }
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) object.insert(it.key(), ToJson(it.value()));
        return object;
    }
    return QJsonValue::fromVariant(value);
}

// Builds the property map of one message. "Read" is derived from the state and is true for every
// state except unread, so sent and unsent messages also count as read. The scripted PC messages
// pass index -1, while card storage passes its slot.
QVariantMap Message(const char *box, const char *storage, int index, const QString &number, const QString &name,
                    qlonglong time, const QString &text, uint state, uint priority)
{
    return {{"Number", number},          {"Name", name},
            {"Timestamp", time},         {"Text", text},
            {"State", state},            {"Read", state != sms_state::kUnread},
            {"Box", QString::fromLatin1(box)}, {"Storage", QString::fromLatin1(storage)},
            {"Index", index},            {"Priority", priority},
            {"Validity", 0u}};
}

// Only the "pc" store gets the home, office, email and remark keys, even when they are empty.
// Other stores hold just id, store, name and mobile, which matches what PhonebookAdaptor::Add
// keeps for them.
QVariantMap Contact(uint id, const QString &store, const QString &name, const QString &mobile,
                    const QString &home = {}, const QString &office = {}, const QString &email = {},
                    const QString &remark = {})
{
    QVariantMap contact{{"id", id}, {"store", store}, {"name", name}, {"mobile", mobile}};
    if (store == QLatin1String("pc")) {
        contact.insert("home", home);
        contact.insert("office", office);
        contact.insert("email", email);
        contact.insert("remark", remark);
    }
    return contact;
}

} // namespace

// Nothing is exported here. The adaptors are parented to this object and are only put on the bus
// when Register is called.
FakeCard::FakeCard(const QDBusConnection &bus) : m_bus(bus)
{
    RegisterTypes();
    new ModemAdaptor(this);
    new ConnectionAdaptor(this);
    new MessagingAdaptor(this);
    new PhonebookAdaptor(this);
    new VoiceAdaptor(this);
    new ObjectManagerAdaptor(this);
    // Script fills the maps first, so Register finds the scripted messages already there and only
    // has to give each one an object.
    Script();
}

FakeCard::~FakeCard() = default;

void FakeCard::Script()
{
    // NetworkTime stays fixed at kNow. The arrive and ring commands read it as the time of new
    // messages and calls, so every added item gets the same timestamp.
    modem = {{"State", modem_state::kReady},
             {"StateText", QString()},
             {"Manufacturer", QStringLiteral("Velmar")},
             {"Model", QStringLiteral("KV210+")},
             {"Revision", QStringLiteral("KV210+_V1.02")},
             {"Esn", QStringLiteral("0x8F3A21C4")},
             {"Meid", QString()},
             {"SignalLevel", 4u},
             {"NetworkType", 1u},
             {"NetworkTime", kNow},
             {"RuimState", 2u},
             {"LockState", 0u},
             {"EmergencyOnly", false},
             {"Owner", QStringLiteral("velmaritd")}};
    connection = {{"State", connection_state::kIdle}, {"Number", QString()}, {"StartTime", qlonglong(0)},
                  {"Duration", 0u}, {"BytesReceived", qulonglong(0)}, {"BytesSent", qulonglong(0)},
                  {"ReceiveRate", 0u}, {"SendRate", 0u}, {"LastError", 0u}, {"LastErrorText", QString()}};
    // UnreadCount starts at 0 and is set from the messages by UpdateUnread once they are in.
    messaging = {{"UnreadCount", 0u}, {"CardCapacity", 50u}, {"CardLoaded", true}};
    voice = {{"State", 0u}};

    const QString li = QStringLiteral("Li Lei"), han = QStringLiteral("Han Meimei");
    // Timestamps count back from kNow; for example, the first message is 86400 s (one day) older.
    // Exactly two of the six are unread.
    const QVariantMap scripted[] = {
        Message("inbox", "PC", -1, "13800138000", li, kNow - 86400, "Meeting at 10:00\nRoom 3", sms_state::kRead, 0),
        Message("inbox", "PC", -1, "10086", {}, kNow - 3600, "Your balance is 12.50 yuan.", sms_state::kUnread, 0),
        Message("outbox", "PC", -1, "13900139000", han, kNow - 7200, "On my way", sms_state::kSent, 2),
        Message("card-inbox", "MT", 0, "13800138000", li, kNow - 600,
                QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xbb\x8a\xe6\x99\x9a\xe8\xa7\x81"), // 你好，今晚见
                sms_state::kUnread, 0),
        Message("card-outbox", "MO", 3, "13700137000", {}, kNow - 172800, "Draft to send later", sms_state::kUnsent, 0),
        Message("voicemail", "VM", 0, "*86", {}, kNow - 300, "You have 1 new voice message", sms_state::kRead, 0),
    };
    // Ids come from m_nextSms, which starts at 1, so these six get ids 1 to 6 and the first added
    // message gets 7. The object pointer stays null until Register creates it.
    for (const QVariantMap &props : scripted) {
        Item &item = messages[m_nextSms++];
        item.props = props;
    }
    // Moves UnreadCount from 0 to 2. Because it goes through Change, a PropertiesChanged signal is
    // sent as well.
    UpdateUnread();

    // Ids are per store and need not be dense. The "ruim" store starts with only id 3, so Add
    // fills id 1 there next.
    contacts["pc"] = {Contact(1, "pc", li, "13800138000", "010-62345678", {}, "lilei@example.com", "Classmate"),
                      Contact(2, "pc", han, "13900139000", {}, "021-55501234")};
    contacts["card"] = {Contact(1, "card", "Mom", "13600136000")};
    contacts["emergency"] = {Contact(1, "emergency", "Police", "110"), Contact(2, "emergency", "Ambulance", "120")};
    contacts["ruim"] = {Contact(3, "ruim", "Office", "075512345678")};
}

// Registers the root with all constructor adaptors first, then one object per message, and claims
// the service name last. The name therefore appears only after every object is in place.
// Registration stops at the first failure and returns false, leaving earlier registrations as they
// are.
bool FakeCard::Register()
{
    if (!m_bus.registerObject(QString::fromLatin1(kRootPath), this, QDBusConnection::ExportAdaptors)) return false;
    for (auto &[id, item] : messages) {
        item.object = std::make_unique<QObject>();
        // The adaptor is a child of item.object, which the unique_ptr owns, so erasing the item
        // destroys both.
        new SmsAdaptor(item.object.get(), item.props);
        if (!m_bus.registerObject(SmsPath(id).path(), item.object.get(), QDBusConnection::ExportAdaptors))
            return false;
    }
    return m_bus.registerService(QString::fromLatin1(kService));
}

// Writes one compact JSON object per line and flushes it at once, so a reader on a pipe sees each
// call as it arrives. For example, List("pc") prints {"call":"Phonebook.List","args":["pc"]}.
void FakeCard::Log(const QString &method, const QVariantList &args)
{
    QJsonArray array;
    for (const QVariant &arg : args) array.append(ToJson(arg));
    const QJsonObject line{{"call", method}, {"args", array}};
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

// Stores the new values first: insert overwrites existing keys and adds new ones. It then sends
// one PropertiesChanged carrying only the changed keys and an empty list of invalidated
// properties.
void FakeCard::Change(const QString &path, const char *interface, QVariantMap &props, const QVariantMap &changed)
{
    for (auto it = changed.begin(); it != changed.end(); ++it) props.insert(it.key(), it.value());
    QDBusMessage signal = QDBusMessage::createSignal(path, QString::fromLatin1(kPropertiesInterface),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(interface) << changed << QStringList();
    m_bus.send(signal);
}

// Recounts from every message instead of tracking increments. It signals only when the count
// differs, so removing a read message sends nothing.
void FakeCard::UpdateUnread()
{
    uint unread = 0;
    for (const auto &[id, item] : messages)
        if (item.props.value("State").toUInt() == sms_state::kUnread) ++unread;
    if (messaging.value("UnreadCount").toUInt() != unread)
        Change(kRoot, kMessagingInterface, messaging, {{"UnreadCount", unread}});
}

// Arguments are marshalled exactly as passed. A path must therefore be wrapped with
// QVariant::fromValue, not passed as a string, to arrive as an object path.
void FakeCard::Signal(const QString &path, const char *interface, const char *member, const QVariantList &args)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, QString::fromLatin1(interface), QString::fromLatin1(member));
    signal.setArguments(args);
    m_bus.send(signal);
}

void FakeCard::ObjectAdded(const QDBusObjectPath &path, const char *interface, const QVariantMap &props)
{
    const InterfaceProperties interfaces{{QString::fromLatin1(interface), props}};
    Signal(kRoot, kObjectManagerInterface, "InterfacesAdded", {QVariant::fromValue(path), QVariant::fromValue(interfaces)});
}

void FakeCard::ObjectRemoved(const QDBusObjectPath &path, const char *interface)
{
    Signal(kRoot, kObjectManagerInterface, "InterfacesRemoved",
           {QVariant::fromValue(path), QStringList{QString::fromLatin1(interface)}});
}

// Stores the message, gives it an object and registers it, then sends InterfacesAdded, then
// Messaging.Added with the received flag, and finally updates UnreadCount. A client reacting to
// either signal can already call the new object.
QDBusObjectPath FakeCard::AddMessage(QVariantMap props, bool received)
{
    const uint id = m_nextSms++;
    Item &item = messages[id];
    item.props = std::move(props);
    item.object = std::make_unique<QObject>();
    new SmsAdaptor(item.object.get(), item.props);
    const QDBusObjectPath path = SmsPath(id);
    m_bus.registerObject(path.path(), item.object.get(), QDBusConnection::ExportAdaptors);
    ObjectAdded(path, kSmsInterface, item.props);
    Signal(kRoot, kMessagingInterface, "Added", {QVariant::fromValue(path), received});
    UpdateUnread();
    return path;
}

// Unregistering comes before erase because erasing destroys the registered object. The signals
// follow, and UpdateUnread lowers the count if the message was unread.
void FakeCard::RemoveMessage(uint id)
{
    const QDBusObjectPath path = SmsPath(id);
    m_bus.unregisterObject(path.path());
    messages.erase(id);
    ObjectRemoved(path, kSmsInterface);
    Signal(kRoot, kMessagingInterface, "Deleted", {QVariant::fromValue(path)});
    UpdateUnread();
}

// Works like AddMessage but uses its own counter from 1 and sends CallAdded. The voice State is
// left to the caller.
QDBusObjectPath FakeCard::AddCall(QVariantMap props)
{
    const uint id = m_nextCall++;
    Item &item = calls[id];
    item.props = std::move(props);
    item.object = std::make_unique<QObject>();
    new CallAdaptor(item.object.get(), item.props);
    const QDBusObjectPath path = CallPath(id);
    m_bus.registerObject(path.path(), item.object.get(), QDBusConnection::ExportAdaptors);
    ObjectAdded(path, kCallInterface, item.props);
    Signal(kRoot, kVoiceInterface, "CallAdded", {QVariant::fromValue(path)});
    return path;
}

// Unknown ids are ignored. The old state is read before Change overwrites it, so StateChanged
// carries old, new and reason.
void FakeCard::SetCallState(uint id, uint state, uint reason)
{
    auto it = calls.find(id);
    if (it == calls.end()) return;
    const uint old = it->second.props.value("State").toUInt();
    Change(CallPath(id).path(), kCallInterface, it->second.props, {{"State", state}});
    Signal(CallPath(id).path(), kCallInterface, "StateChanged", {old, state, reason});
    // An ended call sends its StateChanged from its own path before being unregistered, erased,
    // and announced as removed and deleted.
    if (state == call_state::kEnded) {
        const QDBusObjectPath path = CallPath(id);
        m_bus.unregisterObject(path.path());
        calls.erase(it);
        ObjectRemoved(path, kCallInterface);
        Signal(kRoot, kVoiceInterface, "CallDeleted", {QVariant::fromValue(path)});
    }
}

// The ids are copied first because ending a call erases it from calls, which would invalidate a
// loop over the map. The voice State returns to 0, with a signal, even when there were no calls.
void FakeCard::EndCalls(uint reason)
{
    std::vector<uint> ids;
    for (const auto &[id, item] : calls) ids.push_back(id);
    for (uint id : ids) SetCallState(id, call_state::kEnded, reason);
    Change(kRoot, kVoiceInterface, voice, {{"State", 0u}});
}

// Fields must match in number exactly. For example, "arrive\t10086\thi" splits into three fields,
// but a text containing a tab makes four and is rejected.
bool FakeCard::Control(const QString &line)
{
    const QStringList f = line.split(QLatin1Char('\t'));
    const QString &command = f.value(0);
    if (command == QLatin1String("arrive") && f.size() == 3) {
        // The new card slot is one past the highest Index in "MT" storage. With the scripted slot
        // 0 the first arrival gets 1; with no MT message it gets 0.
        uint index = 0;
        for (const auto &[id, item] : messages)
            if (item.props.value("Storage") == QLatin1String("MT"))
                index = std::max(index, item.props.value("Index").toUInt() + 1);
        AddMessage(Message("card-inbox", "MT", int(index), f[1], {}, modem.value("NetworkTime").toLongLong(), f[2],
                           sms_state::kUnread, 0),
                   true);
    } else if (command == QLatin1String("ring") && f.size() == 2) {
        // The new call rings, and the voice State then becomes 1.
        AddCall({{"State", call_state::kRinging}, {"Direction", 0u}, {"Number", f[1]}, {"Name", QString()},
                 {"StartTime", modem.value("NetworkTime")}, {"Duration", 0u}, {"DigitsSent", QString()},
                 {"Second", false}});
        Change(kRoot, kVoiceInterface, voice, {{"State", 1u}});
    } else if (command == QLatin1String("answered")) {
        // Only calls in the dialing state become active, with reason 2; ringing calls are left
        // alone. Iterating while calling SetCallState is fine because only kEnded erases.
        for (auto &[id, item] : calls)
            if (item.props.value("State").toUInt() == call_state::kDialing)
                SetCallState(id, call_state::kActive, 2);
        Change(kRoot, kVoiceInterface, voice, {{"State", 3u}});
    } else if (command == QLatin1String("remote-hangup")) {
        EndCalls(2);
    } else if (command == QLatin1String("storage-full")) {
        Signal(kRoot, kMessagingInterface, "StorageFull", {});
    } else if (command == QLatin1String("notice") && f.size() == 2) {
        Signal(kRoot, kVoiceInterface, "Notice", {f[1]});
    } else if (command == QLatin1String("signal") && f.size() == 2) {
        // toUInt yields 0 for text that is not a number, so such text sets the level to 0.
        Change(kRoot, kModemInterface, modem, {{"SignalLevel", f[1].toUInt()}});
    } else {
        // Unknown commands and wrong field counts print nothing.
        return false;
    }
    // Printed only after every signal of the command has been passed to m_bus.send.
    std::printf("done %s\n", qPrintable(command));
    std::fflush(stdout);
    return true;
}

} // namespace velmarit::bus::testing
