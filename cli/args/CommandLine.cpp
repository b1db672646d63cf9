// velmarit's command line: the command words, then its own options and
// arguments; each command's rules in one small function.
#include "args/CommandLine.h"

#include "velmarit/bus/CardBus.h"

namespace velmarit::cli {

namespace {

using bus::kBoxes;
using bus::kStores;

// The words of one command, with the global options taken out.
class Words {
public:
    // A cursor over the command's words. Global options were taken out before it is built.
    explicit Words(QStringList words) : m_words(std::move(words)) {}
    bool AtEnd() const { return m_at >= m_words.size(); }
    const QString &Peek() const { return m_words.at(m_at); }
    QString Take() { return m_words.at(m_at++); }
    // The next word is an option of the command (after "--" none is).
    bool AtOption() const { return !AtEnd() && !m_noMoreOptions && Peek().startsWith(QLatin1Char('-')) && Peek() != "-"; }
    void EndOptionsIfDashes()
    {
        // Only the first "--" ends the options. A later "--" is an ordinary word.
        if (!AtEnd() && !m_noMoreOptions && Peek() == QLatin1String("--")) {
            ++m_at;
            m_noMoreOptions = true;
        }
    }

private:
    QStringList m_words;
    qsizetype m_at = 0;
    bool m_noMoreOptions = false;
};

std::optional<uint> ParseId(const QString &word)
{
    // At most 9 digits, so the largest accepted value, 999999999, fits in uint. "0" is accepted;
    // "+1", " 1" and "1234567890" are not.
    if (word.isEmpty() || word.size() > 9) return std::nullopt;
    for (QChar c : word)
        if (c < u'0' || c > u'9') return std::nullopt;
    return word.toUInt();
}

// Collects the command while it parses. Each rule returns false on failure, so the checks chain
// with && and the first failure stops the rest.
struct Parser {
    Command command;
    std::optional<UsageError> error;

    bool Fail(UsageProblem problem, const QString &subject, const QString &value = {})
    {
        // Keeps only the first error, so a later generic failure cannot replace a more exact one.
        if (!error) error = UsageError{problem, subject, value};
        return false;
    }

    // The value of an option that takes one.
    bool Value(Words &words, const QString &option, QString &value)
    {
        // The next word is taken even if it starts with a dash, so "--text -x" sends "-x".
        if (words.AtEnd()) return Fail(UsageProblem::MissingValue, option);
        value = words.Take();
        return true;
    }

    bool OneOf(const QString &option, const QString &value, const QStringList &allowed)
    {
        // On success the value is left as it is, so the caller's field already holds it.
        return allowed.contains(value) || Fail(UsageProblem::UnknownValue, option, value);
    }

    bool Ids(Words &words, const char *what, bool atLeastOne)
    {
        // These commands take no options: a word with a dash is a mistake.
        for (words.EndOptionsIfDashes(); !words.AtEnd();) {
            // Ids after "--" may not start with a dash, because ParseId rejects any non-digit.
            if (words.AtOption()) return Fail(UsageProblem::UnknownOption, words.Peek());
            const QString word = words.Take();
            const std::optional<uint> id = ParseId(word);
            if (!id) return Fail(UsageProblem::NotANumber, word);
            command.ids.append(*id);
        }
        // With atLeastOne, an empty list fails with MissingArgument naming what was wanted, such
        // as "ID".
        return !atLeastOne || !command.ids.isEmpty() || Fail(UsageProblem::MissingArgument, QString::fromLatin1(what));
    }

    bool Argument(Words &words, const char *what, QString &value)
    {
        words.EndOptionsIfDashes();
        // A word starting with a dash is not taken as the argument unless it follows "--", as in
        // "call -- -123".
        if (words.AtEnd() || words.AtOption()) return Fail(UsageProblem::MissingArgument, QString::fromLatin1(what));
        value = words.Take();
        return true;
    }

    // The options of a command: each known one handled by the callback,
    // which answers false for an unknown option.
    template <class Handle>
    bool Options(Words &words, Handle handle)
    {
        for (;;) {
            words.EndOptionsIfDashes();
            if (!words.AtOption()) return true;
            const QString option = words.Take();
            // If the callback failed while setting its own error, for example a missing value,
            // that error stands; otherwise the word is an unknown option.
            if (!handle(option)) return error ? false : Fail(UsageProblem::UnknownOption, option);
        }
    }

