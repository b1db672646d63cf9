// The root service for libraries that embed the DevService code (see
// DevServiceEmbedding.h). Every root made here is a CDevService.
#include "DevServiceEmbedding.h"

#include "DMService.h"

namespace devservice {

IDMService *CreateRootService()
{
    try {
        return new CDevService;
    } catch (...) {
        return nullptr;
    }
}

bool StartRootService(IDMService *root, const std::string &port, int baud)
{
    return root && static_cast<CDevService *>(root)->Start(port, baud);
}

MODULE_HANDLE RootServiceModule(IDMService *root)
{
    return root ? static_cast<CDevService *>(root)->Handle() : nullptr;
}

void ReleaseRootService(IDMService *root)
{
    if (root) static_cast<CDevService *>(root)->Release();
}

} // namespace devservice
