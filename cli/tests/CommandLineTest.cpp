// The command line's words: what each command takes, where the global
// options may stand, and the usage error of each kind of mistake.
#include "args/CommandLine.h"

#include <gtest/gtest.h>

using namespace velmarit::cli;

namespace {

// Parses words that must be valid. gtest evaluates the streamed message only when the expectation
// fails, so error->subject is read only when an error exists.
Command Parsed(const QStringList &words)
{
    const ParseResult result = ParseCommandLine(words);
    EXPECT_FALSE(result.error) << words.join(' ').toStdString() << ": " << result.error->subject.toStdString();
    // After a failed parse this returns a default Command, so the calling check fails on its field
    // instead of reading an empty optional.
    return result.command.value_or(Command{});
}

} // namespace

// Pairs each word list with the verb it must yield, giving each command only the smallest
// arguments it needs; only the verb is compared.
TEST(CommandLine, VerbsAndTheirArguments)
{
    struct Case {
        QStringList words;
        Verb verb;
    };
    const Case cases[] = {
        {{"status"}, Verb::Status},           {{"connect"}, Verb::Connect},        {{"disconnect"}, Verb::Disconnect},
        {{"sms", "list"}, Verb::SmsList},     {{"sms", "read", "4"}, Verb::SmsRead}, {{"sms", "send", "1"}, Verb::SmsSend},
        {{"sms", "delete", "4"}, Verb::SmsDelete}, {{"sms", "copy", "4"}, Verb::SmsCopy},
        {{"contacts", "list"}, Verb::ContactsList}, {{"contacts", "find", "Li"}, Verb::ContactsFind},
        {{"contacts", "name", "110"}, Verb::ContactsName}, {{"contacts", "add", "--name", "A"}, Verb::ContactsAdd},
        {{"contacts", "edit", "--store", "pc", "1"}, Verb::ContactsEdit},
        {{"contacts", "delete", "--store", "pc", "1"}, Verb::ContactsDelete},
        {{"contacts", "copy", "--from", "pc", "--to", "card"}, Verb::ContactsCopy},
        {{"call", "110"}, Verb::Call},        {{"answer"}, Verb::Answer},          {{"hangup"}, Verb::Hangup},
        {{"dtmf", "12#"}, Verb::Dtmf},        {{"watch"}, Verb::Watch},
        // Help and version win over anything else on the line.
        {{"--help"}, Verb::Help},             {{"sms", "send", "-h"}, Verb::Help}, {{"frobnicate", "--version"}, Verb::Version},
    };
    // The joined words in the failure message show which case broke.
    for (const Case &c : cases) EXPECT_EQ(Parsed(c.words).verb, c.verb) << c.words.join(' ').toStdString();
}

// A global option may come before the command, after it, or between a command and its subcommand.
TEST(CommandLine, GlobalOptionsStandAnywhere)
{
    EXPECT_EQ(Parsed({"--json", "status"}).mode, OutputMode::Json);
    EXPECT_EQ(Parsed({"status", "-K"}).mode, OutputMode::KeyValue);
    EXPECT_EQ(Parsed({"sms", "-J", "list", "--box", "voicemail"}).mode, OutputMode::Json);
    // -J and --json are the same form, so repeating them is allowed, unlike mixing JSON and
    // key-value forms.
    EXPECT_EQ(Parsed({"-J", "--json", "status"}).mode, OutputMode::Json);
    EXPECT_EQ(Parsed({"status"}).mode, OutputMode::People);
    // --timeout is given in seconds and stored in milliseconds, so 5 becomes 5000.
    EXPECT_EQ(Parsed({"--timeout", "5", "status"}).timeoutMs, 5000);
    // timeoutMs is an optional that stays empty when no --timeout is given.
    EXPECT_FALSE(Parsed({"status"}).timeoutMs);
}