    // Any word left over fails as too many arguments, naming that word.
    bool End(Words &words) { return words.AtEnd() || Fail(UsageProblem::TooManyArguments, words.Peek()); }

    bool Sms(Words &words)
    {
        if (words.AtEnd()) return Fail(UsageProblem::MissingArgument, QStringLiteral("list|read|send|delete|copy"));
        const QString what = words.Take();
        if (what == QLatin1String("list")) {
            command.verb = Verb::SmsList;
            return Options(words, [&](const QString &o) {
                       return o == QLatin1String("--box") && Value(words, o, command.box) && OneOf(o, command.box, kBoxes);
                   }) && End(words);
        }
        if (what == QLatin1String("read")) {
            command.verb = Verb::SmsRead;
            // "sms read 3 4" fails on the second id, naming 4.
            return Ids(words, "ID", true) && (command.ids.size() == 1 || Fail(UsageProblem::TooManyArguments,
                                                                               QString::number(command.ids.at(1))));
        }
        if (what == QLatin1String("delete") || what == QLatin1String("copy")) {
            command.verb = what == QLatin1String("delete") ? Verb::SmsDelete : Verb::SmsCopy;
            return Ids(words, "ID", true) && End(words);
        }
        if (what == QLatin1String("send")) {
            command.verb = Verb::SmsSend;
            return SmsSend(words);
        }
        return Fail(UsageProblem::UnknownCommand, QStringLiteral("sms ") + what);
    }

    // Options and numbers may be mixed, so "sms send 123 --text hi 456" sends to both numbers. A
    // repeated --text keeps the last value.
    bool SmsSend(Words &words)
    {
        // Numbers and options in any order.
        for (;;) {
            words.EndOptionsIfDashes();
            if (words.AtEnd()) break;
            if (!words.AtOption()) {
                command.numbers.append(words.Take());
                continue;
            }
            const QString o = words.Take();
            QString value;
            if (o == QLatin1String("--text") || o == QLatin1String("-t")) {
                if (!Value(words, o, value)) return false;
                command.text = value;
            } else if (o == QLatin1String("--priority")) {
                if (!Value(words, o, value)) return false;
                const std::optional<uint> priority = bus::PriorityFromWord(value);
                if (!priority) return Fail(UsageProblem::UnknownValue, o, value);
                command.sendOptions.insert(QStringLiteral("priority"), *priority);
            } else if (o == QLatin1String("--validity")) {
                if (!Value(words, o, value)) return false;
                const std::optional<uint> validity = bus::ValidityFromWord(value);
                if (!validity) return Fail(UsageProblem::UnknownValue, o, value);
                command.sendOptions.insert(QStringLiteral("validity"), *validity);
            } else if (o == QLatin1String("--no-split")) {
                command.sendOptions.insert(QStringLiteral("split"), false);
            } else {
                return Fail(UsageProblem::UnknownOption, o);
            }
        }
        // At least one number is needed, even when --text was given.
        return !command.numbers.isEmpty() || Fail(UsageProblem::MissingArgument, QStringLiteral("NUMBER"));
    }

    // --name, --mobile, ... of contacts add and edit.
    bool ContactField(Words &words, const QString &option)
    {
        static const char *const fields[] = {"name", "mobile", "home", "office", "email", "remark"};
        for (const char *field : fields)
            if (option == QLatin1String("--") + QLatin1String(field)) {
                QString value;
                if (!Value(words, option, value)) return false;
                command.contact.insert(QString::fromLatin1(field), value);
                return true;
            }
        // The assignment yields true, so --allow-duplicate counts as handled.
        if (option == QLatin1String("--allow-duplicate")) return command.allowDuplicate = true;
        return false;
    }

    bool StoreOption(Words &words, const QString &option, QString &store)
    {
        return Value(words, option, store) && OneOf(option, store, kStores);
    }

