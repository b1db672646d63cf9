// The fake face's methods: a few plain rules over the scripted state, the
// named errors of the contract for what they refuse.
#include "FakeAdaptors.h"

#include <QRegularExpression>

#include <algorithm>

namespace velmarit::bus::testing {

namespace {

// The root object's path as a QString, used for the root's Change and Signal calls.
const QString kRoot = QString::fromLatin1(kRootPath);

// True only if the whole string matches the pattern. The default allows 1 to 32 characters from
// 0-9, *, # and +, so "555*12#" passes while "" and "12-34" fail. Dial and SendDtmf pass their
// own, wider patterns.
bool IsNumber(const QString &number, const char *pattern = "^[0-9*#+]{1,32}$")
{
    return QRegularExpression(QString::fromLatin1(pattern)).match(number).hasMatch();
}

// Boxes held on the card: any name starting with "card-", plus "voicemail". For example,
// "card-inbox" is true and "inbox" is false.
bool IsCardBox(const QString &box) { return box.startsWith(QLatin1String("card-")) || box == QLatin1String("voicemail"); }

} // namespace

// ---- Connection

ConnectionAdaptor::ConnectionAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}

// Checks run in this order: number syntax, then connection state, then the scripted failure. An
// empty number is allowed and is recorded as "#777". A call while not idle returns success but
// changes nothing and emits no signal.
void ConnectionAdaptor::Connect(const QString &number)
{
    m_card->Log("Connection.Connect", {number});
    if (!number.isEmpty() && !IsNumber(number))
        return m_card->sendErrorReply(ErrorName("InvalidArgument"), "The number holds characters that cannot be dialled.");
    // Read before Change, because StateChanged reports both the old and the new state.
    const uint old = state();
    if (old != connection_state::kIdle) return;
    // The number "999" always fails. It records LastError and LastErrorText but leaves State idle
    // and emits no StateChanged.
    if (number == QLatin1String("999")) {
        m_card->Change(kRoot, kConnectionInterface, m_card->connection,
                       {{"LastError", 678u}, {"LastErrorText", QStringLiteral("The remote computer did not respond.")}});
        return m_card->sendErrorReply(ErrorName("DialFailed"), "678: The remote computer did not respond.");
    }
    // Goes straight from idle to connected, with no dialing step. StartTime is copied from the
    // modem's NetworkTime.
    m_card->Change(kRoot, kConnectionInterface, m_card->connection,
                   {{"State", connection_state::kConnected},
                    {"Number", number.isEmpty() ? QStringLiteral("#777") : number},
                    {"StartTime", m_card->modem.value("NetworkTime")}});
    m_card->Signal(kRoot, kConnectionInterface, "StateChanged", {old, connection_state::kConnected, 0u});
}

// Disconnecting while idle succeeds silently. Otherwise State, Number and StartTime are reset, and
// StateChanged reports the old state.
void ConnectionAdaptor::Disconnect()
{
    m_card->Log("Connection.Disconnect", {});
    const uint old = state();
    if (old == connection_state::kIdle) return;
    m_card->Change(kRoot, kConnectionInterface, m_card->connection,
                   {{"State", connection_state::kIdle}, {"Number", QString()}, {"StartTime", qlonglong(0)}});
    m_card->Signal(kRoot, kConnectionInterface, "StateChanged", {old, connection_state::kIdle, 0u});
}

// ---- Messaging

MessagingAdaptor::MessagingAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}

// Returns the message's item, or sends NotFound and returns nullptr. A path that is not an SMS
// path, and an id that is not stored, end the same way. Callers must then return without sending
// any other reply.
FakeCard::Item *MessagingAdaptor::Find(const QDBusObjectPath &message)
{
    const std::optional<uint> id = SmsId(message.path());
    auto it = id ? m_card->messages.find(*id) : m_card->messages.end();
    if (it == m_card->messages.end()) {
        m_card->sendErrorReply(ErrorName("NotFound"), QStringLiteral("There is no message %1.").arg(message.path()));
        return nullptr;
    }
    return &it->second;
}

