// The common service: each slot wraps one engine query or action and maps
// its result; the reserved slots answer without talking to the card.
#include "CommonService.h"

#include "ServiceResult.h"

namespace devservice {
namespace {

// Process-wide, shared by every service of the process and not guarded: the
// last network time handed out and the text of the last version query.
TCDMATime g_lastTime = {2000, 1, 1, 12, 1, 1};
constexpr int kVersionBufferSize = 128;
char g_version[kVersionBufferSize] = {};

constexpr int kIncomingCallFacility = 1;
constexpr int kSignalUnknown = 99;
constexpr int kSignalPerLevel = 6;
constexpr int kMaxSignalLevel = 5;
constexpr int kSystemModeAnswer = 1;

} // namespace

int SignalLevel(int csq)
{
    if (csq == kSignalUnknown || csq < 0) return 0;
    int level = csq / kSignalPerLevel;
    return level > kMaxSignalLevel ? kMaxSignalLevel : level;
}

bool CCommonService::FlagQuery(int (*query)(MODULE_HANDLE, int *), int *res)
{
    int flag = 0;
    int result = Gated(m_gate, [&] { return query(m_module, &flag); });
    ReportModule(res, result);
    return result == kModuleOk && flag == 1;
}

int CCommonService::CountQuery(int (*query)(MODULE_HANDLE, int *), int *res)
{
    int count = 0;
    int result = Gated(m_gate, [&] { return query(m_module, &count); });
    ReportModule(res, result);
    return result == kModuleOk ? count : 0;
}

bool CCommonService::IsRUIMPresent(int *res)
{
    return FlagQuery(Module_RUIMPresent, res);
}
bool CCommonService::IsRUIMSupported(int *res)
{
    return FlagQuery(Module_IsRUIMSupported, res);
}
bool CCommonService::IsRUIMLocked(int *res)
{
    return FlagQuery(Module_IsRUIMLocked, res);
}

int CCommonService::InputPin(const std::string &pin, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_InputPin(m_module, pin.c_str()); }));
}

int CCommonService::QueryPinCount(int *res)
{
    return CountQuery(Module_QueryPinCount, res);
}
int CCommonService::QueryPukCount(int *res)
{
    return CountQuery(Module_QueryPukCount, res);
}

int CCommonService::UnlockPuk(const std::string &puk, const std::string &newPin, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_UnlockPuk(m_module, puk.c_str(), newPin.c_str()); }));
}

int CCommonService::ModifyPin(const std::string &oldPin, const std::string &newPin, int *res)
{
    return ReportModule(res,
                        Gated(m_gate, [&] { return Module_ModifyPin(m_module, oldPin.c_str(), newPin.c_str()); }));
}

int CCommonService::EnablePin(const std::string &pin, int enable, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_EnablePin(m_module, pin.c_str(), enable); }));
}

bool CCommonService::Reserved9(int *res)
{
    Report(res, kDMResultOk);
    return false;
}

TCDMATime CCommonService::QueryCDMATime(int *res)
{
    TModuleTime time{};
    int result = Gated(m_gate, [&] { return Module_QueryCDMATime(m_module, &time); });
    if (result == kModuleOk) g_lastTime = {time.year, time.month, time.day, time.hour, time.minute, time.second};
    ReportModule(res, result);
    return g_lastTime;
}

int CCommonService::QuerySignalLevel(int *res)
{
    int csq = 0;
    int result = Gated(m_gate, [&] { return Module_QuerySignal(m_module, &csq); });
    ReportModule(res, result);
    return result == kModuleOk ? SignalLevel(csq) : 0;
}

int CCommonService::QuerySystemMode(int *res)
{
    Report(res, kDMResultOk);
    return kSystemModeAnswer;
}

const char *CCommonService::QueryVersion(int *res)
{
    // At most 127 characters, so the last byte always terminates the text.
    ReportModule(res, Gated(m_gate, [&] { return Module_QueryVersion(m_module, g_version, kVersionBufferSize - 1); }));
    return g_version;
}

bool CCommonService::Reserved14(int *res)
{
    Report(res, kDMResultOk);
    return false;
}

void CCommonService::Reserved15(int, int *res)
{
    Report(res, kDMResultFailed);
}

int CCommonService::QueryBaud(int *res)
{
    return CountQuery(Module_QueryBaud, res);
}

int CCommonService::SetBaud(int baud, int *res)
{
    return ReportModule(res, Gated(m_gate, [&] { return Module_SetBaud(m_module, baud); }));
}

bool CCommonService::IsCallLocked(int which, int *res)
{
    return FlagQuery(which == kIncomingCallFacility ? Module_IsAILocked : Module_IsAOLocked, res);
}

int CCommonService::SetCallLock(int which, bool lock, int *res)
{
    int result = Gated(m_gate, [&] {
        return which == kIncomingCallFacility ? Module_SetAILock(m_module, lock ? 1 : 0)
                                              : Module_SetAOLock(m_module, lock ? 1 : 0);
    });
    return ReportModule(res, result);
}

void CCommonService::PowerOff(bool flag, int *res)
{
    if (flag) {
        Report(res, kDMResultFailed);
        return;
    }
    ReportModule(res, Gated(m_gate, [&] { return Module_PoweroffRegedit(m_module, 0); }));
}

// The audio path and the network mode belong to the other card family; this
// library has no command for them.
void CCommonService::QueryAudioPath(int32_t *, int *res)
{
    Report(res, kDMResultOk);
}

int CCommonService::QueryNetworkMode(int *)
{
    return 0;
}

// Nothing is asked of the card, so the request is reported as not supported
// rather than as done.
void CCommonService::SetNetworkMode(int, int *res)
{
    Report(res, kDMResultNotSupported);
}

void CCommonService::Reserved24(int32_t *, int *res)
{
    Report(res, kDMResultOk);
}

uint16_t CCommonService::Reserved25(int)
{
    return 0;
}

int CCommonService::Reserved26(int, void *, int)
{
    return 0;
}

void CCommonService::SetEventHandler(void *handler)
{
    m_handler = handler;
}

} // namespace devservice
