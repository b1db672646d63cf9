#include "card/contacts/MobileManagerSession.h"

#include "DevService.h"
#include "card/MobileManager.h"

namespace carddash::contacts {

bool IsModemPortOnline(const CMobileManager &manager)
{
    // The dial run releases the service before it dials and opens the
    // device again after the hang-up, before it reports its end: from then
    // on the card is the workflows' again (the window's handling of the end
    // reloads the card messages).
    return !manager.UsesRelayer() && manager.DialState() != kDialIdle && manager.Service() == nullptr;
}

IPhonebookAPI *CMobileManagerSession::PhonebookAPI()
{
    // As with the messages: nothing more is read once the session ends.
    if (m_manager.Worker().Ending()) return nullptr;
    IDMService *service = m_manager.Service();
    IPhonebookService *phonebooks = service ? service->GetPhonebookService() : nullptr;
    return phonebooks ? phonebooks->GetPhonebookAPI() : nullptr;
}

bool CMobileManagerSession::IsOnlineLocked()
{
    return IsModemPortOnline(m_manager);
}

bool CMobileManagerSession::HasRuim()
{
    IDMService *service = m_manager.Service();
    IDMCommon *common = service ? service->GetCommonService() : nullptr;
    if (!common) return false;
    int res = kDMResultFailed;
    bool present = common->IsRUIMPresent(&res);
    return res == kDMResultOk && present;
}

void CMobileManagerSession::Post(DashEvent event)
{
    m_owner.Post(std::move(event));
}

std::recursive_mutex &CMobileManagerSession::CardLock()
{
    return m_manager.CardLock();
}

void CMobileManagerSession::OnCardPhonebookLoaded(const std::string &storage, bool loaded)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_loaded[storage] = loaded;
}

bool CMobileManagerSession::IsCardPhonebookLoaded(const std::string &storage) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_loaded.find(storage);
    return it != m_loaded.end() && it->second;
}

} // namespace carddash::contacts
