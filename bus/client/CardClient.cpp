// The client's calls over the proxies generated from the contract.
#include "velmarit/bus/CardClient.h"

#include "card1_proxies.h"

#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QDBusReply>

namespace velmarit::bus {

namespace {

// Copies the D-Bus error's name and message into the client's own error type.
CallError ErrorOf(const QDBusError &error) { return CallError{error.name(), error.message()}; }

// Blocks the calling thread until the reply arrives or the call times out. The Reply carries
// either the value or the error; the value is only read when there is no error.
template <class T>
Reply<T> Wait(QDBusPendingReply<T> pending)
{
    pending.waitForFinished();
    Reply<T> reply;
    if (pending.isError())
        reply.error = ErrorOf(pending.error());
    else
        reply.value = pending.value();
    return reply;
}

// For calls without a result, an empty optional means success.
Done Wait(QDBusPendingReply<> pending)
{
    pending.waitForFinished();
    if (pending.isError()) return ErrorOf(pending.error());
    return std::nullopt;
}

template <class Proxy>
std::unique_ptr<Proxy> MakeProxy(const QDBusConnection &bus, int timeoutMs)
{
    // Every proxy addresses kService at kRootPath on the same connection. Only the interface
    // differs.
    auto proxy = std::make_unique<Proxy>(QString::fromLatin1(kService), QString::fromLatin1(kRootPath), bus);
    proxy->setTimeout(timeoutMs);
    return proxy;
}

} // namespace

// True when nobody owns the service name or activating it failed (the Spawn.* errors).
bool IsNoOwner(const CallError &error)
{
    return error.name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           error.name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           error.name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

// True when the call was sent but no answer came back in time.
bool IsNoReply(const CallError &error)
{
    return error.name == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
           error.name == QLatin1String("org.freedesktop.DBus.Error.Timeout");
}

CardClient::CardClient(const QDBusConnection &bus, int timeoutMs)
    : m_bus(bus), m_timeoutMs(timeoutMs),
      m_connection(MakeProxy<OrgVelmaritCard1ConnectionInterface>(bus, timeoutMs)),
      m_messaging(MakeProxy<OrgVelmaritCard1MessagingInterface>(bus, timeoutMs)),
      m_phonebook(MakeProxy<OrgVelmaritCard1PhonebookInterface>(bus, timeoutMs)),
      m_voice(MakeProxy<OrgVelmaritCard1VoiceInterface>(bus, timeoutMs))
{
    // Registration lets the custom reply types such as ManagedObjects and VariantMapList be
    // demarshalled.
    RegisterTypes();
}

CardClient::~CardClient() = default;

// Built by hand rather than through a proxy, so GetAll can be asked of any object path and
// interface. It uses the client's default timeout.
Reply<QVariantMap> CardClient::Properties(const QString &path, const char *interface)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), path,
                                                       QString::fromLatin1(kPropertiesInterface),
                                                       QStringLiteral("GetAll"));
    call << QString::fromLatin1(interface);
    return Wait(QDBusPendingReply<QVariantMap>(m_bus.asyncCall(call, m_timeoutMs)));
}

// GetManagedObjects is asked of the root path and returns every exported object with its
// interfaces and properties.
Reply<ManagedObjects> CardClient::Objects()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kRootPath),
                                                       QString::fromLatin1(kObjectManagerInterface),
                                                       QStringLiteral("GetManagedObjects"));
    return Wait(QDBusPendingReply<ManagedObjects>(m_bus.asyncCall(call, m_timeoutMs)));
}

Done CardClient::Connect(const QString &number)
{
    // Raises the timeout to at least kConnectTimeoutMs for this one call only. It is restored
    // afterwards, so later calls on the same proxy use the default again.
    m_connection->setTimeout(std::max(m_timeoutMs, kConnectTimeoutMs));
    Done done = Wait(m_connection->Connect(number));
    m_connection->setTimeout(m_timeoutMs);
    return done;
}

