// Deleting one message from a PC box or from the card.
#include "card/DeleteSMS.h"

#include "card/CardMessages.h"
#include "card/SMSNames.h"
#include "platform/Clock.h"

namespace carddash {

bool DeleteSMS_PC::Delete(uint64_t key)
{
    platform::CSLock guard(m_box.Lock());
    const int index = m_box.IndexOfKey(key);
    if (index >= 0) m_box.RemoveAt(index);
    return true;
}

bool DeleteSMS_Embed::Delete(uint64_t key)
{
    std::lock_guard<std::recursive_mutex> guard(m_session.CardLock());
    ISMSAPI *api = m_session.Session().SMSAPI();
    if (!api) return false;
    int res = kDMResultFailed;
    api->SelectStorage(StorageCode(m_storage), &res);
    // The card index of the message selected, wherever it is in the box now.
    const int index = m_box.IndexOfKey(key);
    if (index < 0) return true;
    const int32_t id = m_box.CopyAt(index).id;
    for (int attempt = 1;; ++attempt) {
        res = kDMResultFailed;
        api->DeleteSMS(id, &res);
        if (res != kCardBusy || attempt >= kBusyAttempts) break;
        platform::Sleep(kBusyRetryMs);
    }
    if (res != kDMResultOk) return false;
    TSMSRecord deleted;
    {
        platform::CSLock boxGuard(m_box.Lock());
        const int now = m_box.IndexOfKey(key);
        if (now < 0) return true;
        deleted = m_box.CopyAt(now);
        m_box.RemoveAt(now);
    }
    m_session.Store().ForgetUnread(m_storage, deleted);
    return true;
}

} // namespace carddash
