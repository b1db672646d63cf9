// The root service's construction, start and destruction.
#include "DMService.h"

#include "ServiceResult.h"

namespace devservice {

// Members are built in declaration order, which is the construction order
// of the service: module, messages, common, voice, phonebook.
CDevService::CDevService()
    : m_module(Module_Create()), m_sms(m_module), m_common(m_module), m_voice(m_module), m_phonebook(m_module)
{
}

// The members then go in reverse order: phonebook, voice, common, messages.
CDevService::~CDevService()
{
    Module_Destroy(m_module);
}

bool CDevService::Start(const std::string &port, int baud)
{
    return Module_Start(m_module, port.c_str(), baud) == kModuleOk;
}

void CDevService::EnableLog(bool enable)
{
    ::EnableLog(enable ? 1 : 0);
}

} // namespace devservice
