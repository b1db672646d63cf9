// The contract's names, paths and enumeration words.
#include "velmarit/bus/CardBus.h"

#include <QDBusMetaType>

namespace velmarit::bus {

// Appends name directly after kErrorPrefix with no separator.
QString ErrorName(const char *name) { return QString::fromLatin1(kErrorPrefix) + QString::fromLatin1(name); }

void RegisterTypes()
{
    // The function-local static runs this lambda only once, even though every CardClient
    // constructor calls RegisterTypes. C++ makes that one-time initialisation thread-safe.
    static const bool registered = [] {
        qDBusRegisterMetaType<QVariantMap>();
        qDBusRegisterMetaType<VariantMapList>();
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<InterfaceProperties>();
        qDBusRegisterMetaType<ManagedObjects>();
        return true;
    }();
    (void)registered;
}

namespace {

// Accepts only prefix followed by 1 to 9 ASCII digits. The 9-digit cap keeps toUInt inside the
// uint range. Leading zeros pass, so "...007" gives 7. Anything else gives nullopt.
std::optional<uint> IdAfter(const QString &path, const char *prefix)
{
    const QString head = QString::fromLatin1(prefix);
    if (!path.startsWith(head)) return std::nullopt;
    const QString tail = path.mid(head.size());
    if (tail.isEmpty() || tail.size() > 9) return std::nullopt;
    for (QChar c : tail)
        if (c < u'0' || c > u'9') return std::nullopt;
    return tail.toUInt();
}

// The value is a position in words: ModemStateWord(4) gives "ready", and 6 or more gives
// "unknown". In lists that begin with "unknown", 0 and out-of-range values give the same text.
QString Word(uint value, std::initializer_list<const char *> words)
{
    if (value < words.size()) return QString::fromLatin1(*(words.begin() + value));
    return QStringLiteral("unknown");
}

// The inverse of Word: returns the position of the first case-sensitive exact match, or nullopt.
std::optional<uint> FromWord(const QString &word, std::initializer_list<const char *> words)
{
    uint value = 0;
    for (const char *candidate : words) {
        if (word == QLatin1String(candidate)) return value;
        ++value;
    }
    return std::nullopt;
}

// These lists are shared by Word and FromWord, so a word and its number stay in step in both
// directions.
constexpr std::initializer_list<const char *> kPriorityWords = {"normal", "interactive", "urgent", "emergency"};
constexpr std::initializer_list<const char *> kValidityWords = {"1-day", "2-days", "1-week", "1-month"};

} // namespace

QDBusObjectPath SmsPath(uint id) { return QDBusObjectPath(QString::fromLatin1(kSmsPathPrefix) + QString::number(id)); }
QDBusObjectPath CallPath(uint id) { return QDBusObjectPath(QString::fromLatin1(kCallPathPrefix) + QString::number(id)); }
std::optional<uint> SmsId(const QString &path) { return IdAfter(path, kSmsPathPrefix); }
std::optional<uint> CallId(const QString &path) { return IdAfter(path, kCallPathPrefix); }

QString ModemStateWord(uint state) { return Word(state, {"unknown", "absent", "opening", "locked", "ready", "failed"}); }
QString NetworkTypeWord(uint type) { return Word(type, {"evdo", "1x", "hybrid", "no-service"}); }
QString RuimStateWord(uint state)
{
    return Word(state, {"not-supported", "absent", "ready", "pin-required", "puk-required"});
}
QString LockStateWord(uint state) { return Word(state, {"off", "on"}); }
QString ConnectionStateWord(uint state) { return Word(state, {"idle", "dialing", "connected", "hanging-up"}); }
QString SmsStateWord(uint state) { return Word(state, {"read", "unread", "sent", "unsent"}); }
QString PriorityWord(uint priority) { return Word(priority, kPriorityWords); }
QString ValidityWord(uint validity) { return Word(validity, kValidityWords); }
QString VoiceStateWord(uint state)
{
    return Word(state, {"idle", "ringing", "in-call-incoming", "in-call-outgoing", "dialing"});
}
QString CallStateWord(uint state) { return Word(state, {"unknown", "dialing", "ringing", "waiting", "active", "ended"}); }
QString CallDirectionWord(uint direction) { return Word(direction, {"incoming", "outgoing"}); }
QString CallReasonWord(uint reason) { return Word(reason, {"unknown", "local", "remote"}); }

// Only priority and validity can be turned from a word back into a number.
std::optional<uint> PriorityFromWord(const QString &word) { return FromWord(word, kPriorityWords); }
std::optional<uint> ValidityFromWord(const QString &word) { return FromWord(word, kValidityWords); }

} // namespace velmarit::bus
