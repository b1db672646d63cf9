// The two exports of libDevService.so.
#include "DMService.h"

#include <memory>

extern "C" {

IDMService *CreateDMService(const std::string &port, int baud)
{
    try {
        auto service = std::make_unique<devservice::CDevService>();
        if (!service->Start(port, baud)) return nullptr; // the port is absent or busy
        return service.release();
    } catch (...) {
        return nullptr;
    }
}

void ReleaseDMService(IDMService *service)
{
    // Every root service this library hands out is a CDevService.
    if (service) static_cast<devservice::CDevService *>(service)->Release();
}

} // extern "C"
