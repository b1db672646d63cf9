// The client of the card's bus face: one blocking call per operation of the
// contract, each with its time-out, answering the value or the bus error
// (its name and text). The command line and the tests use it; it holds no
// state of the card.
#pragma once

#include "velmarit/bus/CardBus.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class OrgVelmaritCard1ConnectionInterface;
class OrgVelmaritCard1MessagingInterface;
class OrgVelmaritCard1PhonebookInterface;
class OrgVelmaritCard1VoiceInterface;

namespace velmarit::bus {

// A failed call: the D-Bus error name (a named error of the contract, or
// one of the bus such as org.freedesktop.DBus.Error.ServiceUnknown) and
// its text.
struct CallError {
    QString name;
    QString text;
};

template <class T>
struct Reply {
    T value{};
    std::optional<CallError> error;
    bool ok() const { return !error; }
};
// The answer of a call without a value: no error is success.
using Done = std::optional<CallError>;

// Time-outs of the calls, in milliseconds. The default covers the start of
// the daemon by the bus; Connect and Send wait for the card.
constexpr int kDefaultTimeoutMs = 30000;
constexpr int kConnectTimeoutMs = 120000;
constexpr int kSendTimeoutPerMessageMs = 10000;

// Bus errors that mean no program serves the card (none runs and none
// could be started).
bool IsNoOwner(const CallError &error);
// The bus gave up waiting for the answer.
bool IsNoReply(const CallError &error);

class CardClient {
public:
    explicit CardClient(const QDBusConnection &bus, int timeoutMs = kDefaultTimeoutMs);
    ~CardClient();
    CardClient(const CardClient &) = delete;
    CardClient &operator=(const CardClient &) = delete;

    // org.freedesktop.DBus.Properties.GetAll of one interface of an object.
    Reply<QVariantMap> Properties(const QString &path, const char *interface);
    // org.freedesktop.DBus.ObjectManager.GetManagedObjects of the root.
    Reply<ManagedObjects> Objects();

    Done Connect(const QString &number);
    Done Disconnect();

    Reply<QList<QDBusObjectPath>> ListMessages(const QString &box);
    // Waits kSendTimeoutPerMessageMs for each message the text makes per
    // recipient (parts: 1 unless the caller knows better).
    Reply<QList<QDBusObjectPath>> Send(const QStringList &numbers, const QString &text, const QVariantMap &options,
                                       int parts);
    Done DeleteMessage(const QDBusObjectPath &message);
    Done MarkRead(const QDBusObjectPath &message);
    Reply<QDBusObjectPath> CopyMessage(const QDBusObjectPath &message);

    Reply<VariantMapList> Stores();
    Reply<VariantMapList> Contacts(const QString &store);
    Reply<VariantMapList> FindContacts(const QString &name, const QString &number);
    Reply<QString> NameForNumber(const QString &number);
    Reply<uint> AddContact(const QString &store, const QVariantMap &contact, const QVariantMap &options);
    Done EditContact(const QString &store, uint id, const QVariantMap &contact, const QVariantMap &options);
    Done DeleteContacts(const QString &store, const QList<uint> &ids);
    Reply<QVariantMap> CopyContacts(const QString &from, const QList<uint> &ids, const QString &to);

    Reply<QDBusObjectPath> Dial(const QString &number);
    Done Answer();
    Done Hangup();
    Done SendDtmf(const QString &digits);
    Done Flash(const QString &digits);
    Reply<QDBusObjectPath> ThreeWay(const QString &number);
    Done AcceptWaiting();
    Done DropSecond();

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    std::unique_ptr<OrgVelmaritCard1ConnectionInterface> m_connection;
    std::unique_ptr<OrgVelmaritCard1MessagingInterface> m_messaging;
    std::unique_ptr<OrgVelmaritCard1PhonebookInterface> m_phonebook;
    std::unique_ptr<OrgVelmaritCard1VoiceInterface> m_voice;
};

} // namespace velmarit::bus
