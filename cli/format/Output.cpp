// The JSON and key-value writers of the scripts' output.
#include "format/Output.h"

#include <QStringList>

namespace velmarit::cli {

// Each factory sets only the kind and the one value member of that kind; the writers read a value
// only through the accessor that matches kind().
Node Node::Bool(bool value)
{
    Node n;
    n.m_kind = Kind::Bool;
    n.m_bool = value;
    return n;
}
Node Node::Integer(qint64 value)
{
    Node n;
    n.m_kind = Kind::Integer;
    n.m_integer = value;
    return n;
}
Node Node::Unsigned(quint64 value)
{
    Node n;
    n.m_kind = Kind::Unsigned;
    n.m_unsigned = value;
    return n;
}
Node Node::String(const QString &value)
{
    Node n;
    n.m_kind = Kind::String;
    n.m_string = value;
    return n;
}
Node Node::Object()
{
    Node n;
    n.m_kind = Kind::Object;
    return n;
}
Node Node::Array()
{
    Node n;
    n.m_kind = Kind::Array;
    return n;
}

// Returns the node itself so that calls chain. The writers read Fields only for an Object and
// Elements only for an Array.
Node &Node::Add(const QString &key, Node value)
{
    m_fields.emplace_back(key, std::move(value));
    return *this;
}

Node &Node::Append(Node value)
{
    m_elements.push_back(std::move(value));
    return *this;
}

namespace {

QString JsonString(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x2028 || c.unicode() == 0x2029)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

// Appends the node to out, recursing with depth + 1 for each child. An entry sits 2*(depth+1)
// spaces in and its closing bracket 2*depth. In compact form the indent and line break are empty
// and ":" has no space, so the whole tree comes out on one line.
void WriteJson(const Node &node, bool compact, int depth, QString &out)
{
    const QString indent = compact ? QString() : QString(2 * (depth + 1), QLatin1Char(' '));
    const QString closing = compact ? QString() : QString(2 * depth, QLatin1Char(' '));
    const QString newline = compact ? QString() : QStringLiteral("\n");
    switch (node.kind()) {
    case Node::Kind::Null: out += QLatin1String("null"); break;
    case Node::Kind::Bool: out += node.BoolValue() ? QLatin1String("true") : QLatin1String("false"); break;
    case Node::Kind::Integer: out += QString::number(node.IntegerValue()); break;
    case Node::Kind::Unsigned: out += QString::number(node.UnsignedValue()); break;
    case Node::Kind::String: out += JsonString(node.StringValue()); break;
    case Node::Kind::Object:
        // An empty object or array is written as {} or [] on the same line, with no inner line
        // break.
        if (node.Fields().empty()) {
            out += QLatin1String("{}");
            break;
        }
        out += QLatin1Char('{') + newline;
        for (size_t i = 0; i < node.Fields().size(); ++i) {
            const auto &[key, value] = node.Fields()[i];
            out += indent + JsonString(key) + (compact ? QLatin1String(":") : QLatin1String(": "));
            WriteJson(value, compact, depth + 1, out);
            // A comma follows every entry but the last.
            out += (i + 1 < node.Fields().size() ? QLatin1String(",") : QLatin1String("")) + newline;
        }
        out += closing + QLatin1Char('}');
        break;
    case Node::Kind::Array:
        if (node.Elements().empty()) {
            out += QLatin1String("[]");
            break;
        }
        out += QLatin1Char('[') + newline;
        for (size_t i = 0; i < node.Elements().size(); ++i) {
            out += indent;
            WriteJson(node.Elements()[i], compact, depth + 1, out);
            out += (i + 1 < node.Elements().size() ? QLatin1String(",") : QLatin1String("")) + newline;
        }
        out += closing + QLatin1Char(']');
        break;
    }
}

// Backslash is escaped as well, so a written "\n" cannot be mistaken for an escaped line break.
// Commas are escaped only for the one-line form. An empty result stands as "--".
QString Escaped(const QString &value, bool commas)
{
    QString out;
    for (QChar c : value) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else if (commas && c == QLatin1Char(',')) out += QLatin1String("\\,");
        else out += c;
    }
    return out.isEmpty() ? QStringLiteral("--") : out;
}

// Builds the dotted key path down the tree. A null prints "--", a bool prints "yes" or "no", and
// an empty object adds no pair. An array adds its length, then its elements numbered from 1, so
// {"messages":[{"id":3}]} gives "messages.length : 1" and "messages.value[1].id : 3".
void Flatten(const Node &node, const QString &key, bool commas, QStringList &pairs)
{
    auto pair = [&](const QString &value) { pairs.append(key + QLatin1String(" : ") + Escaped(value, commas)); };
    switch (node.kind()) {
    case Node::Kind::Null: pair(QString()); break;
    case Node::Kind::Bool: pair(node.BoolValue() ? QStringLiteral("yes") : QStringLiteral("no")); break;
    case Node::Kind::Integer: pair(QString::number(node.IntegerValue())); break;
    case Node::Kind::Unsigned: pair(QString::number(node.UnsignedValue())); break;
    case Node::Kind::String: pair(node.StringValue()); break;
    case Node::Kind::Object:
        for (const auto &[name, value] : node.Fields())
            Flatten(value, key.isEmpty() ? name : key + QLatin1Char('.') + name, commas, pairs);
        break;
    case Node::Kind::Array:
        pairs.append(key + QLatin1String(".length : ") + QString::number(node.Elements().size()));
        for (size_t i = 0; i < node.Elements().size(); ++i)
            Flatten(node.Elements()[i], key + QStringLiteral(".value[%1]").arg(i + 1), commas, pairs);
        break;
    }
}

} // namespace

// The root is written at depth 0, and one line break ends the whole text.
QString ToJson(const Node &node, bool compact)
{
    QString out;
    WriteJson(node, compact, 0, out);
    return out + QLatin1Char('\n');
}

QString ToKeyValue(const Node &node)
{
    QStringList pairs;
    Flatten(node, QString(), false, pairs);
    // Nothing flattened, for example from an empty root object, gives an empty string rather than
    // a lone line break.
    return pairs.isEmpty() ? QString() : pairs.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ToKeyValueLine(const Node &node)
{
    QStringList pairs;
    Flatten(node, QString(), true, pairs);
    // The line break is added even when there are no pairs.
    return pairs.join(QLatin1String(", ")) + QLatin1Char('\n');
}

} // namespace velmarit::cli