    bool Contacts(Words &words)
    {
        if (words.AtEnd())
            return Fail(UsageProblem::MissingArgument, QStringLiteral("list|find|name|add|edit|delete|copy"));
        const QString what = words.Take();
        // Handles --store only, checking its value against kStores.
        auto storeOnly = [&](const QString &o) { return o == QLatin1String("--store") && StoreOption(words, o, command.store); };
        if (what == QLatin1String("list")) {
            command.verb = Verb::ContactsList;
            return Options(words, storeOnly) && End(words);
        }
        if (what == QLatin1String("find")) {
            command.verb = Verb::ContactsFind;
            const bool ok = Options(words, [&](const QString &o) {
                if (o == QLatin1String("--name")) return Value(words, o, command.findName);
                if (o == QLatin1String("--number")) return Value(words, o, command.findNumber);
                return false;
            });
            if (!ok) return false;
            // The free TEXT is wanted only when neither --name nor --number was given. With either
            // one, any extra word is too many.
            if (command.findName.isEmpty() && command.findNumber.isEmpty())
                return Argument(words, "TEXT", command.findText) && End(words);
            return End(words);
        }
        if (what == QLatin1String("name")) {
            command.verb = Verb::ContactsName;
            return Argument(words, "NUMBER", command.number) && End(words);
        }
        if (what == QLatin1String("add")) {
            command.verb = Verb::ContactsAdd;
            // "pc" is the default store, and --store replaces it.
            command.store = QStringLiteral("pc");
            return Options(words, [&](const QString &o) { return storeOnly(o) || ContactField(words, o); }) &&
                   End(words) && (command.contact.contains("name") || Fail(UsageProblem::MissingArgument, "--name"));
        }
        if (what == QLatin1String("edit") || what == QLatin1String("delete")) {
            command.verb = what == QLatin1String("edit") ? Verb::ContactsEdit : Verb::ContactsDelete;
            // Options and ids may alternate, as in "edit 3 --store card --name X". Contact fields
            // are handled for edit only, so delete rejects them as unknown options.
            for (;;) {
                const bool ok = Options(words, [&](const QString &o) {
                    return storeOnly(o) || (command.verb == Verb::ContactsEdit && ContactField(words, o));
                });
                if (!ok) return false;
                if (words.AtEnd()) break;
                const QString word = words.Take();
                const std::optional<uint> id = ParseId(word);
                if (!id) return Fail(UsageProblem::NotANumber, word);
                command.ids.append(*id);
            }
            // The store must be given for edit and delete; they have no default.
            if (command.store.isEmpty()) return Fail(UsageProblem::MissingArgument, QStringLiteral("--store"));
            if (command.ids.isEmpty()) return Fail(UsageProblem::MissingArgument, QStringLiteral("ID"));
            if (command.verb == Verb::ContactsEdit && command.ids.size() > 1)
                return Fail(UsageProblem::TooManyArguments, QString::number(command.ids.at(1)));
            return true;
        }
        if (what == QLatin1String("copy")) {
            command.verb = Verb::ContactsCopy;
            for (;;) {
                // The ids are optional here. Only --from and --to are required.
                const bool ok = Options(words, [&](const QString &o) {
                    if (o == QLatin1String("--from")) return StoreOption(words, o, command.store);
                    if (o == QLatin1String("--to")) return StoreOption(words, o, command.toStore);
                    return false;
                });
                if (!ok) return false;
                if (words.AtEnd()) break;
                const QString word = words.Take();
                const std::optional<uint> id = ParseId(word);
                if (!id) return Fail(UsageProblem::NotANumber, word);
                command.ids.append(*id);
            }
            if (command.store.isEmpty()) return Fail(UsageProblem::MissingArgument, QStringLiteral("--from"));
            return !command.toStore.isEmpty() || Fail(UsageProblem::MissingArgument, QStringLiteral("--to"));
        }
        return Fail(UsageProblem::UnknownCommand, QStringLiteral("contacts ") + what);
    }

