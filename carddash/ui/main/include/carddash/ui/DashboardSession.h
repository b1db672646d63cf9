// What the main window owns beside its widgets, built in the order the
// dashboard builds them: the device session, the phonebook stores over its
// contacts adapter, the message store and card messages over its messaging
// adapter, the call records and the call manager over its calls adapter;
// and the main window's questions to all of them (IMainSession) and the
// start-up's questions to the card's common service.
#pragma once

#include "card/CardMessages.h"
#include "card/MobileManager.h"
#include "card/MobileManagerSMSSession.h"
#include "card/SMSStore.h"
#include "card/UserPrompts.h"
#include "card/contacts/MobileManagerSession.h"
#include "card/contacts/PhonebookSet.h"
#include "carddash/ui/MainController.h"
#include "card/voice/CallManager.h"
#include "card/voice/CallRecordList.h"
#include "card/voice/MobileManagerCallSession.h"
#include "platform/DeviceEnumerator.h"

#include <memory>

namespace carddash::ui {

class CDashboardSession : public IMainSession {
public:
    // sound: the session's PC audio library (null: none).
    CDashboardSession(IMobileManagerOwner &owner, ISMSWindow &window, IMessagePrompt &prompt, IProgressRunner &progress,
                      platform::IDeviceEnumerator &devices, std::unique_ptr<IServiceLibrary> library,
                      std::unique_ptr<ISoundLibrary> sound);
    // The call manager leaves the session and the dial thread ends before
    // the members go.
    ~CDashboardSession();
    CDashboardSession(const CDashboardSession &) = delete;
    CDashboardSession &operator=(const CDashboardSession &) = delete;

    // ---- IMainSession
    int DialState() override { return manager.DialState(); }
    bool UsesRelayer() override { return manager.UsesRelayer(); }
    bool HasService() override { return manager.Service() != nullptr; }
    bool IsDeviceDetected() override;
    void PollNetwork() override;
    bool StartDialThread() override { return manager.StartDialThread(); }
    void Disconnect() override { manager.Disconnect(); }
    void Shutdown() override { manager.Shutdown(); }
    TTrafficBlock UpdateTraffic() override { return manager.Connection().Meter().Update(); }
    void RequestNetworkTime() override;
    bool QueryNetworkMode(int &mode) override;
    // The model test of the card (power off at exit) and the power-off call.
    bool IsPowerOffModel();
    void PowerOff(bool flag);
    bool MessagesLoaded() override { return messages.Loaded(); }
    std::string NetworkName() override { return manager.NetworkName(); }
    void ReadArrivedMessage(CardStorage storage, int index) override
    {
        smsSession.RunCardWork([this, storage, index] { messages.OnMessageArrived(storage, index); });
    }
    bool CallActive() override;
    void BeginCloseWork(bool hangUp, bool endCall) override;
    void HandleRemoval() override;
    void EndAccelerationClient();
    // The common service the window's own questions go through after the
    // start-up (null: the service's, on the calling thread).
    void SetWindowCommon(IDMCommon *common) { m_windowCommon = common; }

    // ---- The start-up's questions (false, or a count of -1, when a query fails).
    bool IsRuimSupported();
    bool IsRuimPresent();
    int QueryPinCount();
    int QueryPukCount();
    bool IsRuimLocked();
    // After the device opened: the PC files, and the card's phonebooks read
    // in the background.
    void DeviceOpened();
    void LoadCardData();
    // The card's model name for the connect panel's logo ("" when unknown).
    std::string ModelName();
    std::string FirmwareVersion() { return smsSession.FirmwareVersion(); }

    platform::IDeviceEnumerator &devices;
    CMobileManager manager;
    contacts::CMobileManagerSession phonebookSession;
    contacts::CPhonebookSet set;
    CMobileManagerSMSSession smsSession;
    CSMSStore store;
    CCardMessages messages;
    voice::CCallRecordBook book;
    voice::CMobileManagerCallSession callSession;
    voice::CCallManager calls;

private:
    IDMCommon *Common();
    IDMCommon *m_windowCommon = nullptr;
};

} // namespace carddash::ui
