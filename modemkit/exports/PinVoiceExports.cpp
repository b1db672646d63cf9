// The exported PIN, PUK, call-barring and voice functions.
#include "ArgumentCheck.h"
#include "ExportHelpers.h"
#include "PinCommands.h"
#include "VoiceCommands.h"

using namespace modemkit;

namespace {

// The same query reports both counters, and puk picks which one is stored. *out is written only
// from the command's callback, and a null out returns before any command is built.
int QueryCounts(CModuleCore &core, int *out, bool puk)
{
    if (!out) return kResultNullArgument;
    return core.Execute(new CATCmdQueryPinPukCount, kPinTimeoutMs,
                        [&](CATCmdQueryPinPukCount &c) { *out = puk ? c.pukCount : c.pinCount; });
}

// Unlike QueryCounts, the answer goes to a local first, so *out is set even when the command
// fails.
int QueryLock(CModuleCore &core, const char *facility, int *out)
{
    if (!out) return kResultNullArgument;
    int locked = 0;
    int result = core.Execute(new CATQueryLock(facility), kLockTimeoutMs,
                              [&](CATQueryLock &c) { locked = c.locked ? 1 : 0; });
    *out = result == kResultOk ? locked : 0; // always written: unanswered counts as not locked
    return result;
}

// The speaker flag picks the command; both use the volume time-out, and *out is written only from
// the callback.
int QueryLevel(CModuleCore &core, int *out, bool speaker)
{
    if (!out) return kResultNullArgument;
    if (speaker)
        return core.Execute(new CATCmdQuerySpeakerVolume, kVolumeTimeoutMs,
                            [&](CATCmdQuerySpeakerVolume &c) { *out = c.level; });
    return core.Execute(new CATCmdQueryMicVolume, kVolumeTimeoutMs, [&](CATCmdQueryMicVolume &c) { *out = c.level; });
}

bool IsCode(const char *code) { return IsSafeArgument(ArgumentKind::Code, code); }

} // namespace

extern "C" {

// A null pin and a pin with disallowed characters both return before anything is sent. The
// static_cast gives every return in the lambda the same int type, so its return type can be
// deduced.
int Module_InputPin(MODULE_HANDLE h, const char *pin)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!pin) return static_cast<int>(kResultNullArgument);
        if (!IsCode(pin)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdInputPin(pin), kPinTimeoutMs);
    });
}

// Both codes are checked before the command is built, so a bad new PIN means the PUK is never
// sent.
int Module_UnlockPuk(MODULE_HANDLE h, const char *puk, const char *newPin)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!puk || !newPin) return static_cast<int>(kResultNullArgument);
        if (!IsCode(puk) || !IsCode(newPin)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdUnlockPuk(puk, newPin), kPinTimeoutMs);
    });
}

// Because only the low byte counts, enable 0x100 turns the PIN off and 0x101 turns it on.
int Module_EnablePin(MODULE_HANDLE h, const char *pin, int enable)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!pin) return static_cast<int>(kResultNullArgument);
        if (!IsCode(pin)) return MODULE_BAD_ARGUMENT;
        // Only the low byte of the flag counts.
        return core.Execute(new CATCmdEnablePin(pin, (enable & 0xFF) != 0), kPinTimeoutMs);
    });
}

// This uses its own time-out, not kPinTimeoutMs.
int Module_ModifyPin(MODULE_HANDLE h, const char *oldPin, const char *newPin)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!oldPin || !newPin) return static_cast<int>(kResultNullArgument);
        if (!IsCode(oldPin) || !IsCode(newPin)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdModifyPin(oldPin, newPin), kModifyPinTimeoutMs);
    });
}

int Module_QueryPinCount(MODULE_HANDLE h, int *count)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryCounts(core, count, false); });
}

int Module_QueryPukCount(MODULE_HANDLE h, int *count)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryCounts(core, count, true); });
}

int Module_IsAILocked(MODULE_HANDLE h, int *locked)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryLock(core, "AI", locked); });
}

