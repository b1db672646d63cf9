// The Relayer stand-in's root service and its card-answered common slots.
#include "RelayerService.h"

#include "ExportHelpers.h"
#include "RelayerCommands.h"
#include "ServiceResult.h"

#include <memory>

namespace relayer {
namespace {

using devservice::kModuleOk;
using devservice::ReportModule;

// The audio path sits in the second byte of the value the program reads.
constexpr int kAudioPathShift = 8;

} // namespace

CRelayerService::CRelayerService() : m_common(*m_service.GetCommonService(), m_service.Handle())
{
    // Before the module starts, so that the receive thread never sees the
    // table change.
    if (modemkit::CInstanceRef instance = modemkit::AcquireInstance(m_service.Handle())) {
        modemkit::CATParserTable &table = instance->core.Table();
        table.Add(std::make_unique<CParserNetworkMode>(table.LineBuffer()));
        table.Add(std::make_unique<CParserAudioPath>(table.LineBuffer()));
    }
}

void CRelayerCommon::QueryAudioPath(int32_t *value, int *res)
{
    int32_t path = 0;
    int result = modemkit::WithInstance(m_module, [&](modemkit::CModuleCore &core) {
        return core.Execute(new CATCmdQueryAudioPath, kSettingTimeoutMs,
                            [&](CATCmdQueryAudioPath &command) { path = command.value; });
    });
    if (result == kModuleOk && value) *value = (path & 0xFF) << kAudioPathShift;
    ReportModule(res, result);
}

int CRelayerCommon::QueryNetworkMode(int *res)
{
    int32_t mode = 0;
    int result = modemkit::WithInstance(m_module, [&](modemkit::CModuleCore &core) {
        return core.Execute(new CATCmdQueryNetworkMode, kSettingTimeoutMs,
                            [&](CATCmdQueryNetworkMode &command) { mode = command.value; });
    });
    ReportModule(res, result);
    return result == kModuleOk ? mode : 0;
}

void CRelayerCommon::SetNetworkMode(int mode, int *res)
{
    int result = modemkit::WithInstance(m_module, [&](modemkit::CModuleCore &core) {
        return core.Execute(new CATCmdSetNetworkMode(mode), kSettingTimeoutMs);
    });
    ReportModule(res, result);
}

} // namespace relayer
