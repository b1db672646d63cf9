// The views of the output without a bus: widths of wide characters in
// tables, times, enumerations the face may add later, and the lines of
// watch, in English.
#include "format/CliTexts.h"
#include "format/Views.h"

#include "card/TextTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace velmarit::cli;
using velmarit::bus::CardEvent;

namespace {

class Views : public ::testing::Test {
protected:
    // Sets the language and time zone once for the suite, before loading the text table, so texts
    // come out in English and times in UTC whatever the host's settings are.
    static void SetUpTestSuite()
    {
        setenv("CARDDASH_LANG", "en", 1);
        setenv("TZ", "UTC", 1);
        ASSERT_TRUE(carddash::TextTable().LoadFile(carddash::TextFilePath()));
    }
};

// Builds a message's property map as the face reports it. Only the name and text vary; the number,
// time, unread state, inbox, storage, index and priority 3 are fixed.
QVariantMap Message(const QString &name, const QString &text)
{
    return {{"Number", "13800138000"}, {"Name", name}, {"Timestamp", qlonglong(1797242400)}, {"Text", text},
            {"State", 1u}, {"Read", false}, {"Box", "card-inbox"}, {"Storage", "MT"}, {"Index", 2},
            {"Priority", 3u}, {"Validity", 0u}};
}

} // namespace

