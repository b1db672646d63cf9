// Fuzz target: the lock-code file reader. Any bytes read without harm: only
// an empty file or one block is taken, and a block gives at most four code
// characters.
#include "card/LockCodeStore.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string code = "unchanged";
    int lockType = -100;
    const bool taken =
        carddash::ParseLockCodeFile(std::string_view(reinterpret_cast<const char *>(data), size), code, lockType);
    if (taken != (size == 0 || size == 8)) __builtin_trap();
    if (!taken && (code != "unchanged" || lockType != -100)) __builtin_trap();
    if (taken && (code.size() > 4 || (size == 0 && (!code.empty() || lockType != 0)))) __builtin_trap();
    return 0;
}
