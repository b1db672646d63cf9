// The exported generic command: a caller's own command line with the card's
// answer line of a given prefix.
#include "ExportHelpers.h"
#include "GenericCommand.h"

#include <algorithm>
#include <cstring>
#include <string>

using namespace modemkit;

extern "C" {

int Module_ExecuteCommand(MODULE_HANDLE h, const char *command, const char *answerPrefix, char *answer, int answerSize,
                          int timeoutMs)
{
    return WithInstance(h, [&](CModuleCore &core) {
        // A prefix asks for an answer line, so it needs a buffer; without a prefix, answer may be
        // null and answerSize is not checked.
        if (!command || (answerPrefix && !answer)) return MODULE_NULL_ARGUMENT;
        const std::string line(command);
        const std::string prefix(answerPrefix ? answerPrefix : "");
        if (!IsOneCommandLine(line) || timeoutMs < 1) return MODULE_BAD_ARGUMENT;
        // An empty prefix, or one that IsFinalResultKey accepts, is refused, and a buffer must
        // have room for at least the terminator.
        if (answerPrefix && (prefix.empty() || IsFinalResultKey(prefix) || answerSize < 1)) return MODULE_BAD_ARGUMENT;
        // Emptied before the command runs, so on failure the caller reads an empty string rather
        // than old contents.
        if (answer && answerSize > 0) answer[0] = '\0';

        std::string text;
        int result = core.Execute(new CATCmdGeneric(line, prefix), static_cast<uint32_t>(timeoutMs),
                                  [&](CATCmdGeneric &c) { text = c.answer; });
        if (result == MODULE_OK && answerPrefix) {
            // Copies at most answerSize - 1 bytes so the terminator always fits: with answerSize 8
            // and a 12-character answer, 7 bytes are copied and answer[7] becomes '\0'.
            size_t n = std::min(text.size(), static_cast<size_t>(answerSize) - 1);
            std::memcpy(answer, text.data(), n);
            answer[n] = '\0';
        }
        return result;
    });
}

} // extern "C"
