// CPBService: the phonebook service of the root service, owning the command
// interface and the three card phonebooks (device memory, R-UIM, emergency
// numbers).
#pragma once

#include "DevService.h"
#include "EmbedPhonebook.h"
#include "PhonebookAPI.h"

namespace devservice {

class CPBService final : public IPhonebookService {
public:
    // The gate is the root service's (none for a service made on its own).
    explicit CPBService(MODULE_HANDLE module, CServiceGate *gate = nullptr)
        : m_api(module, gate), m_device(kPBStorageDevice, m_api), m_ruim(kPBStorageRUIM, m_api),
          m_emergency(kPBStorageEmergency, m_api)
    {
    }

    IPhonebook *GetMEPhonebook() override { return &m_device; }
    IPhonebook *GetRUIMPhonebook() override { return &m_ruim; }
    IPhonebook *GetENPhonebook() override { return &m_emergency; }
    IPhonebookAPI *GetPhonebookAPI() override { return &m_api; }

private:
    CATPhonebookAPI m_api;
    CEmbedPhonebook m_device;
    CEmbedPhonebook m_ruim;
    CEmbedPhonebook m_emergency;
};

} // namespace devservice
