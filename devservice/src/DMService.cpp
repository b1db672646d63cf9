// The root service's construction, start, release and destruction.
#include "DMService.h"

#include "ServiceResult.h"

namespace devservice {

// Members are built in declaration order, which is the construction order
// of the service: module, messages, common, voice, phonebook.
CDevService::CDevService()
    : m_module(Module_Create()), m_sms(m_module, &m_gate), m_common(m_module, &m_gate), m_voice(m_module, &m_gate),
      m_phonebook(m_module, &m_gate)
{
}

// The members then go in reverse order: phonebook, voice, common, messages.
CDevService::~CDevService()
{
    DestroyModule();
}

void CDevService::DestroyModule()
{
    // Once only: the handle's address may belong to another instance later.
    if (m_moduleDestroyed) return;
    m_moduleDestroyed = true;
    Module_Destroy(m_module);
}

bool CDevService::Start(const std::string &port, int baud)
{
    return Module_Start(m_module, port.c_str(), baud) == kModuleOk;
}

void CDevService::Release()
{
    m_gate.Close();
    // The sub-services keep their copy of the handle, but nothing passes
    // the closed gate to use it.
    DestroyModule();
    m_gate.FreeWhenIdle([](void *service) { delete static_cast<CDevService *>(service); }, this);
}

void CDevService::EnableLog(bool enable)
{
    ::EnableLog(enable ? 1 : 0);
}

} // namespace devservice
