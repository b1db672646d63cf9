// CSMSService: the message service of the root service. It owns the command
// interface and the three card boxes (incoming, voice mail, outgoing) and
// receives the engine's new-message and storage-full events through the
// process-wide SMS callback records. A new message goes to the box of the
// storage the card names in its indication: voice mail to the voice-mail
// box, everything else to the inbox.
#pragma once

#include "DevService.h"
#include "EmbedSMSBox.h"
#include "ModemKit.h"
#include "SMSAPI.h"

#include <atomic>
#include <string>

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

    // A new message in a named storage (the engine's storage record): the
    // program's handlers hear of it, then the box of that storage.
    void OnSMSNewIn(const std::string &storage, int index);
    // True when the engine tells this service the storage of each new
    // message; the indications without it are then not handled twice.
    bool HearsStorages() const { return m_hearsStorages.load(); }

private:
    CEmbedSMSBox &BoxOfStorage(const std::string &storage);

    CATSMSAPI m_api;
    CEmbedSMSBox m_inbox;
    CEmbedSMSBox m_voiceMail;
    CEmbedSMSBox m_outbox;
    MODULE_HANDLE m_module;
    std::atomic<bool> m_hearsStorages{false};
};

} // namespace devservice
