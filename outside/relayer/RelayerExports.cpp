// The two exports of libRelayer.so: the same as those of libDevService.so,
// serving the Relayer card family.
#include "RelayerService.h"

#include <memory>

extern "C" {

IDMService *CreateDMService(const std::string &port, int baud)
{
    try {
        auto service = std::make_unique<relayer::CRelayerService>();
        if (!service->Start(port, baud)) return nullptr;
        return service.release();
    } catch (...) {
        return nullptr;
    }
}

void ReleaseDMService(IDMService *service)
{
    delete static_cast<relayer::CRelayerService *>(service);
}

} // extern "C"
