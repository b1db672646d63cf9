// The dashboard's device session (CMobileManager) as the contacts
// subsystem's session: the service's phonebook commands, the online lock
// (a dial-up connection over the modem port without Relayer), the R-UIM as
// the common service reports it, and the main window's message queue.
#pragma once

#include "card/contacts/PhonebookSession.h"

#include <map>
#include <mutex>
#include <string>

namespace carddash {
class CMobileManager;
class IMobileManagerOwner;
} // namespace carddash

namespace carddash::contacts {

// The online lock of the dashboard's card workflows: without Relayer a
// dial-up run (dialling, connected, hanging up) holds the modem port, and
// the service has no other way to the card, until the run has opened the
// device again after its hang-up.
bool IsModemPortOnline(const CMobileManager &manager);

class CMobileManagerSession : public IPhonebookSession {
public:
    CMobileManagerSession(CMobileManager &manager, IMobileManagerOwner &owner) : m_manager(manager), m_owner(owner) {}

    IPhonebookAPI *PhonebookAPI() override;
    bool IsOnlineLocked() override;
    bool HasRuim() override;
    void Post(DashEvent event) override;
    std::recursive_mutex &CardLock() override;
    void OnCardPhonebookLoaded(const std::string &storage, bool loaded) override;

    // Which card stores are loaded ("ME", "EN", "" for the R-UIM).
    bool IsCardPhonebookLoaded(const std::string &storage) const;

private:
    CMobileManager &m_manager;
    IMobileManagerOwner &m_owner;
    mutable std::mutex m_lock;
    std::map<std::string, bool> m_loaded; // guarded by m_lock
};

} // namespace carddash::contacts
