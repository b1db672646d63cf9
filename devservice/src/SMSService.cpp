// The message service and the process-wide SMS callback record.
#include "SMSService.h"

#include "CallbackLock.h"

namespace devservice {
namespace {

// The newest message service of the process: every module's SMS events go
// to it. Guarded by CallbackLock().
CSMSService *g_smsTarget = nullptr;

void OnNewMessage(MODULE_HANDLE, int index, uintptr_t)
{
    platform::CSLock guard(CallbackLock());
    if (!g_smsTarget) return;
    try {
        g_smsTarget->OnSMSNew(index);
    } catch (...) {
        // The engine's notification thread is C code: nothing may pass it.
    }
}

void OnStorageFull(MODULE_HANDLE, uintptr_t)
{
    platform::CSLock guard(CallbackLock());
    if (!g_smsTarget) return;
    try {
        g_smsTarget->OnSMSFull();
    } catch (...) {
    }
}

// One record per process, handed to every module. The target is looked up
// under the lock when an event arrives, not taken from the record, so that
// it can change while another module's event is on its way.
TModuleSMSListener g_smsRecord = {0, &OnNewMessage, &OnStorageFull};

} // namespace

CSMSService::CSMSService(MODULE_HANDLE module, CServiceGate *gate)
    : m_api(module, gate), m_inbox(kSMSBoxIncoming, m_api), m_voiceMail(kSMSBoxVoiceMail, m_api),
      m_outbox(kSMSBoxOutgoing, m_api), m_module(module)
{
    {
        platform::CSLock guard(CallbackLock());
        g_smsTarget = this;
    }
    Module_ConfigSMSListener(m_module, &g_smsRecord);
}

CSMSService::~CSMSService()
{
    platform::CSLock guard(CallbackLock());
    if (g_smsTarget == this) g_smsTarget = nullptr;
}

int CSMSService::SendSMS(TSMSItem *item, int validity, int *res)
{
    return m_api.SendSMS(item, validity, res);
}

void CSMSService::OnSMSNew(int index)
{
    // A service being released hears of nothing more; one released by a
    // handler called here stays until this returns.
    CGatePass pass(m_api.Gate());
    if (!pass) return;
    for (ISMSEventHandler *handler : m_api.EventHandlers())
        handler->OnSMSNew(index);
    m_inbox.OnSMSNew(index);
}

void CSMSService::OnSMSFull()
{
    CGatePass pass(m_api.Gate());
    if (!pass) return;
    for (ISMSEventHandler *handler : m_api.EventHandlers())
        handler->OnSMSFull();
    m_inbox.OnSMSFull();
}

} // namespace devservice