    bool ParseVerb(Words &words)
    {
        const QString word = words.Take();
        // The comma expression sets the verb, then checks that no word follows.
        if (word == QLatin1String("status")) return command.verb = Verb::Status, End(words);
        if (word == QLatin1String("disconnect")) return command.verb = Verb::Disconnect, End(words);
        if (word == QLatin1String("answer")) return command.verb = Verb::Answer, End(words);
        if (word == QLatin1String("hangup")) return command.verb = Verb::Hangup, End(words);
        if (word == QLatin1String("watch")) return command.verb = Verb::Watch, End(words);
        if (word == QLatin1String("connect")) {
            command.verb = Verb::Connect;
            return Options(words, [&](const QString &o) {
                       return (o == QLatin1String("--number") || o == QLatin1String("-n")) &&
                              Value(words, o, command.number);
                   }) && End(words);
        }
        if (word == QLatin1String("call")) {
            command.verb = Verb::Call;
            return Argument(words, "NUMBER", command.number) && End(words);
        }
        if (word == QLatin1String("dtmf")) {
            command.verb = Verb::Dtmf;
            return Argument(words, "DIGITS", command.digits) && End(words);
        }
        if (word == QLatin1String("sms")) return Sms(words);
        if (word == QLatin1String("contacts")) return Contacts(words);
        // An unknown first word ends the parse, so none of the later words is checked.
        return Fail(UsageProblem::UnknownCommand, word);
    }
};

} // namespace

ParseResult ParseCommandLine(const QStringList &words)
{
    Parser parser;
    Command &command = parser.command;
    // Global options first, wherever they stand (up to "--"); the rest are
    // the command's words.
    QStringList rest;
    bool help = false, version = false;
    std::optional<QString> outputOption;
    // Global options are taken out wherever they stand before "--". Everything else keeps its
    // order for the command parser.
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString &word = words.at(i);
        if (word == QLatin1String("--")) {
            // "--" itself is passed on, so the command parser treats every word after it as an
            // argument.
            rest += words.mid(i);
            break;
        }
        if (word == QLatin1String("--help") || word == QLatin1String("-h")) {
            help = true;
        } else if (word == QLatin1String("--version") || word == QLatin1String("-V")) {
            version = true;
        } else if (word == QLatin1String("--json") || word == QLatin1String("-J") ||
                   word == QLatin1String("--keyvalue") || word == QLatin1String("-K")) {
            // Only the short -J holds an uppercase J, so --json is matched by name. Repeating one
            // form ("-J --json") is accepted, while mixing the two fails.
            const OutputMode mode = word.contains(QLatin1Char('J')) || word == QLatin1String("--json")
                                        ? OutputMode::Json
                                        : OutputMode::KeyValue;
            if (outputOption && command.mode != mode)
                return {std::nullopt, UsageError{UsageProblem::TwoOutputForms, *outputOption, word}};
            outputOption = word;
            command.mode = mode;
        } else if (word == QLatin1String("--timeout")) {
            if (i + 1 >= words.size()) return {std::nullopt, UsageError{UsageProblem::MissingValue, word, {}}};
            const std::optional<uint> seconds = ParseId(words.at(++i));
            // Seconds from 1 to 3600. Example: "--timeout 30" gives 30000 ms, and at most 3600000
            // fits in int.
            if (!seconds || *seconds == 0 || *seconds > 3600)
                return {std::nullopt, UsageError{UsageProblem::NotANumber, words.at(i), {}}};
            command.timeoutMs = int(*seconds) * 1000;
        } else {
            // A value of a command's option ("--text --json") stays with it.
            rest.append(word);
            static const QStringList valued = {"--text", "-t", "--number", "-n", "--box", "--store", "--from", "--to",
                                               "--name", "--mobile", "--home", "--office", "--email", "--remark",
                                               "--priority", "--validity"};
            // Passes the value of a command option along with it, so "--text --json" sends
            // "--json" as the text and does not switch the output form.
            if (valued.contains(word) && i + 1 < words.size()) rest.append(words.at(++i));
        }
    }
    if (help || version) {
        // Help wins when both help and version are given. The command words are not parsed at all
        // then, so a mistake in them is not reported.
        command.verb = help ? Verb::Help : Verb::Version;
        return {command, std::nullopt};
    }
    // No command word, or only global options, fails as a missing COMMAND.
    if (rest.isEmpty()) return {std::nullopt, UsageError{UsageProblem::MissingArgument, QStringLiteral("COMMAND"), {}}};
    Words commandWords(rest);
    if (!parser.ParseVerb(commandWords)) return {std::nullopt, parser.error};
    return {command, std::nullopt};
}

} // namespace velmarit::cli
