// The message service and the process-wide SMS callback records.
#include "SMSService.h"

#include "CallbackLock.h"
#include "ServiceResult.h"

namespace devservice {
namespace {

// The newest message service of the process: every module's SMS events go
// to it. Guarded by CallbackLock().
CSMSService *g_smsTarget = nullptr;

void OnNewMessage(MODULE_HANDLE, int index, uintptr_t)
{
    platform::CSLock guard(CallbackLock());
    // The same indication also comes with its storage (below).
    if (!g_smsTarget || g_smsTarget->HearsStorages()) return;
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

void OnNewMessageIn(MODULE_HANDLE, const char *storage, int index, uintptr_t)
{
    platform::CSLock guard(CallbackLock());
    if (!g_smsTarget) return;
    try {
        g_smsTarget->OnSMSNewIn(storage ? storage : "", index);
    } catch (...) {
    }
}

// One record of each kind per process, handed to every module. The target
// is looked up under the lock when an event arrives, not taken from the
// record, so that it can change while another module's event is on its way.
TModuleSMSListener g_smsRecord = {0, &OnNewMessage, &OnStorageFull};
TModuleSMSStorageListener g_storageRecord = {0, &OnNewMessageIn};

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
    m_hearsStorages = Module_ConfigSMSStorageListener(m_module, &g_storageRecord) == kModuleOk;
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

void CSMSService::OnSMSNewIn(const std::string &storage, int index)
{
    CGatePass pass(m_api.Gate());
    if (!pass) return;
    for (ISMSEventHandler *handler : m_api.EventHandlers())
        handler->OnSMSNew(index);
    BoxOfStorage(storage).OnSMSNew(index);
}

CEmbedSMSBox &CSMSService::BoxOfStorage(const std::string &storage)
{
    // Reading a voice-mail index from the inbox's storage would announce
    // another message again, or nothing. The card files received messages
    // in its incoming storage, whatever it calls it in an indication.
    if (storage == SMSStorageName(kSMSBoxVoiceMail)) return m_voiceMail;
    return m_inbox;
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
