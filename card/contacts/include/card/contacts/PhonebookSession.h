// The device session as the contacts subsystem sees it: the card's
// phonebook commands, the online lock, the R-UIM, and the main window's
// message queue. The dashboard's device session implements it (see
// MobileManagerSession.h); tests give their own.
#pragma once

#include "card/DashEvents.h"

#include <cstdint>
#include <mutex>
#include <string>

class IPhonebookAPI;

namespace carddash::contacts {

class IPhonebookSession {
public:
    virtual ~IPhonebookSession() = default;
    // The phonebook commands of the open service; null when there is none
    // (no card, or the dial-up connection holds the port).
    virtual IPhonebookAPI *PhonebookAPI() = 0;
    // Online through the card's modem port without Relayer: no card store
    // may be read or changed.
    virtual bool IsOnlineLocked() = 0;
    // Whether the card has an R-UIM (its phonebook is offered).
    virtual bool HasRuim() = 0;
    // Posts an event to the main window (any thread).
    virtual void Post(DashEvent event) = 0;
    // Held around every phonebook selection and the card command that
    // depends on it, by every thread that reads or changes the card.
    virtual std::recursive_mutex &CardLock() = 0;
    // A card store was loaded (loaded) or its load failed.
    virtual void OnCardPhonebookLoaded(const std::string &storage, bool loaded) = 0;
};

} // namespace carddash::contacts