Done CardClient::Disconnect()
{
    m_connection->setTimeout(std::max(m_timeoutMs, kConnectTimeoutMs));
    Done done = Wait(m_connection->Disconnect());
    m_connection->setTimeout(m_timeoutMs);
    return done;
}

Reply<QList<QDBusObjectPath>> CardClient::ListMessages(const QString &box) { return Wait(m_messaging->List(box)); }

Reply<QList<QDBusObjectPath>> CardClient::Send(const QStringList &numbers, const QString &text,
                                               const QVariantMap &options, int parts)
{
    // The wait grows with the number of messages. For example, 3 numbers and 2 parts give 6
    // messages, and wait = timeout + 6 × kSendTimeoutPerMessageMs. An empty list or a parts value
    // below 1 still counts as one message.
    const qsizetype messages = std::max<qsizetype>(1, numbers.size()) * std::max(1, parts);
    // The cap at INT_MAX is needed because setTimeout takes an int.
    const qint64 wait = std::min<qint64>(INT_MAX, m_timeoutMs + messages * kSendTimeoutPerMessageMs);
    m_messaging->setTimeout(static_cast<int>(wait));
    // parts only shapes the timeout. It is not passed to the service.
    Reply<QList<QDBusObjectPath>> reply = Wait(m_messaging->Send(numbers, text, options));
    m_messaging->setTimeout(m_timeoutMs);
    return reply;
}

Done CardClient::DeleteMessage(const QDBusObjectPath &message) { return Wait(m_messaging->Delete(message)); }
Done CardClient::MarkRead(const QDBusObjectPath &message) { return Wait(m_messaging->MarkRead(message)); }
Reply<QDBusObjectPath> CardClient::CopyMessage(const QDBusObjectPath &message) { return Wait(m_messaging->Copy(message)); }

// The phonebook calls forward their arguments unchanged and use the proxy's default timeout.
Reply<VariantMapList> CardClient::Stores() { return Wait(m_phonebook->GetStores()); }
Reply<VariantMapList> CardClient::Contacts(const QString &store) { return Wait(m_phonebook->List(store)); }
Reply<VariantMapList> CardClient::FindContacts(const QString &name, const QString &number)
{
    return Wait(m_phonebook->Find(name, number));
}
Reply<QString> CardClient::NameForNumber(const QString &number) { return Wait(m_phonebook->NameForNumber(number)); }
Reply<uint> CardClient::AddContact(const QString &store, const QVariantMap &contact, const QVariantMap &options)
{
    return Wait(m_phonebook->Add(store, contact, options));
}
Done CardClient::EditContact(const QString &store, uint id, const QVariantMap &contact, const QVariantMap &options)
{
    return Wait(m_phonebook->Edit(store, id, contact, options));
}
Done CardClient::DeleteContacts(const QString &store, const QList<uint> &ids)
{
    return Wait(m_phonebook->Delete(store, ids));
}
Reply<QVariantMap> CardClient::CopyContacts(const QString &from, const QList<uint> &ids, const QString &to)
{
    return Wait(m_phonebook->Copy(from, ids, to));
}

// The voice calls also block with the default timeout. Dial and ThreeWay return an object path,
// and the rest report only success or an error.
Reply<QDBusObjectPath> CardClient::Dial(const QString &number) { return Wait(m_voice->Dial(number)); }
Done CardClient::Answer() { return Wait(m_voice->Answer()); }
Done CardClient::Hangup() { return Wait(m_voice->Hangup()); }
Done CardClient::SendDtmf(const QString &digits) { return Wait(m_voice->SendDtmf(digits)); }
Done CardClient::Flash(const QString &digits) { return Wait(m_voice->Flash(digits)); }
Reply<QDBusObjectPath> CardClient::ThreeWay(const QString &number) { return Wait(m_voice->ThreeWay(number)); }
Done CardClient::AcceptWaiting() { return Wait(m_voice->AcceptWaiting()); }
Done CardClient::DropSecond() { return Wait(m_voice->DropSecond()); }

} // namespace velmarit::bus