// An empty box lists every message. A name not in kBoxes is refused with InvalidArgument, and the
// returned empty list is not sent because the error reply replaces it.
QList<QDBusObjectPath> MessagingAdaptor::List(const QString &box)
{
    m_card->Log("Messaging.List", {box});
    if (!box.isEmpty() && !kBoxes.contains(box)) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("There is no box \"%1\".").arg(box));
        return {};
    }
    std::vector<std::pair<qlonglong, uint>> found;
    for (const auto &[id, item] : m_card->messages) {
        const QString itemBox = item.props.value("Box").toString();
        // "drafts" also collects unsent messages that sit in outbox or card-outbox, in addition to
        // those whose Box is "drafts".
        const bool drafts = box == QLatin1String("drafts") &&
                            item.props.value("State").toUInt() == sms_state::kUnsent &&
                            (itemBox == QLatin1String("outbox") || itemBox == QLatin1String("card-outbox"));
        if (box.isEmpty() || itemBox == box || drafts) found.emplace_back(item.props.value("Timestamp").toLongLong(), id);
    }
    // Newest first by Timestamp. The stable sort keeps iteration order among equal times. For
    // example, (100, id 1), (300, id 2), (100, id 3) yield ids 2, 1, 3.
    std::stable_sort(found.begin(), found.end(), [](auto &a, auto &b) { return a.first > b.first; });
    QList<QDBusObjectPath> paths;
    for (const auto &[time, id] : found) paths.append(SmsPath(id));
    return paths;
}

// Refusals are checked in this order: no recipients, a bad number, being online, and an option
// above 3. A missing option counts as 0. Each recipient gets its own outbox message, even if the
// same number appears twice.
QList<QDBusObjectPath> MessagingAdaptor::Send(const QStringList &numbers, const QString &text,
                                              const QVariantMap &options)
{
    m_card->Log("Messaging.Send", {numbers, text, options});
    if (numbers.isEmpty()) {
        m_card->sendErrorReply(ErrorName("NoRecipients"), QStringLiteral("Please choose a recipient!"));
        return {};
    }
    for (const QString &number : numbers)
        if (!IsNumber(number)) {
            m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("The number \"%1\" cannot be sent to.").arg(number));
            return {};
        }
    if (m_card->connection.value("State").toUInt() != connection_state::kIdle) {
        m_card->sendErrorReply(ErrorName("OnlineLocked"), QStringLiteral("You are online: disconnect first."));
        return {};
    }
    const uint priority = options.value("priority", 0u).toUInt();
    const uint validity = options.value("validity", 0u).toUInt();
    if (priority > 3 || validity > 3) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("An option is out of range."));
        return {};
    }
    // The fake's card refuses the number 000; it does not split.
    QList<QDBusObjectPath> sent;
    for (const QString &number : numbers) {
        if (number == QLatin1String("000")) continue;
        QVariantMap props{{"Number", number}, {"Name", QString()}, {"Timestamp", m_card->modem.value("NetworkTime")},
                          {"Text", text}, {"State", sms_state::kSent}, {"Read", true}, {"Box", QStringLiteral("outbox")},
                          {"Storage", QStringLiteral("PC")}, {"Index", -1}, {"Priority", priority}, {"Validity", validity}};
        sent.append(m_card->AddMessage(props, false));
    }
    // Messages already added stay stored even though the reply is an error. For example, {"123",
    // "000"} stores one message and replies PartlySent with "Sent: 1, not sent: 1." If only "000"
    // is given, the reply is Failed.
    if (sent.size() != numbers.size()) {
        const QString counts = QStringLiteral("Sent: %1, not sent: %2.").arg(sent.size()).arg(numbers.size() - sent.size());
        m_card->sendErrorReply(ErrorName(sent.isEmpty() ? "Failed" : "PartlySent"), counts);
        return {};
    }
    return sent;
}

// A message stored on the PC can be deleted at any time. One in a card box is refused while the
// connection is not idle.
void MessagingAdaptor::Delete(const QDBusObjectPath &message)
{
    m_card->Log("Messaging.Delete", {QVariant::fromValue(message)});
    FakeCard::Item *item = Find(message);
    if (!item) return;
    if (IsCardBox(item->props.value("Box").toString()) &&
        m_card->connection.value("State").toUInt() != connection_state::kIdle)
        return m_card->sendErrorReply(ErrorName("OnlineLocked"), QStringLiteral("You are online: disconnect first."));
    // Dereferencing SmsId here is sound only because Find succeeded, and Find requires the path to
    // parse to an id.
    m_card->RemoveMessage(*SmsId(message.path()));
}

