// The two exports of libRelayer.so: the same as those of libDevService.so,
// serving the Relayer card family.
#include "RelayerService.h"

extern "C" {

IDMService *CreateDMService(const std::string &port, int baud)
{
    relayer::CRelayerService *service = nullptr;
    try {
        service = new relayer::CRelayerService;
    } catch (...) {
        return nullptr;
    }
    if (!service->Start(port, baud)) { // the port is absent or busy
        service->Release();
        return nullptr;
    }
    return service;
}

void ReleaseDMService(IDMService *service)
{
    // Every root service this library hands out is a CRelayerService.
    if (service) static_cast<relayer::CRelayerService *>(service)->Release();
}

} // extern "C"
