// The exported phonebook functions.
#include "ArgumentCheck.h"
#include "ExportHelpers.h"
#include "PhonebookCommands.h"
#include "TextCodec.h"

#include <cstring>

using namespace modemkit;

extern "C" {

int Module_SelectPB(MODULE_HANDLE h, const char *storage)
{
    return WithInstance(h, [&](CModuleCore &core) {
        // Null checks run inside WithInstance, so a bad handle gives kResultBadHandle even when
        // storage is also null.
        if (!storage) return static_cast<int>(kResultNullArgument);
        // The storage name becomes part of the command line, so IsSafeArgument must accept it
        // first; a refusal returns MODULE_BAD_ARGUMENT before anything is sent.
        if (!IsSafeArgument(ArgumentKind::StorageName, storage)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdSelectPB(storage), kPhonebookTimeoutMs);
    });
}

int Module_GetPBCapacity(MODULE_HANDLE h, int *first, int *last)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!first || !last) return static_cast<int>(kResultNullArgument);
        // first and last are written only when the command succeeds; otherwise the caller's values
        // stay as they were.
        return core.Execute(new CATCmdQueryPBParam, kPhonebookTimeoutMs, [&](CATCmdQueryPBParam &c) {
            *first = c.first;
            *last = c.last;
        });
    });
}

int Module_ReadPBItem(MODULE_HANDLE h, int index, TModulePBItem *item)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!item) return static_cast<int>(kResultNullArgument);
        return core.Execute(new CATCmdReadPB(index), kPhonebookTimeoutMs, [&](CATCmdReadPB &c) {
            // CopyAnsiText fills the fixed-size name and number arrays, each bounded by its
            // sizeof.
            CopyAnsiText(item->name, sizeof item->name, c.name);
            CopyAnsiText(item->number, sizeof item->number, c.number);
        });
    });
}

int Module_ModifyPBItem(MODULE_HANDLE h, const TModulePBItem *item, int index)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!item) return static_cast<int>(kResultNullArgument);
        // strnlen bounds each field by its array size, so a name that fills the whole array
        // without a terminator is still read only within the struct.
        std::string_view name(item->name, strnlen(item->name, sizeof item->name));
        std::string_view number(item->number, strnlen(item->number, sizeof item->number));
        // Both fields become part of the command line, so each is checked against its own argument
        // kind before anything is sent.
        if (!IsSafeArgument(ArgumentKind::Number, number) || !IsSafeArgument(ArgumentKind::PhonebookName, name))
            return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdWritePB(index, name, number), kPhonebookTimeoutMs);
    });
}

int Module_EnablePhonebook(MODULE_HANDLE h, int enable)
{
    // Any nonzero enable counts as on.
    return WithInstance(
        h, [&](CModuleCore &core) { return core.Execute(new CATCmdEnablePhonebook(enable != 0), kEnablePhonebookTimeoutMs); });
}

} // extern "C"
