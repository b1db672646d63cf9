// What the message workflows need of the device session and of the main
// window: the service's message commands, the online lock, the firmware
// version that picks the loader, the card lock and the thread for card
// work, posting to the main window, the status
// polling that sending pauses, one option, the name of a number, and
// whether the card is still there.
// The device session (CMobileManager) and the main window provide it.
#pragma once

#include "card/DashEvents.h"

#include <cstdint>
#include <functional>
#include <mutex>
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
    // Posts an event to the main window; any thread.
    virtual void Post(DashEvent event) = 0;
    // Held around every storage selection and the card command that depends
    // on it, by every thread that reads or changes the card's messages.
    virtual std::recursive_mutex &CardLock() = 0;
    // Runs card work off the caller's thread, after the card work queued
    // before it (a message that arrived is read there).
    virtual void RunCardWork(std::function<void()> job) = 0;
    // A pause of card work (the loaders' waits); false when the session is
    // ending and the work should stop.
    virtual bool PauseCardWork(uint32_t milliseconds) = 0;
    // Stops (false) and restarts (true) the main window's status polling.
    virtual void SetStatusPolling(bool on) = 0;
    // The option "confirm sent messages" (text 451).
    virtual bool ConfirmSentMessages() = 0;
    // The display name of a number (text 119 when no contact matches).
    virtual std::string GetNameByNumber(const std::string &number) = 0;
    // Whether the card is still plugged in (its devices are detected).
    virtual bool CardPresent() = 0;

protected:
    ~ISMSSession() = default;
};

} // namespace carddash
