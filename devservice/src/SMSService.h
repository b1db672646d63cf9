// CSMSService: the message service of the root service. It owns the command
// interface and the three card boxes (incoming, voice mail, outgoing) and
// receives the engine's new-message and storage-full events through the
// process-wide SMS callback record.
#pragma once

#include "DevService.h"
#include "EmbedSMSBox.h"
#include "ModemKit.h"
#include "SMSAPI.h"

namespace devservice {

class CSMSService final : public ISMS {
public:
    // Builds the boxes, makes this service the target of the process-wide
    // callback record and configures it on the module. The gate is the root
    // service's (none for a service made on its own).
    explicit CSMSService(MODULE_HANDLE module, CServiceGate *gate = nullptr);
    ~CSMSService();
    CSMSService(const CSMSService &) = delete;
    CSMSService &operator=(const CSMSService &) = delete;

    int SendSMS(TSMSItem *item, int validity, int *res) override;
    IMessageBox *GetInbox() override { return &m_inbox; }
    IMessageBox *GetOutbox() override { return &m_outbox; }
    ISMSAPI *GetSMSAPI() override { return &m_api; }
    IMessageBox *GetVoiceMailBox() override { return &m_voiceMail; }
    int LoadInbox(ISMSLoadProgress *progress, int *res) override { return m_inbox.Load(progress, res); }
    int LoadVoiceMailBox(ISMSLoadProgress *progress, int *res) override { return m_voiceMail.Load(progress, res); }
    int LoadOutbox(ISMSLoadProgress *progress, int *res) override { return m_outbox.Load(progress, res); }
    void OnSMSNew(int index) override;
    void OnSMSFull() override;

private:
    CATSMSAPI m_api;
    CEmbedSMSBox m_inbox;
    CEmbedSMSBox m_voiceMail;
    CEmbedSMSBox m_outbox;
    MODULE_HANDLE m_module;
};

} // namespace devservice