// Numbers and options may be interleaved; the numbers keep the order they were given.
TEST(CommandLine, SmsSendTakesNumbersTextAndOptionsInAnyOrder)
{
    const Command c = Parsed({"sms", "send", "13800138000", "--priority", "urgent", "10086", "--text", "Hi there",
                              "--validity", "1-week", "--no-split"});
    EXPECT_EQ(c.numbers, (QStringList{"13800138000", "10086"}));
    EXPECT_EQ(c.text, QString("Hi there"));
    // Option words are stored as codes: "urgent" becomes priority 2, "1-week" becomes validity 2,
    // and --no-split becomes split false.
    EXPECT_EQ(c.sendOptions, (QVariantMap{{"priority", 2u}, {"validity", 2u}, {"split", false}}));

    // Without --text the text comes from standard input.
    EXPECT_FALSE(Parsed({"sms", "send", "1"}).text);
    // A text that looks like an option is the text, not an option.
    const Command dashes = Parsed({"sms", "send", "1", "--text", "--json"});
    // The word after --text is taken as its value before it is checked as an option, so --json
    // here does not switch the mode.
    EXPECT_EQ(dashes.text, QString("--json"));
    EXPECT_EQ(dashes.mode, OutputMode::People);
    // After "--" every word is a number.
    EXPECT_EQ(Parsed({"sms", "send", "--", "-1"}).numbers, QStringList{"-1"});
}

TEST(CommandLine, OtherCommandsTakeTheirValues)
{
    EXPECT_EQ(Parsed({"connect", "--number", "#777"}).number, "#777");
    // Without --number, the number is an empty string, not an absent value.
    EXPECT_EQ(Parsed({"connect"}).number, "");
    EXPECT_EQ(Parsed({"sms", "list", "--box", "drafts"}).box, "drafts");
    // IDs keep the order given and are not sorted.
    EXPECT_EQ(Parsed({"sms", "delete", "3", "1", "2"}).ids, (QList<uint>{3, 1, 2}));

    const Command add = Parsed({"contacts", "add", "--name", "Li Lei", "--mobile", "138", "--email", "a@b", "--allow-duplicate"});
    // contacts add falls back to the "pc" store when --store is missing.
    EXPECT_EQ(add.store, "pc");
    // The contact map holds only the fields given; --allow-duplicate sets its own flag and is not
    // put in the map.
    EXPECT_EQ(add.contact, (QVariantMap{{"name", "Li Lei"}, {"mobile", "138"}, {"email", "a@b"}}));
    EXPECT_TRUE(add.allowDuplicate);

    const Command edit = Parsed({"contacts", "edit", "--store", "card", "7", "--mobile", "139"});
    EXPECT_EQ(edit.store, "card");
    EXPECT_EQ(edit.ids, QList<uint>{7});
    // For edit, the map holds only the fields being changed.
    EXPECT_EQ(edit.contact, (QVariantMap{{"mobile", "139"}}));

    const Command copy = Parsed({"contacts", "copy", "--from", "pc", "--to", "ruim", "2", "1"});
    // For copy, --from goes into store and --to goes into toStore.
    EXPECT_EQ(copy.store, "pc");
    EXPECT_EQ(copy.toStore, "ruim");
    EXPECT_EQ(copy.ids, (QList<uint>{2, 1}));
    // With no IDs, copy leaves the list empty.
    EXPECT_TRUE(Parsed({"contacts", "copy", "--from", "card", "--to", "pc"}).ids.isEmpty());

    // A bare word fills findText; --name and --number fill their own fields.
    EXPECT_EQ(Parsed({"contacts", "find", "Li"}).findText, "Li");
    const Command find = Parsed({"contacts", "find", "--name", "Li", "--number", "138"});
    EXPECT_EQ(find.findName, "Li");
    EXPECT_EQ(find.findNumber, "138");
    EXPECT_EQ(Parsed({"call", "*228"}).number, "*228");
    EXPECT_EQ(Parsed({"dtmf", "12#"}).digits, "12#");
}

