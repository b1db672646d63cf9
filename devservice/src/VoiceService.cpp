// The voice service and the process-wide call callback record.
#include "VoiceService.h"

#include "CallbackLock.h"
#include "ServiceResult.h"

#include <string>

namespace devservice {
namespace {

// Passed unchanged as the third argument of every Module_PlayTone call, so callers never choose
// it.
constexpr int kToneLevel = 2;
constexpr unsigned kMsPerToneUnit = 100; // the card counts tone durations in tenths of a second
// Every incoming-call event carries this same flag, whether it came with a number or from a bare
// ring.
constexpr int kIncomingFlag = 0;

// The newest voice service of the process: every module's call events go to
// it. Guarded by CallbackLock().
CVoiceService *g_voiceTarget = nullptr;

// Runs a forwarding step with the current target's handler, under the lock
// that keeps the target alive, and keeps exceptions away from the engine.
template <class Forward> void WithHandler(Forward forward)
{
    // Held for the whole forward: SetEventHandler and the destructor take the same lock, so
    // neither the target service nor its handler can change or be destroyed while an event is
    // being handed over.
    platform::CSLock guard(CallbackLock());
    // When no voice service exists (never made, or destroyed), or it has no handler, the event is
    // dropped.
    IVoiceEventHandler *handler = g_voiceTarget ? g_voiceTarget->EventHandler() : nullptr;
    if (!handler) return;
    // The catch-all covers both a throwing handler and a failed string allocation, so nothing
    // unwinds into the engine's notification thread.
    try {
        forward(*handler);
    } catch (...) {
    }
}

// A null text from the engine becomes an empty string, because a std::string cannot be built from
// a null pointer.
std::string TextOf(const char *text)
{
    return text ? std::string(text) : std::string();
}

void OnOriginating(const char *text, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallOriginating(TextOf(text)); });
}
void OnConnected(int value, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallConnect(value); });
}
void OnIncoming(const char *number, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallIncoming(TextOf(number), kIncomingFlag); });
}
// A ring carries no number, so it is forwarded as an incoming call with an empty number.
void OnRing(uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallIncoming(std::string(), kIncomingFlag); });
}
// The engine's end value is dropped: the handler learns only that the call ended.
void OnEnded(int, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallEnd(); });
}
void OnText(const char *text, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallText(TextOf(text)); });
}
void OnFlash(uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnFlash(); });
}
void OnWaiting(const char *number, uintptr_t)
{
    WithHandler([&](IVoiceEventHandler &h) { h.OnCallWaiting(TextOf(number)); });
}

// One record per process, handed to every module; the target is looked up
// under the lock when an event arrives.
TModuleCallListener g_callRecord = {0,        &OnOriginating, &OnConnected, &OnIncoming, &OnRing,
                                    &OnEnded, &OnText,        &OnFlash,     &OnWaiting};

} // namespace

// Because the lock is taken here, an event already being forwarded finishes with the old handler
// before the new one is stored.
void CVoiceService::SetEventHandler(IVoiceEventHandler *handler)
{
    platform::CSLock guard(CallbackLock());
    m_handler = handler;
}

CVoiceService::CVoiceService(MODULE_HANDLE module, CServiceGate *gate) : m_module(module), m_gate(gate)
{
    {
        platform::CSLock guard(CallbackLock());
        // The newest service replaces any earlier target, so an older service stops getting events
        // while it still exists.
        g_voiceTarget = this;
    }
    // The same record goes to every module, and the uintptr_t context the engine passes back is
    // ignored, so routing depends only on g_voiceTarget.
    Module_ConfigCallListener(m_module, &g_callRecord);
}

CVoiceService::~CVoiceService()
{
    platform::CSLock guard(CallbackLock());
    // The pointer is cleared only if it still points here, so destroying an older service leaves a
    // newer target in place.
    if (g_voiceTarget == this) g_voiceTarget = nullptr;
}

int CVoiceService::Call(const std::string &number, int *res)
{
    // When the gate refuses, the bad-handle code reaches ServiceResult and becomes
    // kDMResultFailed. A number the engine will not send (code 8) becomes kDMResultNotSupported.
    return ReportModule(res, Gated(m_gate, [&] { return Module_Call(m_module, number.c_str()); }));
}

int CVoiceService::AcceptCall(int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_AcceptCall(m_module); }));
}

int CVoiceService::HangupCall(int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_HangupCall(m_module); }));
}

int CVoiceService::SendFlash(const std::string &digits, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SendFlash(m_module, digits.c_str()); }));
}

int CVoiceService::PlainFlash(int *res)
{
    // Null digits ask the engine for a flash without digits. The four PlainFlash slots of the
    // interface all end here.
    return ReportModule(res, Gated(m_gate, [&] { return Module_SendFlash(m_module, nullptr); }));
}

int CVoiceService::SendDTMF(char digit, int *res)
{
    // This stack buffer outlives the engine call because Gated runs the lambda before the function
    // returns.
    const char digits[2] = {digit, '\0'};
    return ReportModule(res, Gated(m_gate, [&] { return Module_SendDTMF(m_module, digits); }));
}

int CVoiceService::PlayTone(int frequency, unsigned durationMs, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] {
                            // The duration is truncated to tenths of a second: 250 ms is sent as
                            // 2, and anything under 100 ms as 0.
                            return Module_PlayTone(m_module, frequency, kToneLevel,
                                                   static_cast<int>(durationMs / kMsPerToneUnit));
                        }));
}

int CVoiceService::Reserved10(int *res)
{
    // Answers without the gate or the module, so it works even during release.
    return Report(res, kDMResultNotSupported);
}

int CVoiceService::SetSpeakerVolume(uint8_t level, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SetSpeakerVolume(m_module, level); }));
}

int CVoiceService::SetMicVolume(uint8_t level, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SetMicVolume(m_module, level); }));
}

int CVoiceService::SetMute(int value, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SetMute(m_module, value); }));
}

bool CVoiceService::Reserved14(int *res)
{
    // Reports "not supported" but returns false as the query's answer, not the code.
    Report(res, kDMResultNotSupported);
    return false;
}

} // namespace devservice
