// The card's signals on the bus as one stream of events, in the order the
// bus delivers them: messages and calls that come and go, call and
// connection states, notices, phonebook changes, changed properties, and
// the owner of the name changing.
#pragma once

#include "velmarit/bus/CardBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace velmarit::bus {

struct CardEvent {
    enum class Kind {
        SmsAdded,         // path, args: received (bool)
        SmsDeleted,       // path
        StorageFull,      //
        CallAdded,        // path
        CallDeleted,      // path
        CallState,        // path, args: old, new, reason
        Notice,           // args: text
        ConnectionState,  // args: old, new, error
        PhonebookChanged, // args: store
        Properties,       // path, interface, changed
        OwnerChanged,     // args: the new owner's unique name (empty: none)
    };
    Kind kind = Kind::Properties;
    QString path;
    QString interface;
    QVariantList args;
    QVariantMap changed;
};

// The event's name in scripts' output ("sms-added", ...).
QString EventName(CardEvent::Kind kind);

class CardWatch : public QObject {
    Q_OBJECT
public:
    explicit CardWatch(const QDBusConnection &bus, QObject *parent = nullptr);
    // Subscribes to every signal; false when the bus refused a match rule.
    bool Start();

signals:
    void Event(const velmarit::bus::CardEvent &event);

private slots:
    void OnSignal(const QDBusMessage &message);
    void OnOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);

private:
    QDBusConnection m_bus;
};

} // namespace velmarit::bus
