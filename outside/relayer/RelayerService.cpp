// The Relayer stand-in's root service and its card-answered common slots.
#include "RelayerService.h"

#include "DevServiceEmbedding.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace relayer {
namespace {

// How long the card has to answer one of the family's own commands.
constexpr int kSettingTimeoutMs = 1000;
// The audio path sits in the second byte of the value the program reads.
constexpr int kAudioPathShift = 8;

IDMService *NewRoot()
{
    IDMService *root = devservice::CreateRootService();
    if (!root) throw std::bad_alloc();
    return root;
}

int Report(int *res, int code)
{
    if (res) *res = code;
    return code;
}

// The service code of an engine result.
int ReportModule(int *res, int moduleResult)
{
    if (moduleResult == MODULE_OK) return Report(res, kDMResultOk);
    if (moduleResult == MODULE_NO_ANSWER) return Report(res, kDMResultNoAnswer);
    return Report(res, kDMResultFailed);
}

// Asks the card for one decimal setting answered as "<prefix>: <value>":
// MODULE_OK with the value, the engine's result when the card did not
// answer, or MODULE_CARD_ERROR when its answer had no such line.
int QuerySetting(MODULE_HANDLE module, const char *command, const char *prefix, int &value)
{
    char line[64];
    int result = Module_ExecuteCommand(module, command, prefix, line, sizeof line, kSettingTimeoutMs);
    if (result != MODULE_OK) return result;
    const char *colon = std::strchr(line, ':');
    if (!colon) return MODULE_CARD_ERROR;
    char *end = nullptr;
    long parsed = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1) return MODULE_CARD_ERROR;
    value = static_cast<int>(parsed);
    return MODULE_OK;
}

} // namespace

CRelayerService::CRelayerService()
    : m_root(NewRoot()), m_common(*m_root->GetCommonService(), devservice::RootServiceModule(m_root))
{
}

bool CRelayerService::Start(const std::string &port, int baud)
{
    return devservice::StartRootService(m_root, port, baud);
}

void CRelayerService::Release()
{
    devservice::ReleaseRootService(m_root);
    delete this;
}

void CRelayerCommon::QueryAudioPath(int32_t *value, int *res)
{
    int path = 0;
    int result = QuerySetting(m_module, "AT+ZAUDIO?", "+ZAUDIO", path);
    if (result == MODULE_OK && value) *value = (path & 0xFF) << kAudioPathShift;
    ReportModule(res, result);
}

int CRelayerCommon::QueryNetworkMode(int *res)
{
    int mode = 0;
    int result = QuerySetting(m_module, "AT+ZNETMODE?", "+ZNETMODE", mode);
    ReportModule(res, result);
    return result == MODULE_OK ? mode : 0;
}

void CRelayerCommon::SetNetworkMode(int mode, int *res)
{
    const std::string command = "AT+ZNETMODE=" + std::to_string(mode);
    ReportModule(res, Module_ExecuteCommand(m_module, command.c_str(), nullptr, nullptr, 0, kSettingTimeoutMs));
}

} // namespace relayer
