/*
 * Names card storages, where Inbox and any unlisted value give "MT", and reads the kNumber of
 * whichever event type a DashEvent holds.
 */
#include "card/DashEvents.h"

namespace carddash {

const char *CardStorageName(CardStorage storage)
{
    switch (storage) {
    case CardStorage::VoiceMail:
        return "VM";
    case CardStorage::Outbox:
        return "MO";
    case CardStorage::Inbox:
        break;
    }
    return "MT";
}

uint32_t EventNumber(const DashEvent &event)
{
    return std::visit([](const auto &e) { return std::decay_t<decltype(e)>::kNumber; }, event);
}

} // namespace carddash
