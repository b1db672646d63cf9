// What a command prints for scripts: an ordered tree of fields, written as
// JSON (--json) or as "key : value" lines (--keyvalue), after mmcli's forms:
// nested keys joined by ".", a list as "<key>.length" and
// "<key>.value[<n>]" (counted from 1), an empty value as "--".
#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

namespace velmarit::cli {

class Node {
public:
    enum class Kind { Null, Bool, Integer, Unsigned, String, Object, Array };

    Node() = default;
    static Node Null() { return Node(); }
    static Node Bool(bool value);
    static Node Integer(qint64 value);
    static Node Unsigned(quint64 value);
    static Node String(const QString &value);
    static Node Object();
    static Node Array();

    Kind kind() const { return m_kind; }
    // Object: appends a field (keys keep their order).
    Node &Add(const QString &key, Node value);
    // Array: appends an element.
    Node &Append(Node value);

    const std::vector<std::pair<QString, Node>> &Fields() const { return m_fields; }
    const std::vector<Node> &Elements() const { return m_elements; }
    bool BoolValue() const { return m_bool; }
    qint64 IntegerValue() const { return m_integer; }
    quint64 UnsignedValue() const { return m_unsigned; }
    const QString &StringValue() const { return m_string; }

private:
    Kind m_kind = Kind::Null;
    bool m_bool = false;
    qint64 m_integer = 0;
    quint64 m_unsigned = 0;
    QString m_string;
    std::vector<std::pair<QString, Node>> m_fields;
    std::vector<Node> m_elements;
};

// Pretty JSON (two spaces), ending with a line break; compact on one line
// (for the events of watch) when asked.
QString ToJson(const Node &node, bool compact = false);
// "key : value" lines, each ending with a line break. Line breaks and
// backslashes in values are written as \n, \r and \\ so that every value
// stays on its line.
QString ToKeyValue(const Node &node);
// One line of "key : value" pairs joined by ", " (the events of watch);
// commas in values are written as "\,".
QString ToKeyValueLine(const Node &node);

} // namespace velmarit::cli
