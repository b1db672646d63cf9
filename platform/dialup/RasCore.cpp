// The phone book and handle table shared by the dial-up back ends.
#include "RasCore.h"

#include "platform/AsciiCase.h"
#include "platform/DeviceEnumerator.h"
#include "platform/SerialDevice.h"

#include <vector>

namespace platform::ras {

// Only bytes below 0x20 and 0x7F count as control characters, so spaces and bytes of 0x80 and
// above pass. For example, "Home ISP" is accepted while ".ppp" and "a/b" are rejected.
bool IsValidEntryName(const std::string &entryName)
{
    if (entryName.empty() || entryName.size() > 256 || entryName[0] == '.') return false;
    for (char c : entryName)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// An exact friendly-name match is searched first and a case-insensitive one second, so an exact
// match wins when two modems differ only in case. Modems without a port name are skipped, and a
// missing enumerator gives an empty result.
std::string ResolveModemPort(const std::string &deviceName)
{
    if (deviceName.empty()) return std::string();
    if (deviceName[0] == '/') return deviceName;
    auto devices = CreateDeviceEnumerator();
    if (!devices) return std::string();
    std::vector<DeviceNode> modems = devices->EnumerateDevices(DeviceClass::Modem);
    for (const DeviceNode &modem : modems)
        if (modem.friendlyName == deviceName && !modem.portName.empty()) return SerialPathFor(modem.portName);
    for (const DeviceNode &modem : modems)
        if (EqualsNoCase(modem.friendlyName, deviceName) && !modem.portName.empty())
            return SerialPathFor(modem.portName);
    return std::string();
}

RasBackendBase::~RasBackendBase()
{
    CloseAllLinks();
}

// The table is swapped out under the lock, and the hang-ups and waits run without it. Every link
// is told to hang up before any is waited for, so the links stop side by side. Once swapped, their
// handles are unknown to every other method.
void RasBackendBase::CloseAllLinks()
{
    std::map<RasHandle, std::unique_ptr<RasLink>> links;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        links.swap(m_links);
    }
    for (auto &[handle, link] : links)
        link->RequestHangUp();
    for (auto &[handle, link] : links)
        link->Wait(kInfinite);
}

uint32_t RasBackendBase::ValidateEntryName(const std::string &entryName)
{
    if (!IsValidEntryName(entryName)) return kRasErrorInvalidName;
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.count(entryName) ? kRasErrorAlreadyExists : kRasOk;
}

// The hook runs after the lock is released and only once the entry has actually been removed.
uint32_t RasBackendBase::DeleteEntry(const std::string &entryName)
{
    if (!IsValidEntryName(entryName)) return kRasErrorInvalidName;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_entries.erase(entryName) == 0) return kRasErrorCannotFindEntry;
    }
    EntryDeleted(entryName);
    return kRasOk;
}

// The hook runs before the memory copy changes, so a failing hook leaves the stored entry as it
// was. Only the entry part is replaced, so dial parameters stay, and an unknown name creates a new
// entry.
uint32_t RasBackendBase::SetEntryProperties(const std::string &entryName, const RasEntry &entry)
{
    if (!IsValidEntryName(entryName)) return kRasErrorInvalidName;
    uint32_t error = EntryWritten(entryName, entry);
    if (error != kRasOk) return error;
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries[entryName].entry = entry;
    return kRasOk;
}

// The entry is copied under the lock, and the hook runs without it. The entry is then looked up
// again, because it may have been deleted in the meantime. With removePassword, the hook and the
// stored copy both get an empty password.
uint32_t RasBackendBase::SetEntryDialParams(const RasDialParams &params, bool removePassword)
{
    RasEntry entry;
    RasDialParams stored = params;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_entries.find(params.entryName);
        if (it == m_entries.end()) return kRasErrorCannotFindEntry;
        entry = it->second.entry;
    }
    if (removePassword) stored.password.clear();
    uint32_t error = DialParamsWritten(params.entryName, entry, stored);
    if (error != kRasOk) return error;
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_entries.find(params.entryName);
    if (it == m_entries.end()) return kRasErrorCannotFindEntry;
    it->second.params = std::move(stored);
    it->second.hasParams = true;
    return kRasOk;
}

// Stored parameters are the base, and each non-empty caller field overrides it. For example, a
// stored user "a" with a caller user "" dials as "a". The callback number always comes from the
// caller, even when it is empty.
uint32_t RasBackendBase::Dial(const RasDialParams &params, RasDialCallback callback, RasHandle &handle)
{
    handle = 0;
    RasEntry entry;
    RasDialParams merged;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_entries.find(params.entryName);
        if (it == m_entries.end()) return kRasErrorCannotFindEntry;
        entry = it->second.entry;
        if (it->second.hasParams) merged = it->second.params;
    }
    merged.entryName = params.entryName;
    if (!params.phoneNumber.empty()) merged.phoneNumber = params.phoneNumber;
    if (merged.phoneNumber.empty()) merged.phoneNumber = entry.localPhoneNumber;
    if (!params.userName.empty()) merged.userName = params.userName;
    if (!params.password.empty()) merged.password = params.password;
    if (!params.domain.empty()) merged.domain = params.domain;
    merged.callbackNumber = params.callbackNumber;

    // A back end that dials through files brings them up to this dial.
    uint32_t prepared = DialParamsWritten(params.entryName, entry, merged);
    if (prepared != kRasOk) return prepared;

    std::lock_guard<std::mutex> guard(m_lock);
    RasHandle newHandle = m_nextHandle++;
    // Handle 0 is skipped on wrap, because 0 is the "no handle" value set at the start of Dial.
    if (m_nextHandle == 0) m_nextHandle = 1;
    uint32_t error = kRasOk;
    // The link is created and started under the lock, and a link whose Start fails is dropped
    // without entering the table.
    std::unique_ptr<RasLink> link = CreateLink(newHandle, entry, merged, std::move(callback), error);
    if (!link) return error != kRasOk ? error : kRasErrorUnknown;
    if (!link->Start()) return kRasErrorUnknown;
    m_links.emplace(newHandle, std::move(link));
    handle = newHandle;
    return kRasOk;
}

uint32_t RasBackendBase::HangUp(RasHandle handle)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_links.find(handle);
    if (it == m_links.end()) return kRasErrorInvalidHandle;
    it->second->RequestHangUp();
    return kRasOk;
}

// A link that dropped without a hang-up request keeps its handle and its last status. Only after
// HangUp, once the thread has stopped, does this call remove it and report an invalid handle. The
// wait happens outside the lock.
uint32_t RasBackendBase::GetConnectStatus(RasHandle handle, RasConnStatus &status)
{
    std::unique_ptr<RasLink> ended;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_links.find(handle);
        if (it == m_links.end()) return kRasErrorInvalidHandle;
        if (!it->second->HangUpRequested() || it->second->IsRunning()) {
            status = it->second->Status();
            return kRasOk;
        }
        // Hung up and the port is released: the handle is gone.
        ended = std::move(it->second);
        m_links.erase(it);
    }
    ended->Wait(kInfinite);
    return kRasErrorInvalidHandle;
}

uint32_t RasBackendBase::GetConnectionStatistics(RasHandle handle, RasStatistics &statistics)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_links.find(handle);
    if (it == m_links.end()) return kRasErrorInvalidHandle;
    // Statistics runs with the table lock held, so the link cannot be removed meanwhile.
    return it->second->Statistics(statistics) ? kRasOk : kRasErrorInvalidHandle;
}

} // namespace platform::ras
