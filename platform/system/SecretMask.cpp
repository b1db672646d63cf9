// Masking the secret arguments of AT commands in log texts.
#include "platform/SecretMask.h"

#include "platform/AsciiCase.h"

#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kMask = "****";

struct SecretCommand {
    std::string_view name;   // without the "AT" of the line and the '='
    size_t firstSecretField; // the fields from this one on are secret
};

// Found wherever they stand: after "AT", or chained after a ';' on one line.
constexpr SecretCommand kCommands[] = {
    {"+CPIN", 0},     // PIN; or PUK, new PIN
    {"+CPIN2", 0},    // PIN2; or PUK2, new PIN2
    {"^CPIN", 0},     // the same, in a vendor's form
    {"+CLCK", 2},     // facility, mode, password
    {"+CPWD", 1},     // facility, old password, new password
    {"+ZPPPAUTH", 1}, // user name, password
};

// Where the argument list of a secret command starting at `at` begins (after
// its '=', spaces before it allowed), or npos when none starts there.
size_t SecretArguments(std::string_view text, size_t at, const SecretCommand *&found)
{
    for (const SecretCommand &command : kCommands) {
        if (!StartsWithNoCase(text.substr(at), command.name)) continue;
        size_t i = at + command.name.size();
        while (i < text.size() && text[i] == ' ') ++i;
        if (i < text.size() && text[i] == '=') {
            found = &command;
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// Copies the argument list starting at `at` into out with the fields from
// firstSecret on masked; returns where the list ended.
size_t MaskArguments(std::string_view text, size_t at, size_t firstSecret, std::string &out)
{
    size_t field = 0;
    size_t i = at;
    while (i < text.size() && text[i] != '\r' && text[i] != '\n') {
        // One field: a quoted text (commas inside belong to it) or up to the next comma.
        const bool quoted = text[i] == '"';
        size_t start = quoted ? i + 1 : i;
        size_t end = start;
        if (quoted) {
            while (end < text.size() && text[end] != '"' && text[end] != '\r' && text[end] != '\n')
                ++end;
        } else {
            while (end < text.size() && text[end] != ',' && text[end] != '\r' && text[end] != '\n')
                ++end;
        }
        const bool secret = field >= firstSecret;
        if (quoted) out += '"';
        if (secret && end > start)
            out += kMask;
        else
            out.append(text.substr(start, end - start));
        i = end;
        if (quoted && i < text.size() && text[i] == '"') {
            out += '"';
            ++i;
            // What follows a closing quote up to the comma belongs to the
            // same field (a card reads "12"34 as one argument).
            size_t rest = i;
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                ++i;
            if (secret && i > rest)
                out += kMask;
            else
                out.append(text.substr(rest, i - rest));
        }
        if (i < text.size() && text[i] == ',') {
            out += ',';
            ++i;
            ++field;
            continue;
        }
        break;
    }
    return i;
}

} // namespace

std::string MaskSecrets(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const SecretCommand *found = nullptr;
        size_t arguments = text[i] == '+' || text[i] == '^' ? SecretArguments(text, i, found) : std::string_view::npos;
        if (arguments == std::string_view::npos) {
            out += text[i++];
            continue;
        }
        out.append(text.substr(i, arguments - i));
        i = MaskArguments(text, arguments, found->firstSecretField, out);
    }
    return out;
}

} // namespace platform
