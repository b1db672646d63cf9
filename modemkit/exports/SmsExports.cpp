// The exported message functions and the callback-record configuration.
#include "ArgumentCheck.h"
#include "ExportHelpers.h"
#include "SmsCommands.h"
#include "TextCodec.h"
#include "platform/Clock.h"

#include <cstring>

using namespace modemkit;

extern "C" {

// A null record is passed on, not refused, and nothing is sent to the card.
int Module_ConfigSMSListener(MODULE_HANDLE h, TModuleSMSListener *listener)
{
    return WithModule(h, [&](CModuleInstance &m) {
        m.listener.SetSMSRecord(listener);
        return static_cast<int>(kResultOk);
    });
}

int Module_ConfigSMSStorageListener(MODULE_HANDLE h, TModuleSMSStorageListener *listener)
{
    return WithModule(h, [&](CModuleInstance &m) {
        m.listener.SetSMSStorageRecord(listener);
        return static_cast<int>(kResultOk);
    });
}

// Unlike the SMS records, a null call record is refused with kResultNullArgument.
int Module_ConfigCallListener(MODULE_HANDLE h, TModuleCallListener *listener)
{
    return WithModule(h, [&](CModuleInstance &m) {
        if (!listener) return static_cast<int>(kResultNullArgument);
        m.listener.SetCallRecord(listener);
        return static_cast<int>(kResultOk);
    });
}

int Module_ReadSMS(MODULE_HANDLE h, const char *storage, int index, TModuleSMSItem *item)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!item || !storage) return static_cast<int>(kResultNullArgument);
        if (!IsSafeArgument(ArgumentKind::StorageName, storage)) return MODULE_BAD_ARGUMENT;
        // The storage lock is held across the select and the read, so no other storage call can
        // switch storage between them.
        auto storageLock = core.LockSMSStorage();
        // Only family-2 cards get the storage selected; the others read the index from whatever
        // storage is current.
        if (core.ModelFamily() == 2) {
            int used = 0, total = 0;
            int selected = core.SelectSMSStorage(storage, used, total);
            if (selected != kResultOk) return selected;
        }
        // The fields land in a local item, so *item is untouched unless the read succeeds.
        TModuleSMSItem read{};
        bool empty = false;
        int result = core.Execute(new CATCmdReadSMS(index), kReadSMSTimeoutMs, [&](CATCmdReadSMS &c) {
            CopyAnsiText(read.text, sizeof read.text, c.text);
            CopyAnsiText(read.number, sizeof read.number, c.number);
            read.priority = c.priority;
            read.state = SMSStateOf(c.status);
            read.year = c.year;
            read.month = c.month;
            read.day = c.day;
            read.hour = c.hour;
            read.minute = c.minute;
            read.second = c.second;
            empty = c.text.empty() && c.number.empty();
        });
        if (result != kResultOk) return result;
        *item = read;
        // A record whose text and number are both empty is still copied out, but the call reports
        // kResultError.
        return empty ? static_cast<int>(kResultError) : result;
    });
}

int Module_SendSMS(MODULE_HANDLE h, const char *text, const char *number, int priority, int validity)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!text || !number) return static_cast<int>(kResultNullArgument);
        if (!IsSafeArgument(ArgumentKind::Number, number)) return MODULE_BAD_ARGUMENT;
        const int textClass = TextClass(text);
        // Only a text that holds a terminator needs the card's family (and
        // then before anything is sent): other texts are safe on every card.
        if (!IsSafeMessagePayload(CATCmdSendSMS::Payload(text, textClass), textClass == 0, false) &&
            !SendsTextLength(core.ModelFamily()))
            return MODULE_BAD_ARGUMENT;
        // The text form is set before the send, and a failure here stops the call before the
        // message command goes out.
        int result = core.Execute(new CATCmdSMSEncode(textClass), kEncodeTimeoutMs);
        if (result != kResultOk) return result;

        // The command is kept by reference because its report event and status are read after it
        // completes.
        auto send = CRef<CATCmdSendSMS>::Adopt(
            new CATCmdSendSMS(text, number, priority, validity, textClass, core.ModelFamily()));
        result = RunCommand(core.Channel(), *send, kSendSMSTimeoutMs);
        if (result != kResultOk) return result;

        // The status report may take a while; the queue stays free meanwhile.
        // A destroy of the module ends the wait at once.
        CModuleCore::ShutdownWake wake(core, send->ReportEvent());
        // A time-out with no status report still counts as sent.
        if (platform::WaitLong(send->ReportEvent(), kStatusReportWaitMs) != platform::kWaitObject0)
            return static_cast<int>(kResultOk);
        // A wake caused by destroying the module returns kResultNoAnswer, not the report status.
        if (core.IsShutDown()) return static_cast<int>(kResultNoAnswer);
        int32_t status;
        {
            // reportStatus is read under the command's field lock.
            std::lock_guard<std::mutex> guard(send->FieldLock());
            status = send->reportStatus;
        }
        if (status == kReportDelivered) return static_cast<int>(kResultOk);
        // Any status other than delivered pauses before returning kResultError.
        platform::Sleep(kFailedReportPauseMs);
        return static_cast<int>(kResultError);
    });
}

int Module_DeleteSMS(MODULE_HANDLE h, const char *storage, int index)
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!storage) return static_cast<int>(kResultNullArgument);
        if (!IsSafeArgument(ArgumentKind::StorageName, storage)) return MODULE_BAD_ARGUMENT;
        // Same lock-and-select order as Module_ReadSMS: only family 2 selects the storage before
        // the delete.
        auto storageLock = core.LockSMSStorage();
        if (core.ModelFamily() == 2) {
            int used = 0, total = 0;
            int selected = core.SelectSMSStorage(storage, used, total);
            if (selected != kResultOk) return selected;
        }
        return core.Execute(new CATCmdDeleteSMS(index), kDeleteSMSTimeoutMs);
    });
}

int Module_GetSMSStorageInfo(MODULE_HANDLE h, const char *storage, int info[2])
{
    return WithInstance(h, [&](CModuleCore &core) {
        if (!info || !storage) return static_cast<int>(kResultNullArgument);
        if (!IsSafeArgument(ArgumentKind::StorageName, storage)) return MODULE_BAD_ARGUMENT;
        auto storageLock = core.LockSMSStorage();
        core.Execute(new CATCmdSMSSetIndicator, kIndicatorTimeoutMs); // its result does not matter
        int used = 0, total = 0;
        // Every family selects here, since the counts come from the select answer. On success
        // info[0] is the total and info[1] the used count; on failure info is untouched.
        int result = core.SelectSMSStorage(storage, used, total);
        if (result == kResultOk) {
            info[0] = total;
            info[1] = used;
        }
        return result;
    });
}

} // extern "C"
