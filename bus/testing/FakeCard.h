// A test double of the card's bus face: it serves the contract
// (bus/org.velmarit.Card1.xml) from scripted state kept in memory, with a
// few plain rules instead of a card (no splitting, no waits), writes every
// call it receives, with its arguments, as one JSON line on standard
// output, and takes commands on standard input that play the card's side
// (a message arrives, a call rings, the connection comes up). It is not the
// face: it shows the command line and the contract's tests what a face
// answers.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <map>
#include <memory>

namespace velmarit::bus::testing {

class FakeCard : public QObject, public QDBusContext {
    Q_OBJECT
public:
    explicit FakeCard(const QDBusConnection &bus);
    ~FakeCard() override;

    // Registers the root, the messages and the name; false on failure.
    bool Register();
    // One command of standard input (see FakeCard.cpp); false for an
    // unknown one.
    bool Control(const QString &line);
    // The call of a method with its arguments, as one line on standard output.
    void Log(const QString &method, const QVariantList &args);

    QDBusConnection &Bus() { return m_bus; }

    // The card's state, by interface (properties as in the contract).
    QVariantMap modem, connection, messaging, voice;
    struct Item {
        QVariantMap props;
        std::unique_ptr<QObject> object;
    };
    std::map<uint, Item> messages; // by number
    std::map<uint, Item> calls;    // by number
    // Contacts by store; each with its "id".
    std::map<QString, QList<QVariantMap>> contacts;

    QDBusObjectPath AddMessage(QVariantMap props, bool received);
    void RemoveMessage(uint id);
    QDBusObjectPath AddCall(QVariantMap props);
    void SetCallState(uint id, uint state, uint reason);
    void EndCalls(uint reason);
    // Changes properties of one interface of an object and announces them.
    void Change(const QString &path, const char *interface, QVariantMap &props, const QVariantMap &changed);
    void UpdateUnread();

    // Sends a signal of the contract at once, in the order of the calls
    // (an adaptor's own signals could be sent after the object is gone).
    void Signal(const QString &path, const char *interface, const char *member, const QVariantList &args);

private:
    void Script();
    void ObjectAdded(const QDBusObjectPath &path, const char *interface, const QVariantMap &props);
    void ObjectRemoved(const QDBusObjectPath &path, const char *interface);

    QDBusConnection m_bus;
    uint m_nextSms = 1;
    uint m_nextCall = 1;
};

} // namespace velmarit::bus::testing
