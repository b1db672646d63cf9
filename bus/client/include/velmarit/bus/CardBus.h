// The names of the card's bus contract (bus/org.velmarit.Card1.xml) and the
// words that stand for its enumerations in scripts' output, in one place
// for the clients, the faces and their tests.
#pragma once

#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velmarit::bus {

inline constexpr char kService[] = "org.velmarit.Card1";
inline constexpr char kRootPath[] = "/org/velmarit/Card1";
inline constexpr char kSmsPathPrefix[] = "/org/velmarit/Card1/SMS/";
inline constexpr char kCallPathPrefix[] = "/org/velmarit/Card1/Call/";

inline constexpr char kModemInterface[] = "org.velmarit.Card1.Modem";
inline constexpr char kConnectionInterface[] = "org.velmarit.Card1.Connection";
inline constexpr char kMessagingInterface[] = "org.velmarit.Card1.Messaging";
inline constexpr char kSmsInterface[] = "org.velmarit.Card1.Sms";
inline constexpr char kPhonebookInterface[] = "org.velmarit.Card1.Phonebook";
inline constexpr char kVoiceInterface[] = "org.velmarit.Card1.Voice";
inline constexpr char kCallInterface[] = "org.velmarit.Card1.Call";
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kObjectManagerInterface[] = "org.freedesktop.DBus.ObjectManager";

// Named errors: kErrorPrefix + the name.
inline constexpr char kErrorPrefix[] = "org.velmarit.Card1.Error.";
QString ErrorName(const char *name);

// The managed objects of the root: path -> interface -> properties.
using InterfaceProperties = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, InterfaceProperties>;
using VariantMapList = QList<QVariantMap>;
// Registers the composite types above with QtDBus (once per process).
void RegisterTypes();

// Paths of messages and calls by their number, and the number of a path
// (none for a path that is not one of them).
QDBusObjectPath SmsPath(uint id);
QDBusObjectPath CallPath(uint id);
std::optional<uint> SmsId(const QString &path);
std::optional<uint> CallId(const QString &path);

// Boxes and stores by name.
inline const QStringList kBoxes = {"inbox", "outbox", "drafts", "card-inbox", "card-outbox", "voicemail"};
inline const QStringList kStores = {"pc", "card", "emergency", "ruim"};

// Enumerations of the contract as the words scripts read ("unknown" for a
// value the contract does not name: a newer face may add values).
QString ModemStateWord(uint state);
QString NetworkTypeWord(uint type);
QString RuimStateWord(uint state);
QString LockStateWord(uint state);
QString ConnectionStateWord(uint state);
QString SmsStateWord(uint state);
QString PriorityWord(uint priority);
QString ValidityWord(uint validity);
QString VoiceStateWord(uint state);
QString CallStateWord(uint state);
QString CallDirectionWord(uint direction);
QString CallReasonWord(uint reason);

// Words back to values (for options a person types); none for an unknown word.
std::optional<uint> PriorityFromWord(const QString &word);
std::optional<uint> ValidityFromWord(const QString &word);

namespace modem_state {
constexpr uint kUnknown = 0, kAbsent = 1, kOpening = 2, kLocked = 3, kReady = 4, kFailed = 5;
}
namespace connection_state {
constexpr uint kIdle = 0, kDialing = 1, kConnected = 2, kHangingUp = 3;
}
namespace sms_state {
constexpr uint kRead = 0, kUnread = 1, kSent = 2, kUnsent = 3;
}
namespace call_state {
constexpr uint kUnknown = 0, kDialing = 1, kRinging = 2, kWaiting = 3, kActive = 4, kEnded = 5;
}

} // namespace velmarit::bus
