// What each command shows, from the properties the face gives: one tree
// for scripts (Output.h) and one text for people (in the user's language,
// labels aligned). Plain functions, tested without a bus.
#pragma once

#include "format/Output.h"

#include "velmarit/bus/CardWatch.h"

#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>
#include <vector>

namespace velmarit::cli {

// A message: its path and the properties of its Sms interface.
using MessageEntry = std::pair<QString, QVariantMap>;

// Times: ISO 8601 in UTC for scripts (null for 0), the suite's date form
// in local time for people (empty for 0).
Node TimeNode(qint64 time);
QString PeopleTime(qint64 time);
// "01:02:03" for 3723 seconds.
QString Duration(qint64 seconds);
// Columns a terminal gives a text (East Asian wide characters take two).
int DisplayWidth(const QString &text);

Node StatusNode(const QVariantMap &modem, const QVariantMap &connection);
QString StatusPeople(const QVariantMap &modem, const QVariantMap &connection);
Node ConnectionNode(const QVariantMap &connection);
QString ConnectionPeople(const QVariantMap &connection);

Node MessageNode(const MessageEntry &message);
Node MessagesNode(const std::vector<MessageEntry> &messages);
QString MessagesPeople(const std::vector<MessageEntry> &messages);
QString MessagePeople(const MessageEntry &message);

Node ContactNode(const QVariantMap &contact);
Node ContactsNode(const QList<QVariantMap> &contacts);
QString ContactsPeople(const QList<QVariantMap> &contacts);
// The name of a store for people ("pc" -> the PC, ...).
QString StoreName(const QString &store);
QString BoxName(const QString &box);

// One event of watch; the message's properties when the event is about a
// message and the face gave them.
Node EventNode(const bus::CardEvent &event, const std::optional<QVariantMap> &message);
QString EventPeople(const bus::CardEvent &event, const std::optional<QVariantMap> &message);

} // namespace velmarit::cli