void MessagingAdaptor::MarkRead(const QDBusObjectPath &message)
{
    m_card->Log("Messaging.MarkRead", {QVariant::fromValue(message)});
    FakeCard::Item *item = Find(message);
    // Only an unread message changes. Marking a message that is read, sent or unsent succeeds
    // without doing anything.
    if (!item || item->props.value("State").toUInt() != sms_state::kUnread) return;
    m_card->Change(message.path(), kSmsInterface, item->props, {{"State", sms_state::kRead}, {"Read", true}});
    // Called after the state change so that the messaging UnreadCount is recomputed from the
    // updated item.
    m_card->UpdateUnread();
}

// Copies a card message into PC storage: card-outbox goes to outbox, and card-inbox or voicemail
// goes to inbox. Index is set to -1, as for messages sent from the PC.
QDBusObjectPath MessagingAdaptor::Copy(const QDBusObjectPath &message)
{
    m_card->Log("Messaging.Copy", {QVariant::fromValue(message)});
    FakeCard::Item *item = Find(message);
    if (!item) return {};
    const QString box = item->props.value("Box").toString();
    if (!IsCardBox(box)) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("Only a card message can be copied to the PC."));
        return {};
    }
    QVariantMap copy = item->props;
    copy["Box"] = box == QLatin1String("card-outbox") ? QStringLiteral("outbox") : QStringLiteral("inbox");
    copy["Storage"] = QStringLiteral("PC");
    copy["Index"] = -1;
    // If a message with the same target box, number, timestamp and text already exists, its path
    // is returned instead of adding another. Copying the same message twice therefore yields one
    // copy.
    for (const auto &[id, other] : m_card->messages)
        if (other.props.value("Box") == copy["Box"] && other.props.value("Number") == copy["Number"] &&
            other.props.value("Timestamp") == copy["Timestamp"] && other.props.value("Text") == copy["Text"])
            return SmsPath(id);
    return m_card->AddMessage(copy, false);
}

// ---- Voice

VoiceAdaptor::VoiceAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}

// Rebuilt from m_card->calls on every read of the Calls property, in the container's iteration
// order.
QList<QDBusObjectPath> VoiceAdaptor::calls() const
{
    QList<QDBusObjectPath> paths;
    for (const auto &[id, item] : m_card->calls) paths.append(CallPath(id));
    return paths;
}

// Accepts only voice states 2 and 3. In any other state it sends WrongState itself, so a caller
// that gets false must return without sending another reply.
bool VoiceAdaptor::InCall()
{
    const uint s = state();
    if (s == 2 || s == 3) return true;
    m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("There is no call."));
    return false;
}

// Dialled numbers may also contain P and T. A new call is accepted only in voice state 0. The call
// is outgoing (Direction 1), starts in the dialing state, is not a second call, and moves the
// voice state to 4.
QDBusObjectPath VoiceAdaptor::Dial(const QString &number)
{
    m_card->Log("Voice.Dial", {number});
    if (!IsNumber(number, "^[0-9*#+PT]{1,32}$")) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("The number holds characters that cannot be dialled."));
        return {};
    }
    if (state() != 0) {
        m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("A call is in progress."));
        return {};
    }
    const QDBusObjectPath path =
        m_card->AddCall({{"State", call_state::kDialing}, {"Direction", 1u}, {"Number", number}, {"Name", QString()},
                         {"StartTime", m_card->modem.value("NetworkTime")}, {"Duration", 0u},
                         {"DigitsSent", QString()}, {"Second", false}});
    m_card->Change(kRoot, kVoiceInterface, m_card->voice, {{"State", 4u}});
    return path;
}

// Requires voice state 1. Every call, not just one, becomes active with reason 1, and then the
// voice state becomes 2.
void VoiceAdaptor::Answer()
{
    m_card->Log("Voice.Answer", {});
    if (state() != 1) return m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("No call is ringing."));
    for (auto &[id, item] : m_card->calls) m_card->SetCallState(id, call_state::kActive, 1);
    m_card->Change(kRoot, kVoiceInterface, m_card->voice, {{"State", 2u}});
}

