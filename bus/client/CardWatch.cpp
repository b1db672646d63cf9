// Subscribes to the card's signals and turns each into one CardEvent.
#include "velmarit/bus/CardWatch.h"

#include <QDBusArgument>
#include <QDBusServiceWatcher>

namespace velmarit::bus {

namespace {

// One subscription: a signal's interface and member name. Start subscribes to each one for the
// service name with an empty path, so signals from any object path arrive, and OnSignal then keeps
// only the card's paths.
struct Subscription {
    const char *interface;
    const char *member;
};
// Every signal of the contract, and the properties of every object of ours.
const Subscription kSignals[] = {
    {kMessagingInterface, "Added"},   {kMessagingInterface, "Deleted"},      {kMessagingInterface, "StorageFull"},
    {kVoiceInterface, "CallAdded"},   {kVoiceInterface, "CallDeleted"},      {kVoiceInterface, "Notice"},
    {kCallInterface, "StateChanged"}, {kConnectionInterface, "StateChanged"}, {kPhonebookInterface, "Changed"},
    {kPropertiesInterface, "PropertiesChanged"},
};

} // namespace

// Maps each kind to the fixed word scripts print. The switch has no default, so a new enumerator
// left out here can be flagged by the compiler.
QString EventName(CardEvent::Kind kind)
{
    switch (kind) {
    case CardEvent::Kind::SmsAdded: return QStringLiteral("sms-added");
    case CardEvent::Kind::SmsDeleted: return QStringLiteral("sms-deleted");
    case CardEvent::Kind::StorageFull: return QStringLiteral("sms-storage-full");
    case CardEvent::Kind::CallAdded: return QStringLiteral("call-added");
    case CardEvent::Kind::CallDeleted: return QStringLiteral("call-deleted");
    case CardEvent::Kind::CallState: return QStringLiteral("call-state");
    case CardEvent::Kind::Notice: return QStringLiteral("call-notice");
    case CardEvent::Kind::ConnectionState: return QStringLiteral("connection-state");
    case CardEvent::Kind::PhonebookChanged: return QStringLiteral("contacts-changed");
    case CardEvent::Kind::Properties: return QStringLiteral("properties");
    case CardEvent::Kind::OwnerChanged: return QStringLiteral("owner");
    }
    // Reached only for a value outside the enumerators, such as an integer cast to Kind.
    return QStringLiteral("unknown");
}

// RegisterTypes lets QtDBus demarshal the composite types, and registering CardEvent as a
// meta-type lets Event travel over queued connections.
CardWatch::CardWatch(const QDBusConnection &bus, QObject *parent) : QObject(parent), m_bus(bus)
{
    RegisterTypes();
    qRegisterMetaType<velmarit::bus::CardEvent>();
}

bool CardWatch::Start()
{
    bool ok = true;
    // The connect call comes before "&& ok", so every subscription is still tried after an earlier
    // one fails. Start returns false if even one of them failed.
    for (const Subscription &s : kSignals)
        ok = m_bus.connect(QString::fromLatin1(kService), QString(), QString::fromLatin1(s.interface),
                           QString::fromLatin1(s.member), this, SLOT(OnSignal(QDBusMessage))) &&
             ok;
    // The watcher's parent is this object, so it is deleted with it. Every change of owner,
    // including losing the owner, becomes an OwnerChanged event.
    auto *owner = new QDBusServiceWatcher(QString::fromLatin1(kService), m_bus,
                                          QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &CardWatch::OnOwnerChanged);
    return ok;
}

void CardWatch::OnSignal(const QDBusMessage &message)
{
    // Only objects of ours: another program's object on the same owner is
    // not the card.
    if (!message.path().startsWith(QLatin1String(kRootPath))) return;
    // Starts with the message's own path, interface and arguments. The branches below may replace
    // the path and interface with values taken from the arguments.
    CardEvent event;
    event.path = message.path();
    event.interface = message.interface();
    event.args = message.arguments();
    const QString member = message.member();
    const QString &iface = event.interface;
    // For Added, Deleted, CallAdded and CallDeleted, the first argument is the object the signal
    // is about. This moves that object's path into event.path and drops it from args. For example,
    // Added(/org/velmarit/Card1/SMS/5, true) from the root gives path …/SMS/5 and args {true}.
    auto objectPathArg = [&event] {
        if (!event.args.isEmpty()) event.path = qvariant_cast<QDBusObjectPath>(event.args.takeFirst()).path();
    };
    if (iface == QLatin1String(kMessagingInterface) && member == QLatin1String("Added")) {
        event.kind = CardEvent::Kind::SmsAdded;
        objectPathArg();
    } else if (iface == QLatin1String(kMessagingInterface) && member == QLatin1String("Deleted")) {
        event.kind = CardEvent::Kind::SmsDeleted;
        objectPathArg();
    } else if (iface == QLatin1String(kMessagingInterface) && member == QLatin1String("StorageFull")) {
        event.kind = CardEvent::Kind::StorageFull;
    } else if (iface == QLatin1String(kVoiceInterface) && member == QLatin1String("CallAdded")) {
        event.kind = CardEvent::Kind::CallAdded;
        objectPathArg();
    } else if (iface == QLatin1String(kVoiceInterface) && member == QLatin1String("CallDeleted")) {
        event.kind = CardEvent::Kind::CallDeleted;
        objectPathArg();
    } else if (iface == QLatin1String(kVoiceInterface) && member == QLatin1String("Notice")) {
        event.kind = CardEvent::Kind::Notice;
    } else if (iface == QLatin1String(kCallInterface) && member == QLatin1String("StateChanged")) {
        event.kind = CardEvent::Kind::CallState;
    } else if (iface == QLatin1String(kConnectionInterface) && member == QLatin1String("StateChanged")) {
        event.kind = CardEvent::Kind::ConnectionState;
    } else if (iface == QLatin1String(kPhonebookInterface) && member == QLatin1String("Changed")) {
        event.kind = CardEvent::Kind::PhonebookChanged;
    } else if (iface == QLatin1String(kPropertiesInterface) && member == QLatin1String("PropertiesChanged")) {
        event.kind = CardEvent::Kind::Properties;
        // PropertiesChanged carries the interface name and a dictionary of changed values. With
        // fewer than two arguments, no event is emitted at all.
        if (event.args.size() < 2) return;
        event.interface = event.args.at(0).toString();
        // The dictionary arrives as a QDBusArgument, so it is demarshalled with qdbus_cast rather
        // than toMap.
        event.changed = qdbus_cast<QVariantMap>(event.args.at(1));
        // Args is emptied, so any arguments after the dictionary are dropped. The event then holds
        // only the path, the interface and changed.
        event.args.clear();
    } else {
        // A signal that matches no subscribed pair produces no event.
        return;
    }
    // Each accepted signal becomes exactly one event, emitted synchronously in the order the bus
    // delivers the signals.
    emit Event(event);
}

// The name and old owner are ignored. Path and interface stay empty, and args holds only the new
// owner, which is an empty string when the name lost its owner.
void CardWatch::OnOwnerChanged(const QString &, const QString &, const QString &newOwner)
{
    CardEvent event;
    event.kind = CardEvent::Kind::OwnerChanged;
    event.args = {newOwner};
    emit Event(event);
}

} // namespace velmarit::bus
