// The command-line syntax the card accepts. Real modems are lenient about
// case and spaces; so is this parser, but it never guesses: anything it
// cannot split becomes an ERROR answer.
#include "AtCommand.h"

#include "platform/AsciiCase.h"

#include <cctype>
#include <cstdlib>

namespace cardsim {
namespace {

// The four prefixes that start an extended command; any other character after "AT" is parsed as a
// basic command.
bool IsExtendedPrefix(char c)
{
    return c == '+' || c == '^' || c == '$' || c == '%';
}

// '=', '?', ';', '"' and space are not name characters, so each of them ends an extended command
// name.
bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '!' || c == '.' || c == '-' || c == '_' || c == '/' ||
           c == '%';
}

// One cursor, m_pos, walks the line. m_line is a reference, so the parser must not outlive the
// string it was given.
class LineParser {
public:
    explicit LineParser(const std::string &line) : m_line(line) {}

    bool Parse(std::vector<AtCommand> &commands)
    {
        SkipSpaces();
        // "AT" is accepted in any case. A line with fewer than two characters after its leading
        // spaces is refused.
        if (m_pos + 2 > m_line.size() || platform::UpperAsciiChar(m_line[m_pos]) != 'A' || platform::UpperAsciiChar(m_line[m_pos + 1]) != 'T') return false;
        m_pos += 2;
        for (;;) {
            SkipSpaces();
            if (AtEnd()) return true;
            if (Peek() == ';') { // tolerated between basic commands, as most modems do
                ++m_pos;
                continue;
            }
            AtCommand command;
            // The first character picks the branch. For example, "ATE0+CSQ?" yields E with args
            // "0", then +CSQ in Read form.
            bool ok = IsExtendedPrefix(Peek()) ? ParseExtended(command) : ParseBasic(command);
            if (!ok) return false;
            commands.push_back(std::move(command));
        }
    }

private:
    bool AtEnd() const { return m_pos >= m_line.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_line[m_pos]; }
    void SkipSpaces()
    {
        while (!AtEnd() && m_line[m_pos] == ' ')
            ++m_pos;
    }

    // Returns an empty string when no digit follows, which ParseBasic uses to reject "ATS" and
    // "ATS?".
    std::string Digits()
    {
        std::string digits;
        while (!AtEnd() && std::isdigit(static_cast<unsigned char>(Peek())))
            digits += m_line[m_pos++];
        return digits;
    }

    bool ParseBasic(AtCommand &command)
    {
        if (Peek() == '&') {
            command.name += '&';
            ++m_pos;
        }
        // A basic command needs a letter, optionally after '&'. So "AT5" or "AT&" fails the whole
        // line.
        if (!std::isalpha(static_cast<unsigned char>(Peek()))) return false;
        command.name += platform::UpperAsciiChar(m_line[m_pos++]);
        // Any commands written after a dial string become part of its args.
        if (command.name == "D") {
            // The dial string runs to the end of the line (a final ';' makes a voice call).
            command.args = m_line.substr(m_pos);
            m_pos = m_line.size();
            return true;
        }
        if (command.name == "S") {
            std::string reg = Digits();
            if (reg.empty()) return false;
            command.name += reg;
            // "ATS0" with neither '?' nor '=' stays an Action, and "ATS0=" gives Set with empty
            // args.
            if (Peek() == '?') {
                ++m_pos;
                command.form = AtForm::Read;
            } else if (Peek() == '=') {
                ++m_pos;
                command.form = AtForm::Set;
                command.args = Digits();
            }
            return true;
        }
        // Digits are optional, so "ATE" gives name E with empty args.
        command.args = Digits();
        return true;
    }

    bool ParseExtended(AtCommand &command)
    {
        command.name += m_line[m_pos++];
        while (!AtEnd() && IsNameChar(Peek()))
            command.name += platform::UpperAsciiChar(m_line[m_pos++]);
        // A lone prefix such as "AT+" has no name and fails.
        if (command.name.size() < 2) return false;
        if (Peek() == '?') {
            ++m_pos;
            command.form = AtForm::Read;
        } else if (Peek() == '=' && m_pos + 1 < m_line.size() && m_line[m_pos + 1] == '?') {
            m_pos += 2;
            command.form = AtForm::Test;
        } else if (Peek() == '=') {
            ++m_pos;
            command.form = AtForm::Set;
            bool quoted = false;
            // Semicolons inside double quotes stay in the argument, so AT+X="a;b" keeps "a;b" with
            // its quotes. An unbalanced quote fails the line.
            while (!AtEnd() && (quoted || Peek() != ';')) {
                if (Peek() == '"') quoted = !quoted;
                command.args += m_line[m_pos++];
            }
            if (quoted) return false;
        }
        // After a command only spaces, then ';' or the line end, may follow. So "AT+CSQ?X" fails.
        SkipSpaces();
        if (Peek() == ';') {
            ++m_pos;
            return true;
        }
        return AtEnd();
    }

    const std::string &m_line;
    size_t m_pos = 0;
};

// Only spaces are trimmed, not tabs.
std::string Trim(const std::string &text)
{
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace

// On failure the list is cleared, so callers never see a partial parse.
bool ParseCommandLine(const std::string &line, std::vector<AtCommand> &commands)
{
    commands.clear();
    LineParser parser(line);
    if (parser.Parse(commands)) return true;
    commands.clear();
    return false;
}

std::vector<std::string> SplitArgs(const std::string &args)
{
    std::vector<std::string> fields;
    // An all-space argument gives no fields, while "," gives two empty ones.
    if (Trim(args).empty()) return fields;
    std::string field;
    bool quoted = false;
    for (char c : args) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(Trim(field));
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(Trim(field));
    return fields;
}

bool ParseDecimal(const std::string &text, int &value)
{
    // Nine digits stay below 1 000 000 000, inside int range, so atoi cannot overflow. "0007"
    // gives 7.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = std::atoi(text.c_str());
    return true;
}

bool ParseSigned(const std::string &text, int &value)
{
    // "-" alone and "--5" fail because the rest must be digits; "-0" gives 0.
    if (!text.empty() && text[0] == '-') {
        if (!ParseDecimal(text.substr(1), value)) return false;
        value = -value;
        return true;
    }
    return ParseDecimal(text, value);
}

// A lone '"' does not count as quoted, because the size must be at least two.
bool IsQuoted(const std::string &field)
{
    return field.size() >= 2 && field.front() == '"' && field.back() == '"';
}

// A field lacking either quote comes back unchanged.
std::string Unquote(const std::string &field)
{
    return IsQuoted(field) ? field.substr(1, field.size() - 2) : field;
}

} // namespace cardsim
