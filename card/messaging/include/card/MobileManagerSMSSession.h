// The dashboard's device session (CMobileManager) as the message workflows'
// session: the message commands of the current service, the online lock
// (a dial-up connection over the modem port without Relayer), the card's
// firmware version read once from the common service, posting to the main
// window through the session's owner, the names of numbers from the
// phonebook stores, and what the main window itself decides (its status
// polling and the option to confirm sent messages).
//
// It also owns the event handlers of the service's inbox and voice-mail
// boxes, registered with every service the session opens and taken back
// before it is freed: a message that arrived is read on the session's card
// thread and announced, a full storage posts 1039. After a dial-up
// connection, the card's messages are read again there.
#pragma once

#include "card/CardMessages.h"
#include "card/MobileManager.h"
#include "card/SMSSession.h"

#include <memory>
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

class CMobileManagerSMSSession final : public ISMSSession, public IServiceClient {
public:
    CMobileManagerSMSSession(CMobileManager &manager, IMobileManagerOwner &owner, ISMSWindow &window,
                             contacts::CPhonebookSet &names);
    // Detaches the card messages.
    ~CMobileManagerSMSSession();
    CMobileManagerSMSSession(const CMobileManagerSMSSession &) = delete;
    CMobileManagerSMSSession &operator=(const CMobileManagerSMSSession &) = delete;

    ISMSAPI *SMSAPI() override;
    bool IsOnlineLocked() override;
    // Asked once: the first answer of the card is kept for the session (a
    // failed query is asked again the next time).
    std::string FirmwareVersion() override;
    void Post(DashEvent event) override;
    std::recursive_mutex &CardLock() override;
    void RunCardWork(std::function<void()> job) override;
    bool PauseCardWork(uint32_t milliseconds) override { return m_manager.Worker().Pause(milliseconds); }
    void SetStatusPolling(bool on) override { m_window.SetStatusPolling(on); }
    bool ConfirmSentMessages() override { return m_window.ConfirmSentMessages(); }
    // The first contact of the phonebook stores the number matches, or text 119.
    std::string GetNameByNumber(const std::string &number) override;
    bool CardPresent() override { return m_manager.IsCardDetected(); }

    // Connects the card messages: their boxes hear of every arrival from
    // now on (at once, when a service is open). Null disconnects them.
    void Attach(CCardMessages *messages);

    void OnServiceOpened(IDMService &service) override;
    void OnServiceClosing(IDMService &service) override;
    // Reads the card's messages again on the card thread (what arrived
    // while the connection had the port) and announces the unread ones.
    void OnReopenedAfterHangUp() override;

private:
    void Register(IDMService &service);
    void Unregister();

    CMobileManager &m_manager;
    IMobileManagerOwner &m_owner;
    ISMSWindow &m_window;
    contacts::CPhonebookSet &m_names;
    std::unique_ptr<CCardArrivalHandler> m_inboxHandler, m_voiceMailHandler; // with the messages attached
    CCardMessages *m_messages = nullptr;
    std::mutex m_versionLock;
    std::string m_version; // guarded by m_versionLock; empty until the card answered
};

} // namespace carddash
