// The interfaces of the fake face, one adaptor each, declared by hand (not
// generated from the contract) so that the introspection QtDBus makes of
// them can be compared with the contract. Their signals are declared for
// the introspection; FakeCard::Signal sends them.
#pragma once

#include "FakeCard.h"
#include "velmarit/bus/CardBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusContext>

namespace velmarit::bus::testing {

// Reads one property of a state map with the type the contract gives it.
#define FAKE_GET(type, map, name) return qvariant_cast<type>((map).value(QStringLiteral(name)))

// Read-only view of m_card->modem. Each getter reads its property by name at the moment of the
// Get, so Change on that map shows up without rebuilding the adaptor. A key that is missing reads
// as 0, an empty string or false.
class ModemAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Modem")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(QString StateText READ stateText)
    Q_PROPERTY(QString Manufacturer READ manufacturer)
    Q_PROPERTY(QString Model READ model)
    Q_PROPERTY(QString Revision READ revision)
    Q_PROPERTY(QString Esn READ esn)
    Q_PROPERTY(QString Meid READ meid)
    Q_PROPERTY(uint SignalLevel READ signalLevel)
    Q_PROPERTY(uint NetworkType READ networkType)
    Q_PROPERTY(qlonglong NetworkTime READ networkTime)
    Q_PROPERTY(uint RuimState READ ruimState)
    Q_PROPERTY(uint LockState READ lockState)
    Q_PROPERTY(bool EmergencyOnly READ emergencyOnly)
    Q_PROPERTY(QString Owner READ owner)
public:
    // Parented to the card, so QtDBus exports this interface on whatever path the card is
    // registered at.
    explicit ModemAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}
    uint state() const { FAKE_GET(uint, m_card->modem, "State"); }
    QString stateText() const { FAKE_GET(QString, m_card->modem, "StateText"); }
    QString manufacturer() const { FAKE_GET(QString, m_card->modem, "Manufacturer"); }
    QString model() const { FAKE_GET(QString, m_card->modem, "Model"); }
    QString revision() const { FAKE_GET(QString, m_card->modem, "Revision"); }
    QString esn() const { FAKE_GET(QString, m_card->modem, "Esn"); }
    QString meid() const { FAKE_GET(QString, m_card->modem, "Meid"); }
    uint signalLevel() const { FAKE_GET(uint, m_card->modem, "SignalLevel"); }
    uint networkType() const { FAKE_GET(uint, m_card->modem, "NetworkType"); }
    // Send and Dial copy this value into new messages' Timestamp and new calls' StartTime.
    qlonglong networkTime() const { FAKE_GET(qlonglong, m_card->modem, "NetworkTime"); }
    uint ruimState() const { FAKE_GET(uint, m_card->modem, "RuimState"); }
    uint lockState() const { FAKE_GET(uint, m_card->modem, "LockState"); }
    bool emergencyOnly() const { FAKE_GET(bool, m_card->modem, "EmergencyOnly"); }
    QString owner() const { FAKE_GET(QString, m_card->modem, "Owner"); }

private:
    // Not owned. The card is this adaptor's QObject parent, so it lives at least as long as the
    // adaptor.
    FakeCard *m_card;
};

// Properties are read from m_card->connection. Connect and Disconnect are the only writers shown,
// and both go through FakeCard::Change.
class ConnectionAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Connection")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(QString Number READ number)
    Q_PROPERTY(qlonglong StartTime READ startTime)
    Q_PROPERTY(uint Duration READ duration)
    Q_PROPERTY(qulonglong BytesReceived READ bytesReceived)
    Q_PROPERTY(qulonglong BytesSent READ bytesSent)
    Q_PROPERTY(uint ReceiveRate READ receiveRate)
    Q_PROPERTY(uint SendRate READ sendRate)
    Q_PROPERTY(uint LastError READ lastError)
    Q_PROPERTY(QString LastErrorText READ lastErrorText)
