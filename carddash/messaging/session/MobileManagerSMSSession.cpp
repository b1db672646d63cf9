/*
 * Adapts the dashboard's device session to ISMSSession. Every call reaches the current service
 * through m_manager, so SMSAPI returns null whenever there is no service or message service, and
 * callers must check for that. Posting goes through the owner, names come from the phonebook set,
 * and polling and the option are passed to the window. RegisterEventHandlers has to be repeated
 * after each opening of the device. The destructor removes both handlers from whichever service is
 * current at that moment.
 */
#include "carddash/MobileManagerSMSSession.h"

#include "DevService.h"
#include "carddash/MobileManager.h"
#include "carddash/contacts/MobileManagerSession.h"
#include "carddash/contacts/PhonebookSet.h"

namespace carddash {

CMobileManagerSMSSession::CMobileManagerSMSSession(CMobileManager &manager, IMobileManagerOwner &owner,
                                                   ISMSWindow &window, contacts::CPhonebookSet &names)
    : m_manager(manager), m_owner(owner), m_window(window), m_names(names)
{
}

CMobileManagerSMSSession::~CMobileManagerSMSSession()
{
    // The handlers go with this object: the service must not call them later.
    if (ISMSAPI *api = SMSAPI()) {
        api->RemoveEventHandler(&m_messageHandler);
        api->RemoveEventHandler(&m_voiceMailHandler);
    }
}

ISMSAPI *CMobileManagerSMSSession::SMSAPI()
{
    IDMService *service = m_manager.Service();
    ISMS *sms = service ? service->GetSMSService() : nullptr;
    return sms ? sms->GetSMSAPI() : nullptr;
}

bool CMobileManagerSMSSession::IsOnlineLocked()
{
    return contacts::IsModemPortOnline(m_manager);
}

std::string CMobileManagerSMSSession::FirmwareVersion()
{
    std::lock_guard<std::mutex> guard(m_versionLock);
    // An empty m_version means the card has not answered yet, so a failed or refused query leaves
    // it empty and the next call asks again.
    if (!m_version.empty()) return m_version;
    IDMService *service = m_manager.Service();
    IDMCommon *common = service ? service->GetCommonService() : nullptr;
    if (!common) return {};
    int res = kDMResultFailed;
    // The service answers in a buffer of its own: copied at once.
    const char *version = common->QueryVersion(&res);
    if (res == kDMResultOk && version) m_version = version;
    return m_version;
}

void CMobileManagerSMSSession::PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    m_owner.PostMessage(message, wParam, lParam);
}

std::string CMobileManagerSMSSession::GetNameByNumber(const std::string &number)
{
    return m_names.GetNameByNumber(number);
}

bool CMobileManagerSMSSession::RegisterEventHandlers()
{
    ISMSAPI *api = SMSAPI();
    // Without a message service nothing is registered and the caller learns so from false.
    if (!api) return false;
    api->AddEventHandler(&m_messageHandler);
    api->AddEventHandler(&m_voiceMailHandler);
    return true;
}

} // namespace carddash
