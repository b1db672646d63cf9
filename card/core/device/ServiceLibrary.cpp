/*
 * Loads the service library and resolves its create and release exports; Create and Release
 * forward to them and do nothing while either is unset. Load frees any earlier library first and
 * unloads a library that lacks either export, so both pointers are set together or neither is.
 */
#include "card/ServiceLibrary.h"

namespace carddash {

bool CServiceLibrary::Load(const std::string &libraryFile)
{
    Free();
    if (!m_library.Load(libraryFile)) return false;
    m_create = m_library.Export<CreateDMServiceFunction>(kCreateDMServiceExport);
    m_release = m_library.Export<ReleaseDMServiceFunction>(kReleaseDMServiceExport);
    if (!m_create || !m_release) {
        Free();
        return false;
    }
    return true;
}

IDMService *CServiceLibrary::Create(const std::string &port, int baud)
{
    return m_create ? m_create(port, baud) : nullptr;
}

void CServiceLibrary::Release(IDMService *service)
{
    if (m_release && service) m_release(service);
}

void CServiceLibrary::Free()
{
    m_create = nullptr;
    m_release = nullptr;
    m_library.Free();
}

} // namespace carddash