public:
    explicit ConnectionAdaptor(FakeCard *card);
    uint state() const { FAKE_GET(uint, m_card->connection, "State"); }
    QString number() const { FAKE_GET(QString, m_card->connection, "Number"); }
    qlonglong startTime() const { FAKE_GET(qlonglong, m_card->connection, "StartTime"); }
    uint duration() const { FAKE_GET(uint, m_card->connection, "Duration"); }
    // The byte counters are 64-bit unsigned, so the property type must stay qulonglong for the
    // introspection to match the contract.
    qulonglong bytesReceived() const { FAKE_GET(qulonglong, m_card->connection, "BytesReceived"); }
    qulonglong bytesSent() const { FAKE_GET(qulonglong, m_card->connection, "BytesSent"); }
    uint receiveRate() const { FAKE_GET(uint, m_card->connection, "ReceiveRate"); }
    uint sendRate() const { FAKE_GET(uint, m_card->connection, "SendRate"); }
    uint lastError() const { FAKE_GET(uint, m_card->connection, "LastError"); }
    QString lastErrorText() const { FAKE_GET(QString, m_card->connection, "LastErrorText"); }

public slots:
    // Public slots of a QDBusAbstractAdaptor are exported as D-Bus methods. The void return here
    // is a success reply unless sendErrorReply was called.
    void Connect(const QString &number);
    void Disconnect();

signals:
    // The argument is named new_ because new is a C++ keyword. The name appears in the
    // introspection as written.
    void StateChanged(uint old, uint new_, uint error);

private:
    FakeCard *m_card;
};

// Holds no message list of its own. Its properties read m_card->messaging, and its methods work on
// m_card->messages.
class MessagingAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Messaging")
    Q_PROPERTY(uint UnreadCount READ unreadCount)
    Q_PROPERTY(uint CardCapacity READ cardCapacity)
    Q_PROPERTY(bool CardLoaded READ cardLoaded)
public:
    explicit MessagingAdaptor(FakeCard *card);
    uint unreadCount() const { FAKE_GET(uint, m_card->messaging, "UnreadCount"); }
    uint cardCapacity() const { FAKE_GET(uint, m_card->messaging, "CardCapacity"); }
    bool cardLoaded() const { FAKE_GET(bool, m_card->messaging, "CardLoaded"); }

public slots:
    // An empty box means all boxes, and "drafts" also matches unsent outbox messages.
    QList<QDBusObjectPath> List(const QString &box);
    QList<QDBusObjectPath> Send(const QStringList &numbers, const QString &text, const QVariantMap &options);
    void Delete(const QDBusObjectPath &message);
    void MarkRead(const QDBusObjectPath &message);
    QDBusObjectPath Copy(const QDBusObjectPath &message);

signals:
    void Added(const QDBusObjectPath &path, bool received);
    void Deleted(const QDBusObjectPath &path);
    void StorageFull();

private:
    // On failure it has already sent NotFound, so its callers only return.
    FakeCard::Item *Find(const QDBusObjectPath &message);
    FakeCard *m_card;
};

// Declares no properties. Every operation is a method on the stores it names.
class PhonebookAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Phonebook")
public:
    explicit PhonebookAdaptor(FakeCard *card);

public slots:
    velmarit::bus::VariantMapList GetStores();
    velmarit::bus::VariantMapList List(const QString &store);
    velmarit::bus::VariantMapList Find(const QString &name, const QString &number);
    QString NameForNumber(const QString &number);
    uint Add(const QString &store, const QVariantMap &contact, const QVariantMap &options);
    void Edit(const QString &store, uint id, const QVariantMap &contact, const QVariantMap &options);
    void Delete(const QString &store, const QList<uint> &ids);
    QVariantMap Copy(const QString &from, const QList<uint> &ids, const QString &to);

signals:
    void Changed(const QString &store);

private:
    // The forWriting flag is passed by callers that modify the store.
    QList<QVariantMap> *Store(const QString &store, bool forWriting);
    FakeCard *m_card;
};

// State comes from m_card->voice. Calls is built from m_card->calls on each read.
class VoiceAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Voice")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(QList<QDBusObjectPath> Calls READ calls)
public:
    explicit VoiceAdaptor(FakeCard *card);
    uint state() const { FAKE_GET(uint, m_card->voice, "State"); }
    QList<QDBusObjectPath> calls() const;

public slots:
    QDBusObjectPath Dial(const QString &number);
    void Answer();
    void Hangup();
    void SendDtmf(const QString &digits);
    void Flash(const QString &digits);
    QDBusObjectPath ThreeWay(const QString &number);
    void AcceptWaiting();
    void DropSecond();

signals:
    void CallAdded(const QDBusObjectPath &path);
    void CallDeleted(const QDBusObjectPath &path);
    void Notice(const QString &text);