// Each case gives the problem, its subject and a second value; the second value is used for the
// bad value of UnknownValue and the later option of TwoOutputForms.
TEST(CommandLine, EachMistakeHasItsUsageError)
{
    struct Case {
        QStringList words;
        UsageError error;
    };
    using P = UsageProblem;
    // A word starting with "-" is an option, so "-1" after delete is an unknown option, while
    // after "--" in send it is a number. status takes no options, so --verbose counts as an extra
    // argument. A timeout of 0 is rejected like a word that is not a number.
    const Case cases[] = {
        {{}, {P::MissingArgument, "COMMAND", {}}},
        {{"frobnicate"}, {P::UnknownCommand, "frobnicate", {}}},
        {{"sms", "forward"}, {P::UnknownCommand, "sms forward", {}}},
        {{"sms"}, {P::MissingArgument, "list|read|send|delete|copy", {}}},
        {{"status", "now"}, {P::TooManyArguments, "now", {}}},
        {{"status", "--verbose"}, {P::TooManyArguments, "--verbose", {}}},
        {{"connect", "--speed", "1"}, {P::UnknownOption, "--speed", {}}},
        {{"connect", "--number"}, {P::MissingValue, "--number", {}}},
        {{"sms", "read"}, {P::MissingArgument, "ID", {}}},
        {{"sms", "read", "7x"}, {P::NotANumber, "7x", {}}},
        {{"sms", "read", "1", "2"}, {P::TooManyArguments, "2", {}}},
        {{"sms", "delete", "1;rm"}, {P::NotANumber, "1;rm", {}}},
        {{"sms", "delete", "-1"}, {P::UnknownOption, "-1", {}}},
        {{"sms", "list", "--box", "trash"}, {P::UnknownValue, "--box", "trash"}},
        {{"sms", "send", "--text", "hi"}, {P::MissingArgument, "NUMBER", {}}},
        {{"sms", "send", "1", "--text"}, {P::MissingValue, "--text", {}}},
        {{"sms", "send", "1", "--priority", "high"}, {P::UnknownValue, "--priority", "high"}},
        {{"sms", "send", "1", "--colour", "red"}, {P::UnknownOption, "--colour", {}}},
        {{"contacts", "list", "--store", "sim"}, {P::UnknownValue, "--store", "sim"}},
        {{"contacts", "add", "--mobile", "1"}, {P::MissingArgument, "--name", {}}},
        {{"contacts", "delete", "1"}, {P::MissingArgument, "--store", {}}},
        {{"contacts", "delete", "--store", "pc"}, {P::MissingArgument, "ID", {}}},
        {{"contacts", "edit", "--store", "pc", "1", "2"}, {P::TooManyArguments, "2", {}}},
        {{"contacts", "copy", "--from", "pc"}, {P::MissingArgument, "--to", {}}},
        {{"contacts", "find"}, {P::MissingArgument, "TEXT", {}}},
        {{"call"}, {P::MissingArgument, "NUMBER", {}}},
        {{"dtmf", "1", "2"}, {P::TooManyArguments, "2", {}}},
        {{"--json", "--keyvalue", "status"}, {P::TwoOutputForms, "--json", "--keyvalue"}},
        {{"-K", "status", "-J"}, {P::TwoOutputForms, "-K", "-J"}},
        {{"--timeout", "0", "status"}, {P::NotANumber, "0", {}}},
        {{"--timeout", "soon", "status"}, {P::NotANumber, "soon", {}}},
        {{"status", "--timeout"}, {P::MissingValue, "--timeout", {}}},
    };
    for (const Case &c : cases) {
        const ParseResult result = ParseCommandLine(c.words);
        ASSERT_TRUE(result.error) << c.words.join(' ').toStdString();
        EXPECT_EQ(*result.error, c.error) << c.words.join(' ').toStdString() << " gave "
                                          << result.error->subject.toStdString();
        // A parse result holds either an error or a command, never both.
        EXPECT_FALSE(result.command);
    }
}