// Refused only when no call exists. Otherwise EndCalls ends all of them with reason 1, whatever
// the voice state.
void VoiceAdaptor::Hangup()
{
    m_card->Log("Voice.Hangup", {});
    if (m_card->calls.empty()) return m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("There is no call."));
    m_card->EndCalls(1);
}

// The tones are validated before the call state, so bad digits give InvalidArgument even when no
// call exists.
void VoiceAdaptor::SendDtmf(const QString &digits)
{
    m_card->Log("Voice.SendDtmf", {digits});
    if (!IsNumber(digits, "^[0-9*#]{1,64}$"))
        return m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("Only 0-9, * and # can be sent as tones."));
    if (!InCall()) return;
    // Tones go to every call that is not a second call. DigitsSent keeps only its last 32
    // characters: 30 digits plus "1234" makes 34, and the oldest two are dropped.
    for (auto &[id, item] : m_card->calls) {
        if (item.props.value("Second").toBool()) continue;
        const QString sent = (item.props.value("DigitsSent").toString() + digits).right(32);
        m_card->Change(CallPath(id).path(), kCallInterface, item.props, {{"DigitsSent", sent}});
    }
}

// An empty digit string is allowed. After validation, the only effect is the reply: success in
// voice states 2 and 3, WrongState otherwise.
void VoiceAdaptor::Flash(const QString &digits)
{
    m_card->Log("Voice.Flash", {digits});
    if (!digits.isEmpty() && !IsNumber(digits))
        return m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("The digits cannot be sent."));
    InCall();
}

// Adds a second call that is active from the start, is marked Second, and leaves the first call as
// it is. Number syntax is checked first, then the voice state, then the count of calls.
QDBusObjectPath VoiceAdaptor::ThreeWay(const QString &number)
{
    m_card->Log("Voice.ThreeWay", {number});
    if (!IsNumber(number)) {
        m_card->sendErrorReply(ErrorName("InvalidArgument"), QStringLiteral("The number holds characters that cannot be dialled."));
        return {};
    }
    if (!InCall()) return {};
    // With more than one call already present, a third one is refused.
    if (m_card->calls.size() > 1) {
        m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("There is a second call already."));
        return {};
    }
    return m_card->AddCall({{"State", call_state::kActive}, {"Direction", 1u}, {"Number", number}, {"Name", QString()},
                            {"StartTime", m_card->modem.value("NetworkTime")}, {"Duration", 0u},
                            {"DigitsSent", QString()}, {"Second", true}});
}

// Only the first waiting call in iteration order is made active, with reason 1. If none is
// waiting, the reply is WrongState.
void VoiceAdaptor::AcceptWaiting()
{
    m_card->Log("Voice.AcceptWaiting", {});
    for (auto &[id, item] : m_card->calls)
        if (item.props.value("State").toUInt() == call_state::kWaiting)
            return m_card->SetCallState(id, call_state::kActive, 1);
    m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("No call is waiting."));
}

// Only the first call marked Second is set to ended, with reason 1. If there is no such call, the
// reply is WrongState.
void VoiceAdaptor::DropSecond()
{
    m_card->Log("Voice.DropSecond", {});
    for (auto &[id, item] : m_card->calls)
        if (item.props.value("Second").toBool()) return m_card->SetCallState(id, call_state::kEnded, 1);
    m_card->sendErrorReply(ErrorName("WrongState"), QStringLiteral("There is no second call."));
}

// ---- ObjectManager

ObjectManagerAdaptor::ObjectManagerAdaptor(FakeCard *card) : QDBusAbstractAdaptor(card), m_card(card) {}

// Lists each message and call under its own path, with a single interface whose properties are its
// item's map. The root object and its interfaces are not included.
ManagedObjects ObjectManagerAdaptor::GetManagedObjects()
{
    m_card->Log("ObjectManager.GetManagedObjects", {});
    ManagedObjects objects;
    for (const auto &[id, item] : m_card->messages) objects[SmsPath(id)][QString::fromLatin1(kSmsInterface)] = item.props;
    for (const auto &[id, item] : m_card->calls) objects[CallPath(id)][QString::fromLatin1(kCallInterface)] = item.props;
    return objects;
}

} // namespace velmarit::bus::testing
