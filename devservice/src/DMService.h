// CDevService: the root service. It owns one engine module instance and the
// four sub-services built on it, in the order the engine needs them: the
// module first, then the message service (whose callback record must be
// configured before the card can announce anything), the common, voice and
// phonebook services; the module is started last. A gate in front of all
// of them keeps them alive while the program's threads run operations in
// them, so that a release may come from any thread at any time.
#pragma once

#include "CommonService.h"
#include "DevService.h"
#include "ModemKit.h"
#include "PBService.h"
#include "SMSService.h"
#include "ServiceGate.h"
#include "VoiceService.h"

namespace devservice {

class CDevService final : public IDMService {
public:
    // Creates the module and builds the sub-services; the module is not
    // started yet.
    CDevService();
    // Destroys the module first (unless Release did), so that no callback
    // arrives any more, then the phonebook, voice, common and message services.
    ~CDevService();
    CDevService(const CDevService &) = delete;
    CDevService &operator=(const CDevService &) = delete;

    // Starts the module on the port; true when the card's port could be
    // opened at that speed.
    bool Start(const std::string &port, int baud);
    // ReleaseDMService: no operation enters any more; the module is
    // destroyed, which ends the commands still waiting on the card; the
    // object is freed once the operations of other threads have left it
    // (or, when the calling thread is itself inside one, when that ends).
    void Release();
    MODULE_HANDLE Handle() const { return m_module; }

    IDMCommon *GetCommonService() override { return &m_common; }
    IVoiceService *GetVoiceService() override { return &m_voice; }
    ISMS *GetSMSService() override { return &m_sms; }
    IPhonebookService *GetPhonebookService() override { return &m_phonebook; }
    void EnableLog(bool enable) override;

private:
    void DestroyModule();

    CServiceGate m_gate; // first: it outlives every sub-service
    MODULE_HANDLE m_module;
    // Set by the release, or by the destructor of a root that was never released.
    bool m_moduleDestroyed = false;
    CSMSService m_sms;
    CCommonService m_common;
    CVoiceService m_voice;
    CPBService m_phonebook;
};

} // namespace devservice
