// SimCard's typed calls for the card's contents and the outside world:
// messages, phonebooks, R-UIM secrets and calls. Each runs under the card's
// lock and writes what it announces on the interface ports at once.
#include "cardsim/SimCard.h"

#include "CardEvents.h"
#include "SimCardImpl.h"
#include "SmsLogic.h"

#include <algorithm>
#include <ctime>

namespace cardsim {
namespace {

// This cap limits both an SMS storage's capacity and a phonebook range's last index.
constexpr int kMaxCapacity = 1000;
// Delays are capped at 600000 ms, which is ten minutes.
constexpr int kMaxDelayMs = 600000;

// Only bytes below 0x20 are refused here; DEL and quotes are checked, or allowed, by the callers.
bool IsTextWithoutControls(const std::string &text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

} // namespace

bool SimCard::InjectSms(const std::string &storage, SmsMessage message, int *index)
{
    // Number and time go into quoted answer fields, so control characters and double quotes are
    // refused before the lock is taken.
    if (!IsTextWithoutControls(message.number) || message.number.find('"') != std::string::npos ||
        !IsTextWithoutControls(message.time) || message.time.find('"') != std::string::npos)
        return false;
    std::lock_guard<std::mutex> guard(m->lock);
    CardOutput output;
    int stored = -1;
    std::string error;
    // Timestamps come from the wall clock. The stored index is written only on success, after the
    // output has been applied to the ports.
    if (!cardsim::InjectSms(m->card, storage, std::move(message), std::time(nullptr), output, stored, error))
        return false;
    m->ApplyOutputLocked(output, CardNowMs());
    if (index) *index = stored;
    return true;
}

bool SimCard::DeliverSms(SmsMessage message)
{
    if (!IsTextWithoutControls(message.number) || message.number.find('"') != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    // Delivery needs an inserted, powered card, while InjectSms stores a message in any state.
    if (!m->inserted || !m->card.poweredOn) return false;
    CardOutput output;
    cardsim::DeliverSms(m->card, std::move(message), std::time(nullptr), output);
    m->ApplyOutputLocked(output, CardNowMs());
    return true;
}

bool SimCard::SetSmsCapacity(const std::string &storage, int capacity)
{
    if (!IsSmsStorageName(storage) || capacity < 1 || capacity > kMaxCapacity) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    // operator[] would create a storage entry, so the name is checked with IsSmsStorageName first.
    SmsStorage &target = m->card.sms.storages[storage];
    // The highest stored index must stay below the new capacity: with a message at index 5,
    // capacity 5 is refused and 6 is accepted.
    if (!target.messages.empty() && target.messages.rbegin()->first >= capacity) return false;
    target.capacity = capacity;
    return true;
}

bool SimCard::ClearSms(const std::string &storage)
{
    // "all" clears every storage; any other name must be a known storage.
    if (storage != "all" && !IsSmsStorageName(storage)) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    for (auto &[name, target] : m->card.sms.storages)
        if (storage == "all" || storage == name) target.messages.clear();
    return true;
}

bool SimCard::SetSmsStatusReport(int status, int delayMs)
{
    // status kNoStatusReport turns reports off but keeps the previous reportStatus, while the
    // delay is stored in either case.
    if (status < kNoStatusReport || status > 65535 || delayMs < 0 || delayMs > kMaxDelayMs) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    SmsState &sms = m->card.sms;
    sms.reportEnabled = status != kNoStatusReport;
    if (sms.reportEnabled) sms.reportStatus = status;
    sms.reportDelayMs = delayMs;
    return true;
}

void SimCard::SetSmsLengthInHeader(bool on)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.sms.lengthInHeader = on;
}

std::vector<SentSms> SimCard::SentMessages() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->card.sms.sent;
}

bool SimCard::SetPhonebookEntry(const std::string &storage, int index, PhonebookEntry entry)
{
    // The number goes into a quoted answer field.
    if (!IsTextWithoutControls(entry.number) || entry.number.find('"') != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    auto &storages = m->card.phonebook.storages;
    auto it = storages.find(storage);
    // An unknown storage or an index outside its range is refused; no storage is ever created
    // here.
    if (it == storages.end() || !it->second.InRange(index)) return false;
    it->second.entries[index] = std::move(entry);
    return true;
}

bool SimCard::RemovePhonebookEntry(const std::string &storage, int index)
{
    std::lock_guard<std::mutex> guard(m->lock);
    auto &storages = m->card.phonebook.storages;
    auto it = storages.find(storage);
    if (it == storages.end() || !it->second.InRange(index)) return false;
    // Erasing an index that holds no entry still returns true.
    it->second.entries.erase(index);
    return true;
}

bool SimCard::ClearPhonebook(const std::string &storage)
{
    std::lock_guard<std::mutex> guard(m->lock);
    auto &storages = m->card.phonebook.storages;
    auto it = storages.find(storage);
    if (it == storages.end()) return false;
    it->second.entries.clear();
    return true;
}

bool SimCard::SetPhonebookRange(const std::string &storage, int first, int last)
{
    // The bounds must satisfy 1 <= first <= last <= kMaxCapacity.
    if (first < 1 || last < first || last > kMaxCapacity) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    auto &storages = m->card.phonebook.storages;
    auto it = storages.find(storage);
    if (it == storages.end()) return false;
    PhonebookStorage &target = it->second;
    target.first = first;
    target.last = last;
    // Entries whose index the new range no longer covers are erased, so lookups never find entries
    // outside the range.
    std::erase_if(target.entries, [&](const auto &entry) { return !target.InRange(entry.first); });
    return true;
}

void SimCard::SetPhonebookAccess(bool enabled)
{
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.phonebook.accessEnabled = enabled;
}

bool SimCard::SetRuimSecurity(const RuimSecurity &security)
{
    // The whole set is checked, and the barring password follows the PIN rule. On refusal nothing
    // changes.
    if (!IsValidPin(security.pin) || !IsValidPuk(security.puk) || !IsValidPin(security.barringPassword) ||
        security.pinAttempts < 0 || security.pinAttempts > kPinAttempts || security.pukAttempts < 0 ||
        security.pukAttempts > kPukAttempts)
        return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.security = security;
    return true;
}

bool SimCard::IncomingCall(const std::string &number)
{
    std::lock_guard<std::mutex> guard(m->lock);
    // A call is offered only to an inserted, powered card. Cancel, answer and hangup leave this to
    // the call logic's own state checks.
    if (!m->inserted || !m->card.poweredOn) return false;
    CardOutput output;
    std::string error;
    if (!cardsim::IncomingCall(m->card, number, output, error)) return false;
    m->ApplyOutputLocked(output, CardNowMs());
    return true;
}

bool SimCard::CancelIncomingCall()
{
    std::lock_guard<std::mutex> guard(m->lock);
    CardOutput output;
    std::string error;
    if (!cardsim::CancelIncomingCall(m->card, output, error)) return false;
    m->ApplyOutputLocked(output, CardNowMs());
    return true;
}

bool SimCard::RemoteAnswer()
{
    std::lock_guard<std::mutex> guard(m->lock);
    CardOutput output;
    std::string error;
    // One timestamp serves both the call logic and the output it schedules.
    uint64_t now = CardNowMs();
    if (!cardsim::RemoteAnswer(m->card, now, output, error)) return false;
    m->ApplyOutputLocked(output, now);
    return true;
}

bool SimCard::RemoteHangup()
{
    std::lock_guard<std::mutex> guard(m->lock);
    CardOutput output;
    std::string error;
    uint64_t now = CardNowMs();
    if (!cardsim::RemoteHangup(m->card, now, output, error)) return false;
    m->ApplyOutputLocked(output, now);
    return true;
}

bool SimCard::NetworkFlash()
{
    std::lock_guard<std::mutex> guard(m->lock);
    if (!m->inserted || !m->card.poweredOn) return false;
    CardOutput output;
    // A network flash cannot fail once the card is up.
    cardsim::NetworkFlash(output);
    m->ApplyOutputLocked(output, CardNowMs());
    return true;
}

bool SimCard::SetCallTiming(int connectDelayMs, int ringIntervalMs)
{
    // connectDelayMs may be -1, and the ring interval must be at least 1 ms.
    if (connectDelayMs < -1 || connectDelayMs > kMaxDelayMs || ringIntervalMs < 1 || ringIntervalMs > kMaxDelayMs)
        return false;
    std::lock_guard<std::mutex> guard(m->lock);
    m->card.voice.connectDelayMs = connectDelayMs;
    m->card.voice.ringIntervalMs = ringIntervalMs;
    return true;
}

bool SimCard::SetBusyNumber(const std::string &number, int reason)
{
    // The number must be non-empty and use only digits, '*', '#' and '+'. A negative reason
    // removes it from the busy list; any other reason adds it or replaces the old one.
    if (number.empty() || number.find_first_not_of("0123456789*#+") != std::string::npos) return false;
    std::lock_guard<std::mutex> guard(m->lock);
    if (reason < 0)
        m->card.voice.busyNumbers.erase(number);
    else
        m->card.voice.busyNumbers[number] = reason;
    return true;
}

} // namespace cardsim