TEST_F(Views, WidthsTimesAndDurations)
{
    // Wide characters take two screen columns each.
    EXPECT_EQ(DisplayWidth("abc"), 3);
    EXPECT_EQ(DisplayWidth(QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd")), 4);          // 你好
    EXPECT_EQ(DisplayWidth(QString::fromUtf8("\xef\xbc\x8c")), 2);                      // ，
    // 3723 s is 1 h 2 min 3 s; hours do not wrap at 24, so 360000 s shows as 100 hours.
    EXPECT_EQ(Duration(3723), "01:02:03");
    EXPECT_EQ(Duration(0), "00:00:00");
    EXPECT_EQ(Duration(360000), "100:00:00");
    // A time of zero means there is no time: it becomes null in nodes and an empty string for
    // people.
    EXPECT_EQ(TimeNode(0).kind(), Node::Kind::Null);
    EXPECT_EQ(TimeNode(1797242400).StringValue(), "2026-12-14T10:00:00Z");
    EXPECT_EQ(PeopleTime(1797242400), "2026-12-14 10:00:00");
    EXPECT_EQ(PeopleTime(0), "");
}

TEST_F(Views, TableColumnsLineUpBehindWideCharacters)
{
    const QString li = QString::fromUtf8("\xe6\x9d\x8e\xe9\x9b\xb7"); // 李雷
    const QString table = MessagesPeople({{"/org/velmarit/Card1/SMS/12", Message(li, "Hi")},
                                          {"/org/velmarit/Card1/SMS/3", Message("Li Lei", "Hello")}});
    // After trimming, the table is one header line followed by one row per message.
    const QStringList lines = table.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // The text column starts at the same screen column on every line.
    auto column = [](const QString &line, const QString &at) { return DisplayWidth(line.left(line.lastIndexOf(at))); };
    EXPECT_EQ(column(lines[0], "Text"), column(lines[1], "Hi"));
    EXPECT_EQ(column(lines[0], "Text"), column(lines[2], "Hello"));
    // The ID comes from the last part of the path, "card-inbox" shows as "card inbox", and Read
    // false shows as unread.
    EXPECT_TRUE(lines[1].startsWith("12  card inbox  unread  2026-12-14 10:00:00  13800138000")) << lines[1].toStdString();
    EXPECT_EQ(MessagesPeople({}), "No messages.\n");
}

TEST_F(Views, LongAndManyLinedTextsInListsAndInOneMessage)
{
    const QString text = "First line of a long message that goes on and on\nsecond line";
    const QString table = MessagesPeople({{"/org/velmarit/Card1/SMS/1", Message("", text)}});
    // A list shows only the first line of the text, cut to 40 characters and followed by "...".
    EXPECT_TRUE(table.contains("First line of a long message that goes o...\n")) << table.toStdString();
    // One message shows its whole text, its lines under each other.
    const QString one = MessagePeople({"/org/velmarit/Card1/SMS/1", Message("", "one\ntwo")});
    // Continuation lines are indented to the value column, 17 spaces.
    EXPECT_TRUE(one.contains("  Text:          one\n                 two\n")) << one.toStdString();
    // An empty name shows as <Unknown>, and priority 3 shows as Emergency.
    EXPECT_TRUE(one.contains("  Name:          <Unknown>\n"));
    EXPECT_TRUE(one.contains("  Priority:      Emergency\n"));
    EXPECT_TRUE(one.contains("  Card storage:  MT 2\n"));
}

TEST_F(Views, ValuesTheContractDoesNotNameYetShowAsUnknown)
{
    // StatusNode takes the card's properties and then the connection's. Fields()[0] is the card
    // object, in which entry 1 is the state and entry 10 the network type; Fields()[1] is the
    // connection object.
    const Node status = StatusNode({{"State", 9u}, {"NetworkType", 3u}}, {{"State", 7u}});
    const auto &card = status.Fields()[0].second.Fields();
    EXPECT_EQ(card[1].second.StringValue(), "unknown");
    EXPECT_EQ(card[10].first, "network-type");
    EXPECT_EQ(card[10].second.StringValue(), "no-service");
    EXPECT_EQ(status.Fields()[1].second.Fields()[0].second.StringValue(), "unknown");
    const QString people = StatusPeople({{"State", 9u}}, {{"State", 7u}});
    EXPECT_TRUE(people.contains("  State:                   unknown\n")) << people.toStdString();
}

TEST_F(Views, EventsAreOneLineEach)
{
    CardEvent arrived;
    arrived.kind = CardEvent::Kind::SmsAdded;
    arrived.path = "/org/velmarit/Card1/SMS/7";
    arrived.args = {true};
    // The line takes the ID from the path, gives the number with the name in parentheses, and
    // shows the first text line followed by "...".
    EXPECT_EQ(EventPeople(arrived, Message("Li Lei", "Hello\nthere")), "New message 7 from 13800138000 (Li Lei): Hello...");
    EXPECT_EQ(EventPeople(arrived, std::nullopt), "Message 7 added to ");
    const QString json = ToJson(EventNode(arrived, Message("", "a\nb")), true);
    // The compact JSON event holds the whole message nested under it, with its dbus-path repeated
    // there.
    EXPECT_EQ(json.count('\n'), 1);
    EXPECT_TRUE(json.startsWith("{\"event\":\"sms-added\",\"dbus-path\":\"/org/velmarit/Card1/SMS/7\",\"received\":true,"
                                "\"message\":{\"dbus-path\":\"/org/velmarit/Card1/SMS/7\",\"id\":7,"))
        << json.toStdString();

    CardEvent state;
    state.kind = CardEvent::Kind::ConnectionState;
    // The args are the old state, the new state and an error code. The change from 2 (connected)
    // to 0 (idle) reads as "not connected" for people.
    state.args = {2u, 0u, 678u};
    EXPECT_EQ(EventPeople(state, std::nullopt), "Connection: not connected (error 678)");
    EXPECT_EQ(ToKeyValueLine(EventNode(state, std::nullopt)),
              "event : connection-state, old-state : connected, new-state : idle, error : 678\n");

    CardEvent call;
    call.kind = CardEvent::Kind::CallState;
    call.path = "/org/velmarit/Card1/Call/2";
    call.args = {1u, 4u, 2u};
    // The call ID, 2, comes from the last part of the path.
    EXPECT_EQ(EventPeople(call, std::nullopt), "Call 2: active");

    CardEvent owner;
    owner.kind = CardEvent::Kind::OwnerChanged;
    // An empty owner name means no program serves the card.
    owner.args = {QString()};
    EXPECT_EQ(EventPeople(owner, std::nullopt), "No program serves the card now");
    owner.args = {"CardDash"};
    EXPECT_EQ(EventPeople(owner, std::nullopt), "The card is served by CardDash now");

    CardEvent changed;
    changed.kind = CardEvent::Kind::Properties;
    changed.path = "/org/velmarit/Card1";
    changed.interface = "org.velmarit.Card1.Modem";
    changed.changed = {{"SignalLevel", 2u}};
    // A property change names the interface's last part, then lists Name=Value pairs.
    EXPECT_EQ(EventPeople(changed, std::nullopt), "Modem changed: SignalLevel=2");
}

TEST_F(Views, ListTextsFallBackAndFill)
{
    // ListEntry returns the indexed entry of a text list, or the fallback when the index is out of
    // range.
    EXPECT_EQ(ListEntry(text::kOffOn, 1), "on");
    EXPECT_EQ(ListEntry(text::kOffOn, 5, "fallback"), "fallback");
    // Fill replaces %s and %d in order; a placeholder with no argument left becomes empty.
    EXPECT_EQ(Fill("%s has %d of %s", {"a", "2"}), "a has 2 of ");
    // A % with no letter after it stays as is, and an argument with no placeholder is dropped.
    EXPECT_EQ(Fill("100%", {"x"}), "100%");
}
