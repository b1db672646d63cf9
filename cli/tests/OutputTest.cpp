// The scripts' output forms: JSON and mmcli's key-value lines, with the
// escapes that keep every value a value and every line a line.
#include "format/Output.h"

#include <gtest/gtest.h>

using namespace velmarit::cli;

namespace {

// Builds one tree with every node kind: an object inside an array, an empty string, null, false, a
// negative integer and an empty array. Add and Append return the node, which lets the calls chain.
Node Sample()
{
    Node inner = Node::Object();
    // The text holds a quote, a newline, a backslash, a tab and control byte 1, so it exercises
    // every escape of both forms.
    inner.Add("id", Node::Unsigned(4)).Add("text", Node::String("a \"quoted\"\nline, with\\ and\ttab\x01"));
    Node list = Node::Array();
    list.Append(std::move(inner)).Append(Node::String(QString::fromUtf8("\xe4\xbd\xa0\xe5\xa5\xbd")));
    Node root = Node::Object();
    root.Add("list", std::move(list))
        .Add("empty", Node::String(""))
        .Add("none", Node::Null())
        .Add("flag", Node::Bool(false))
        .Add("signed", Node::Integer(-1))
        .Add("nothing", Node::Array());
    return root;
}

} // namespace

TEST(Output, JsonKeepsOrderTypesAndEscapes)
{
    EXPECT_EQ(ToJson(Sample()).toStdString(),
              "{\n"
              "  \"list\": [\n"
              "    {\n"
              "      \"id\": 4,\n"
              "      \"text\": \"a \\\"quoted\\\"\\nline, with\\\\ and\\ttab\\u0001\"\n"
              "    },\n"
              "    \"\xe4\xbd\xa0\xe5\xa5\xbd\"\n"
              "  ],\n"
              "  \"empty\": \"\",\n"
              "  \"none\": null,\n"
              "  \"flag\": false,\n"
              "  \"signed\": -1,\n"
              "  \"nothing\": []\n"
              "}\n");
    // The compact form has one newline, the one at its end.
    EXPECT_EQ(ToJson(Sample(), true).count('\n'), 1);
}

TEST(Output, KeyValueFlattensListsAndKeepsValuesOnTheirLines)
{
    // Arrays flatten into .length and .value[n], where n starts at 1. Empty and null both show as
    // "--" and false shows as "no". Only newline and backslash are escaped, so the tab and byte 1
    // pass through unchanged.
    EXPECT_EQ(ToKeyValue(Sample()).toStdString(),
              "list.length : 2\n"
              "list.value[1].id : 4\n"
              "list.value[1].text : a \"quoted\"\\nline, with\\\\ and\ttab\x01\n"
              "list.value[2] : \xe4\xbd\xa0\xe5\xa5\xbd\n"
              "empty : --\n"
              "none : --\n"
              "flag : no\n"
              "signed : -1\n"
              "nothing.length : 0\n");
}

TEST(Output, KeyValueLineEscapesTheCommasBetweenPairs)
{
    Node event = Node::Object();
    event.Add("event", Node::String("sms-added")).Add("text", Node::String("one, two\nthree"));
    // Pairs are joined with ", ", and commas inside values are escaped, so splitting the line at
    // unescaped commas recovers each pair.
    EXPECT_EQ(ToKeyValueLine(event).toStdString(), "event : sms-added, text : one\\, two\\nthree\n");
}