private:
    // Sends WrongState itself whenever it returns false.
    bool InCall();
    FakeCard *m_card;
};

// Answers GetManagedObjects from the card's messages and calls. Its two signals are declared for
// the introspection, with the parameter names written into it.
class ObjectManagerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")
public:
    explicit ObjectManagerAdaptor(FakeCard *card);

public slots:
    velmarit::bus::ManagedObjects GetManagedObjects();

signals:
    void InterfacesAdded(const QDBusObjectPath &object_path, const QMap<QString, QVariantMap> &interfaces);
    void InterfacesRemoved(const QDBusObjectPath &object_path, const QStringList &interfaces);

private:
    FakeCard *m_card;
};

// One message object, /org/velmarit/Card1/SMS/<n>.
class SmsAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Sms")
    Q_PROPERTY(QString Number READ number)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(qlonglong Timestamp READ timestamp)
    Q_PROPERTY(QString Text READ text)
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(bool Read READ read)
    Q_PROPERTY(QString Box READ box)
    Q_PROPERTY(QString Storage READ storage)
    Q_PROPERTY(int Index READ index)
    Q_PROPERTY(uint Priority READ priority)
    Q_PROPERTY(uint Validity READ validity)
public:
    // The constructor binds a reference to props, so the map passed in must be the stored item and
    // not a temporary. Property reads see later changes made to that item.
    SmsAdaptor(QObject *object, const QVariantMap &props) : QDBusAbstractAdaptor(object), m_props(props) {}
    QString number() const { FAKE_GET(QString, m_props, "Number"); }
    QString name() const { FAKE_GET(QString, m_props, "Name"); }
    qlonglong timestamp() const { FAKE_GET(qlonglong, m_props, "Timestamp"); }
    QString text() const { FAKE_GET(QString, m_props, "Text"); }
    uint state() const { FAKE_GET(uint, m_props, "State"); }
    bool read() const { FAKE_GET(bool, m_props, "Read"); }
    QString box() const { FAKE_GET(QString, m_props, "Box"); }
    QString storage() const { FAKE_GET(QString, m_props, "Storage"); }
    // Send and Copy set this to -1 for messages stored on the PC.
    int index() const { FAKE_GET(int, m_props, "Index"); }
    uint priority() const { FAKE_GET(uint, m_props, "Priority"); }
    uint validity() const { FAKE_GET(uint, m_props, "Validity"); }

private:
    const QVariantMap &m_props; // the FakeCard's item, which outlives this
};

// One call object, /org/velmarit/Card1/Call/<n>.
class CallAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.velmarit.Card1.Call")
    Q_PROPERTY(uint State READ state)
    Q_PROPERTY(uint Direction READ direction)
    Q_PROPERTY(QString Number READ number)
    Q_PROPERTY(QString Name READ name)
    Q_PROPERTY(qlonglong StartTime READ startTime)
    Q_PROPERTY(uint Duration READ duration)
    Q_PROPERTY(QString DigitsSent READ digitsSent)
    Q_PROPERTY(bool Second READ second)
public:
    // The same reference rule as SmsAdaptor applies: the map passed in must outlive this adaptor,
    // and reads see the item's current values.
    CallAdaptor(QObject *object, const QVariantMap &props) : QDBusAbstractAdaptor(object), m_props(props) {}
    uint state() const { FAKE_GET(uint, m_props, "State"); }
    uint direction() const { FAKE_GET(uint, m_props, "Direction"); }
    QString number() const { FAKE_GET(QString, m_props, "Number"); }
    QString name() const { FAKE_GET(QString, m_props, "Name"); }
    qlonglong startTime() const { FAKE_GET(qlonglong, m_props, "StartTime"); }
    uint duration() const { FAKE_GET(uint, m_props, "Duration"); }
    QString digitsSent() const { FAKE_GET(QString, m_props, "DigitsSent"); }
    bool second() const { FAKE_GET(bool, m_props, "Second"); }

signals:
    // Declared with new_ for the same keyword reason as the Connection signal. Its third value is
    // the reason that SetCallState is given.
    void StateChanged(uint old, uint new_, uint reason);

private:
    // The item in m_card->calls, read by reference and never written through this adaptor.
    const QVariantMap &m_props;
};

#undef FAKE_GET

} // namespace velmarit::bus::testing
