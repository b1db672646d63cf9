// What the message workflows need of the device session and of the main
// window: the service's message commands, the online lock, the firmware
// version that picks the loader, posting to the main window, the status
// polling that sending pauses, one option, and the name of a number.
// The device session (CMobileManager) and the main window provide it.
#pragma once

#include <cstdint>
#include <string>

class ISMSAPI;

namespace carddash {

class ISMSSession {
public:
    // The message command interface of the current service; null while
    // there is none (not yet opened, or released for a dial-up connection).
    virtual ISMSAPI *SMSAPI() = 0;
    // Connected to the internet through the modem port without Relayer: no
    // card message may be read or changed then.
    virtual bool IsOnlineLocked() = 0;
    // The card's firmware version (lower-cased or not), read once per session.
    virtual std::string FirmwareVersion() = 0;
    // Posts a numbered message to the main window; any thread.
    virtual void PostToMainWindow(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    // Stops (false) and restarts (true) the main window's status polling.
    virtual void SetStatusPolling(bool on) = 0;
    // The option "confirm sent messages" (text 451).
    virtual bool ConfirmSentMessages() = 0;
    // The display name of a number (text 119 when no contact matches).
    virtual std::string GetNameByNumber(const std::string &number) = 0;

protected:
    ~ISMSSession() = default;
};

} // namespace carddash
