// The dashboard's device session (CMobileManager) as the message workflows'
// session: the message commands of the current service, the online lock
// (a dial-up connection over the modem port without Relayer), the card's
// firmware version read once from the common service, posting to the main
// window through the session's owner, the names of numbers from the
// phonebook stores, and what the main window itself decides (its status
// polling and the option to confirm sent messages).
//
// It also owns the two event handlers the message service is given: a new
// message posts 1040 and a full storage 1039 to the main window.
#pragma once

#include "carddash/CardMessages.h"
#include "carddash/SMSSession.h"

#include <mutex>
#include <string>

namespace carddash {
class CMobileManager;
class IMobileManagerOwner;
namespace contacts {
class CPhonebookSet;
}

// What the message workflows ask of the main window.
class ISMSWindow {
public:
    // Stops (false) and restarts (true) the status polling timer.
    virtual void SetStatusPolling(bool on) = 0;
    // The option "confirm sent messages" (text 451).
    virtual bool ConfirmSentMessages() = 0;

protected:
    ~ISMSWindow() = default;
};

class CMobileManagerSMSSession final : public ISMSSession {
public:
    CMobileManagerSMSSession(CMobileManager &manager, IMobileManagerOwner &owner, ISMSWindow &window,
                             contacts::CPhonebookSet &names);
    // Takes the event handlers back from the service when there is one.
    ~CMobileManagerSMSSession();
    CMobileManagerSMSSession(const CMobileManagerSMSSession &) = delete;
    CMobileManagerSMSSession &operator=(const CMobileManagerSMSSession &) = delete;

    ISMSAPI *SMSAPI() override;
    bool IsOnlineLocked() override;
    // Asked once: the first answer of the card is kept for the session (a
    // failed query is asked again the next time).
    std::string FirmwareVersion() override;
    void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void SetStatusPolling(bool on) override { m_window.SetStatusPolling(on); }
    bool ConfirmSentMessages() override { return m_window.ConfirmSentMessages(); }
    // The first contact of the phonebook stores the number matches, or text 119.
    std::string GetNameByNumber(const std::string &number) override;

    // Gives the message service the two event handlers. Called after every
    // opening of the device (a service recreated after a dial-up connection
    // knows none); the service keeps each handler once.
    bool RegisterEventHandlers();

private:
    CMobileManager &m_manager;
    IMobileManagerOwner &m_owner;
    ISMSWindow &m_window;
    contacts::CPhonebookSet &m_names;
    CSMSEventHandler m_messageHandler{*this};
    CVMEventHandler m_voiceMailHandler{*this};
    std::mutex m_versionLock;
    std::string m_version; // guarded by m_versionLock; empty until the card answered
};

} // namespace carddash
