/*
 * Links the card messages to the device service. Attach makes one arrival handler for the inbox
 * storage and one for voice mail, then joins the manager's service clients. When the service
 * opens, Register gives each handler its service box and makes it that box's event handler; when
 * the service closes, Unregister detaches them. The other methods pass work on to the manager, the
 * owner and the phonebook set: the card lock, the worker queue, posted events and names by number.
 * The SMS API is withheld once the worker is ending, and the firmware version is queried once and
 * kept under its own mutex.
 */
#include "card/MobileManagerSMSSession.h"

#include "DevService.h"
#include "card/MobileManager.h"
#include "card/contacts/MobileManagerSession.h"
#include "card/contacts/PhonebookSet.h"

namespace carddash {

CMobileManagerSMSSession::CMobileManagerSMSSession(CMobileManager &manager, IMobileManagerOwner &owner,
                                                   ISMSWindow &window, contacts::CPhonebookSet &names)
    : m_manager(manager), m_owner(owner), m_window(window), m_names(names)
{
}

CMobileManagerSMSSession::~CMobileManagerSMSSession()
{
    // Leaves the manager's service clients and drops both handlers.
    Attach(nullptr);
}

void CMobileManagerSMSSession::Attach(CCardMessages *messages)
{
    // The handlers go with the messages: the service must not call them later.
    m_manager.RemoveServiceClient(this);
    m_inboxHandler.reset();
    m_voiceMailHandler.reset();
    m_messages = messages;
    if (!messages) return;
    m_inboxHandler = std::make_unique<CCardArrivalHandler>(*messages, CardStorage::Inbox);
    m_voiceMailHandler = std::make_unique<CCardArrivalHandler>(*messages, CardStorage::VoiceMail);
    m_manager.AddServiceClient(this);
}

void CMobileManagerSMSSession::OnServiceOpened(IDMService &service)
{
    Register(service);
}

void CMobileManagerSMSSession::OnServiceClosing(IDMService &)
{
    Unregister();
}

void CMobileManagerSMSSession::Register(IDMService &service)
{
    ISMS *sms = service.GetSMSService();
    // Nothing is registered until Attach has made the handlers; Attach makes both together.
    if (!sms || !m_inboxHandler) return;
    // Each box names its storage: an arrival keeps it on its way.
    for (auto [handler, box] : {std::pair{m_inboxHandler.get(), sms->GetInbox()},
                                std::pair{m_voiceMailHandler.get(), sms->GetVoiceMailBox()}}) {
        if (!box) continue;
        handler->SetBox(box);
        box->SetEventHandler(handler);
    }
}

void CMobileManagerSMSSession::Unregister()
{
    for (CCardArrivalHandler *handler : {m_inboxHandler.get(), m_voiceMailHandler.get()}) {
        if (!handler) continue;
        // The box stops calling the handler before the handler forgets the box.
        if (IMessageBox *box = handler->Box()) box->SetEventHandler(nullptr);
        handler->SetBox(nullptr);
    }
}

void CMobileManagerSMSSession::OnReopenedAfterHangUp()
{
    // The job captures the messages attached at this moment, and the reload runs later on the card
    // worker.
    CCardMessages *messages = m_messages;
    if (messages) RunCardWork([messages] { messages->ReloadCardMessages(); });
}

ISMSAPI *CMobileManagerSMSSession::SMSAPI()
{
    // Once the session ends (the card is being powered off), a load or a
    // read still under way stops instead of waiting out a silent card.
    if (m_manager.Worker().Ending()) return nullptr;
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
    // An empty version counts as not yet known, so a failed or empty answer is queried again on
    // the next call.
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

void CMobileManagerSMSSession::Post(DashEvent event)
{
    m_owner.Post(std::move(event));
}

std::recursive_mutex &CMobileManagerSMSSession::CardLock()
{
    return m_manager.CardLock();
}

void CMobileManagerSMSSession::RunCardWork(std::function<void()> job)
{
    m_manager.Worker().Post(std::move(job));
}

std::string CMobileManagerSMSSession::GetNameByNumber(const std::string &number)
{
    return m_names.GetNameByNumber(number);
}

} // namespace carddash
