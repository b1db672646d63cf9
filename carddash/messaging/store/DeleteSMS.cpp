// Deleting one message from a PC box or from the card.
#include "carddash/DeleteSMS.h"

#include "carddash/CardMessages.h"
#include "carddash/SMSNames.h"
#include "platform/Clock.h"

namespace carddash {

// An index outside the box removes nothing but still reports success.
bool DeleteSMS_PC::Delete(int index)
{
    if (index >= 0 && index < m_box.Count()) m_box.RemoveAt(index);
    return true;
}

bool DeleteSMS_Embed::Delete(int index)
{
    // The lock spans both the storage selection and the deletion, so another thread cannot switch
    // the storage in between.
    std::lock_guard<std::recursive_mutex> guard(m_session.CardLock());
    ISMSAPI *api = m_session.Session().SMSAPI();
    if (!api) return false;
    int res = kDMResultFailed;
    api->SelectStorage(StorageCode(m_storage), &res);
    // The storage is selected even for an out-of-range index, which counts as success.
    if (index < 0 || index >= m_box.Count()) return true;
    const int32_t id = m_box.CopyAt(index).id;
    for (int attempt = 1;; ++attempt) {
        res = kDMResultFailed;
        api->DeleteSMS(id, &res);
        // Only a busy card is retried, up to kBusyAttempts times; any other result ends the loop.
        if (res != kCardBusy || attempt >= kBusyAttempts) break;
        platform::Sleep(kBusyRetryMs);
    }
    // The row stays in the box unless the card confirmed the deletion.
    if (res != kDMResultOk) return false;
    m_box.RemoveAt(index);
    return true;
}

} // namespace carddash
