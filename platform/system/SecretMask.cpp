// Masking the secret arguments of AT commands in log texts.
#include "platform/SecretMask.h"

#include <cctype>

namespace platform {
namespace {

constexpr std::string_view kMask = "****";

struct SecretCommand {
    std::string_view name;   // up to and including '='
    size_t firstSecretField; // the fields from this one on are secret
};

constexpr SecretCommand kCommands[] = {
    {"AT+CPIN=", 0},     // PIN; or PUK, new PIN
    {"AT+CLCK=", 2},     // facility, mode, password
    {"AT+CPWD=", 1},     // facility, old password, new password
    {"AT+ZPPPAUTH=", 1}, // user name, password
};

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view prefix)
{
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != prefix[i]) return false;
    return true;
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
            // Whatever follows a closing quote up to the comma stays as it is.
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n')
                out += text[i++];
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
        if (text[i] == 'A' || text[i] == 'a')
            for (const SecretCommand &command : kCommands)
                if (StartsWithNoCase(text, i, command.name)) {
                    found = &command;
                    break;
                }
        if (!found) {
            out += text[i++];
            continue;
        }
        out.append(text.substr(i, found->name.size()));
        i = MaskArguments(text, i + found->name.size(), found->firstSecretField, out);
    }
    return out;
}

} // namespace platform