int Module_IsAOLocked(MODULE_HANDLE h, int *locked)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryLock(core, "AO", locked); });
}

// The password sent is the one held by the core at this call, as last stored by
// Module_SetLockPassword.
int Module_SetAILock(MODULE_HANDLE h, int lock)
{
    return WithInstance(h, [&](CModuleCore &core) {
        return core.Execute(new CATSetLock("AI", lock != 0, core.LockPassword()), kLockTimeoutMs);
    });
}

int Module_SetAOLock(MODULE_HANDLE h, int lock)
{
    return WithInstance(h, [&](CModuleCore &core) {
        return core.Execute(new CATSetLock("AO", lock != 0, core.LockPassword()), kLockTimeoutMs);
    });
}

// Only stores the password after both checks; nothing is sent, and it takes effect on the next
// SetAILock or SetAOLock.
int Module_SetLockPassword(MODULE_HANDLE h, const char *password)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!password) return static_cast<int>(kResultNullArgument);
        if (!IsCode(password)) return MODULE_BAD_ARGUMENT;
        core.SetLockPassword(password);
        return static_cast<int>(kResultOk);
    });
}

int Module_Call(MODULE_HANDLE h, const char *number)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!number) return static_cast<int>(kResultNullArgument);
        // Dialled numbers are checked as ArgumentKind::Number, which is wider than the tone digits
        // of SendDTMF.
        if (!IsSafeArgument(ArgumentKind::Number, number)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdDial(number), kDialTimeoutMs);
    });
}

int Module_AcceptCall(MODULE_HANDLE h)
{
    return WithInstance(h, [](CModuleCore &core) { return core.Execute(new CATCmdCallAccept, kAcceptTimeoutMs); });
}

int Module_HangupCall(MODULE_HANDLE h)
{
    return WithInstance(h, [](CModuleCore &core) { return core.Execute(new CATCmdHangup, kHangupTimeoutMs); });
}

// A null digits pointer is allowed and sent as an empty flash; only a non-null one is checked.
int Module_SendFlash(MODULE_HANDLE h, const char *digits)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (digits && !IsSafeArgument(ArgumentKind::Number, digits)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdFlash(digits ? digits : ""), kFlashTimeoutMs);
    });
}

int Module_SendDTMF(MODULE_HANDLE h, const char *digits)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!digits) return static_cast<int>(kResultNullArgument);
        if (!IsSafeArgument(ArgumentKind::ToneDigits, digits)) return MODULE_BAD_ARGUMENT;
        return core.Execute(new CATCmdDTMF(digits), kDTMFTimeoutMs);
    });
}

// Frequency, level and duration are passed to the command unchecked.
int Module_PlayTone(MODULE_HANDLE h, int frequency, int level, int duration)
{
    return WithInstance(h, [&](CModuleCore &core) {
        return core.Execute(new CATCmdPlayTone(frequency, level, duration), kToneTimeoutMs);
    });
}

int Module_QuerySpeakerVolume(MODULE_HANDLE h, int *level)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryLevel(core, level, true); });
}

int Module_SetSpeakerVolume(MODULE_HANDLE h, int level)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.Execute(new CATCmdSetSpeakerVolume(level), kVolumeTimeoutMs); });
}

int Module_QueryMicVolume(MODULE_HANDLE h, int *level)
{
    return WithInstance(h, [&](CModuleCore &core) { return QueryLevel(core, level, false); });
}

int Module_SetMicVolume(MODULE_HANDLE h, int level)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.Execute(new CATCmdSetMicVolume(level), kVolumeTimeoutMs); });
}

// The value is handed to the command unchanged, not reduced to 0 or 1.
int Module_SetMute(MODULE_HANDLE h, int value)
{
    return WithInstance(h, [&](CModuleCore &core) { return core.Execute(new CATCmdSetMute(value), kMuteTimeoutMs); });
}

} // extern "C"
