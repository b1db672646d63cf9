// The command line of velmarit: its words parsed into one command, or the
// usage error it makes (exit status 2). Plain: no bus, no texts.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace velmarit::cli {

enum class OutputMode { People, Json, KeyValue };

enum class Verb {
    Help, Version,
    Status, Connect, Disconnect,
    SmsList, SmsRead, SmsSend, SmsDelete, SmsCopy,
    ContactsList, ContactsFind, ContactsName, ContactsAdd, ContactsEdit, ContactsDelete, ContactsCopy,
    Call, Answer, Hangup, Dtmf,
    Watch,
};

struct Command {
    Verb verb = Verb::Help;
    OutputMode mode = OutputMode::People;
    std::optional<int> timeoutMs;  // --timeout SECONDS
    QString number;                // connect --number, call, contacts name
    QString box;                   // sms list --box ("" every box)
    QStringList numbers;           // sms send
    std::optional<QString> text;   // sms send --text (none: standard input)
    QVariantMap sendOptions;       // priority, validity, split
    QList<uint> ids;               // messages or contacts
    QString store;                 // contacts: --store, or --from of copy
    QString toStore;               // contacts copy --to
    QVariantMap contact;           // contacts add and edit: the fields given
    bool allowDuplicate = false;
    QString findText, findName, findNumber;
    QString digits;                // dtmf
};

// What is wrong with the words, for the text of the error.
enum class UsageProblem {
    UnknownCommand,   // subject: the word
    UnknownOption,    // subject: the option
    MissingValue,     // subject: the option
    MissingArgument,  // subject: what is missing (NUMBER, ID, ...)
    NotANumber,       // subject: the word
    UnknownValue,     // subject: the option, value: the word
    TooManyArguments, // subject: the first word too many
    TwoOutputForms,   // subject, value: the two options
};

struct UsageError {
    UsageProblem problem = UsageProblem::UnknownCommand;
    QString subject;
    QString value;
    bool operator==(const UsageError &) const = default;
};

struct ParseResult {
    std::optional<Command> command;
    std::optional<UsageError> error;
};

// Parses the words after the program's name. Global options (--json, -J,
// --keyvalue, -K, --timeout SECONDS, --help, -h, --version, -V) may stand
// anywhere; "--" ends the options.
ParseResult ParseCommandLine(const QStringList &words);

} // namespace velmarit::cli
