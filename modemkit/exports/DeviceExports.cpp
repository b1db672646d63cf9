// The exported frame, device-query and log functions. Every export checks its
// handle first (null or a foreign tag gives 4) and never lets an exception out.
#include "ModemKit.h"

#include "LogFile.h"
#include "ExportHelpers.h"

#include <cstring>
#include <new>

using namespace modemkit;


extern "C" {

MODULE_HANDLE Module_Create(void)
{
    // An allocation failure or any other exception becomes a null handle instead of crossing the C
    // boundary.
    try {
        return CreateInstance();
    } catch (...) {
        return nullptr;
    }
}

int Module_Destroy(MODULE_HANDLE h)
{
    // DestroyInstance returns false for an unregistered handle, so a second destroy of the same
    // handle gives kResultBadHandle.
    return DestroyInstance(h) ? kResultOk : kResultBadHandle;
}

int Module_Start(MODULE_HANDLE h, const char *port, int baud)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.Start(port, baud); });
}

int Module_Stop(MODULE_HANDLE h)
{
    return WithInstance(h, [](CModuleCore &core) {
        core.Stop();
        // Stop returns nothing, so the export reports kResultOk whenever the handle is valid.
        return static_cast<int>(kResultOk);
    });
}

int Module_ChangeCOMBaud(MODULE_HANDLE h, int baud)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.ChangeCOMBaud(baud); });
}

int Module_QuerySignal(MODULE_HANDLE h, int *signal)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!signal) return static_cast<int>(kResultNullArgument);
        return core.QuerySignal(*signal);
    });
}

int Module_QueryBaud(MODULE_HANDLE h, int *baud)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!baud) return static_cast<int>(kResultNullArgument);
        return core.QueryBaud(*baud);
    });
}

int Module_SetBaud(MODULE_HANDLE h, int baud)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.SetBaud(baud); });
}

int Module_QueryCDMATime(MODULE_HANDLE h, TModuleTime *time)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!time) return static_cast<int>(kResultNullArgument);
        // This query cannot fail: without a captured network time, the PC's local clock is
        // returned.
        core.QueryCDMATime(*time);
        return static_cast<int>(kResultOk);
    });
}

int Module_QueryVersion(MODULE_HANDLE h, char *buffer, int size)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!buffer) return static_cast<int>(kResultNullArgument);
        std::string version;
        int result = core.QueryVersion(version);
        // On failure, or when size is 0 or less, the buffer is left untouched. With size 10, a
        // 6-character version copies 7 bytes including '\0'.
        if (result == kResultOk && size > 0) {
            // No terminator when the version fills the buffer.
            size_t n = version.size() < static_cast<size_t>(size) ? version.size() + 1 : static_cast<size_t>(size);
            std::memcpy(buffer, version.c_str(), n);
        }
        return result;
    });
}

int Module_IsRUIMSupported(MODULE_HANDLE h, int *supported)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!supported) return static_cast<int>(kResultNullArgument);
        // On success, supported is 1 unless the card's reported range contains "0-4".
        return core.IsRUIMSupported(*supported);
    });
}

int Module_RUIMPresent(MODULE_HANDLE h, int *present)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!present) return static_cast<int>(kResultNullArgument);
        return core.RUIMPresent(*present);
    });
}

int Module_IsRUIMLocked(MODULE_HANDLE h, int *locked)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!locked) return static_cast<int>(kResultNullArgument);
        // Locked means the PIN status is non-empty and not "READY"; an empty status gives 0.
        return core.IsRUIMLocked(*locked);
    });
}

// The int argument is ignored; the call only sends the power-off command.
int Module_PoweroffRegedit(MODULE_HANDLE h, int)
{
    return WithInstance(h, [](CModuleCore &core) { return core.PowerOff(); });
}

// The log functions take no handle and act on the one process-wide log, so they work before any
// Module_Create.
void EnableLog(int enable) { CLogFile::Instance().Enable(enable != 0); }

void SetLogFileName(const char *path)
{
    // A null path is ignored.
    if (path) CLogFile::Instance().SetFileName(path);
}

void LogString(const char *text)
{
    if (text) CLogFile::Instance().Write(text);
}

} // extern "C"
