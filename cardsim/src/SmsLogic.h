// The bookkeeping of the message storages shared by the SMS commands and the
// card's control side: which storage holds a message, the index ranges and
// the used counts, including the family-1 cards that keep stored and sent
// messages in the index space of "MT".
#pragma once

#include "cardsim/SmsStore.h"

#include <string>

namespace cardsim {

bool IsSmsStorageName(const std::string &name);

// The storage whose index space holds the messages filed under name:
// "MO" lives in "MT" on family-1 cards.
SmsStorage &HoldingStorage(SmsState &sms, const std::string &name, bool family1);
const SmsStorage &HoldingStorage(const SmsState &sms, const std::string &name, bool family1);

// The indexes "AT+CMGR" and "AT+CMGD" accept on a storage: 0 .. limit-1. On
// family-1 cards "MT" spans the capacities of "MT" and "MO" together.
int IndexLimit(const SmsState &sms, const std::string &name, bool family1);

struct StorageUse {
    int used = 0;
    int total = 0;
};
// The counts "AT+CPMS" reports for a storage. On family-1 cards "MT" counts
// the received messages and "MO" the stored and sent ones of the shared space.
StorageUse Use(const SmsState &sms, const std::string &name, bool family1);

// Files the message at the first free index; false when the storage is full.
bool StoreSms(SmsState &sms, const std::string &name, bool family1, SmsMessage message, int &index);

// The number type of a number: 145 (international) when it starts with '+', else 129.
int NumberType(const std::string &number);

} // namespace cardsim
