// The SMS command interface over the engine's message exports.
#include "SMSAPI.h"

#include "ServiceResult.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace devservice {
namespace {

std::string TextOf(const char *field, size_t size)
{
    // Reads a fixed-size engine field as text, ending at the first zero or at size bytes,
    // whichever comes first.
    return std::string(field, strnlen(field, size));
}

} // namespace

const char *SMSStorageName(int boxType)
{
    // The outgoing and voice-mail boxes have their own names, and every other type, the incoming
    // box included, uses "MT".
    switch (boxType) {
    case kSMSBoxOutgoing:
        return "MO";
    case kSMSBoxVoiceMail:
        return "VM";
    default:
        return "MT";
    }
}

int SMSValidityDays(int validityIndex)
{
    // Index 2 gives 7 days and index 3 gives 30. Index 4 or any other out-of-range index gives -1.
    static const int kDays[] = {1, 2, 7, 30};
    if (validityIndex < 0 || validityIndex >= static_cast<int>(std::size(kDays))) return -1;
    return kDays[validityIndex];
}

int CATSMSAPI::SelectStorage(int type, int *res)
{
    // Only the type is stored and nothing reaches the card, so selecting always reports success.
    // The calls without "In" use this type.
    m_boxType = type;
    return Report(res, kDMResultOk);
}

int CATSMSAPI::GetStorageInfo(int *total, int *used, int *res)
{
    // The selection is loaded once, so a concurrent SelectStorage cannot switch the storage
    // partway through the call.
    return GetStorageInfoIn(m_boxType.load(), total, used, res);
}

int CATSMSAPI::GetStorageInfoIn(int type, int *total, int *used, int *res)
{
    if (!total || !used) return Report(res, kDMResultFailed);
    // The engine fills two values, the total first and then the used count, and they are copied
    // out only on kModuleOk.
    int info[2] = {0, 0};
    int result = Gated(m_gate, [&] { return Module_GetSMSStorageInfo(m_module, SMSStorageName(type), info); });
    if (result == kModuleOk) {
        *total = info[0];
        *used = info[1];
    }
    return ReportModule(res, result);
}

int CATSMSAPI::ReadSMS(int index, TSMSItem *item, int, int *res)
{
    // The third argument is ignored.
    return ReadSMSIn(m_boxType.load(), index, item, res);
}

int CATSMSAPI::ReadSMSIn(int type, int index, TSMSItem *item, int *res)
{
    if (!item) return Report(res, kDMResultFailed);
    TModuleSMSItem read{};
    int result = Gated(m_gate, [&] { return Module_ReadSMS(m_module, SMSStorageName(type), index, &read); });
    if (result != kModuleOk) return ReportModule(res, result);
    // Both strings are built before either swap, so a failed copy leaves the item's texts
    // unchanged.
    bool copied = Shielded(false, [&] {
        std::string number = TextOf(read.number, sizeof read.number);
        std::string text = TextOf(read.text, sizeof read.text);
        item->number.swap(number);
        item->text.swap(text);
        return true;
    });
    // On a failed copy the time stamp, priority and state are also left as they were. Only a
    // complete read updates them.
    if (!copied) return Report(res, kDMResultFailed);
    item->priority = read.priority;
    item->state = read.state;
    item->year = read.year;
    item->month = read.month;
    item->day = read.day;
    item->hour = read.hour;
    item->minute = read.minute;
    item->second = read.second;
    return Report(res, kDMResultOk);
}

int CATSMSAPI::DeleteSMS(int index, int *res)
{
    return DeleteSMSIn(m_boxType.load(), index, res);
}

int CATSMSAPI::DeleteSMSIn(int type, int index, int *res)
{
    return ReportModule(res,
                        Gated(m_gate, [&] { return Module_DeleteSMS(m_module, SMSStorageName(type), index); }));
}

int CATSMSAPI::WriteSMS(TSMSItem *, int *res)
{
    // Writing is not supported, and only res carries kDMResultNotSupported.
    Report(res, kDMResultNotSupported);
    return 0;
}

int CATSMSAPI::SendSMS(TSMSItem *item, int validity, int *res)
{
    if (!item) return Report(res, kDMResultFailed);
    return ReportModule(res, Gated(m_gate, [&] {
                            // The validity index is turned into days here, so index 3 sends 30 and
                            // index 4 sends -1.
                            return Module_SendSMS(m_module, item->text.c_str(), item->number.c_str(), item->priority,
                                                  SMSValidityDays(validity));
                        }));
}

void CATSMSAPI::AddEventHandler(ISMSEventHandler *handler)
{
    // Null and an already registered handler are ignored, so each handler is registered once and
    // is called once per event.
    if (!handler) return;
    platform::CSLock guard(m_handlersLock);
    if (std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end()) return;
    Shielded(false, [&] {
        m_handlers.push_back(handler);
        return true;
    });
}

void CATSMSAPI::RemoveEventHandler(ISMSEventHandler *handler)
{
    platform::CSLock guard(m_handlersLock);
    // Only the first match is erased, and since AddEventHandler keeps no duplicates that is the
    // only one. An unknown handler is ignored.
    auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
    if (it != m_handlers.end()) m_handlers.erase(it);
}

TSMSItem *CATSMSAPI::NewSMSItem()
{
    TSMSItem *item = new (std::nothrow) TSMSItem;
    // The kNewSMSItemIndex mark is what lets FreeSMSItem tell this record from a box's records.
    if (item) item->cardIndex = kNewSMSItemIndex;
    return item;
}

void CATSMSAPI::FreeSMSItem(TSMSItem *item)
{
    // Records of the boxes carry their card index and stay with the box.
    if (item && item->cardIndex == kNewSMSItemIndex) delete item;
}

std::vector<ISMSEventHandler *> CATSMSAPI::EventHandlers() const
{
    platform::CSLock guard(m_handlersLock);
    // The copy is taken under the lock, so callers walk it without holding the lock. If Shielded
    // yields its empty fallback, no handler is called for that event.
    return Shielded(std::vector<ISMSEventHandler *>(), [&] { return m_handlers; });
}

} // namespace devservice
