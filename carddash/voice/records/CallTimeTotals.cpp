// "totalcalltime.txt": "allintime:<seconds>" and "allouttime:<seconds>",
// each ended by CR CR LF; kept by the call-record panel.
#include "carddash/voice/CallRecordList.h"

#include "carddash/SettingsPaths.h"
#include "carddash/contacts/TextLines.h"
#include "platform/FileUtil.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace carddash::voice {
namespace {

// Reads the number after the first ':', or the whole line when there is none. strtol stops at the
// first non-digit and gives 0 when no digit leads, so "allouttime:125\r\r" yields 125 and
// "allintime:" yields 0. The key before the colon is never checked.
int32_t TotalOf(const std::string &line)
{
    const size_t colon = line.find(':');
    const std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
    return static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
}

} // namespace

// An empty path selects kCallTimeFileName in the user data folder. The changed callback may be
// empty; both places that call it test it first.
CCallTimeTotals::CCallTimeTotals(std::string path, std::function<void()> changed)
    : m_path(path.empty() ? UserDataFolder() + kCallTimeFileName : std::move(path)), m_changed(std::move(changed))
{
}

void CCallTimeTotals::Load()
{
    std::error_code error;
    // A missing file is first written from the in-memory totals and then read back. A failed
    // existence check also counts as missing.
    if (!std::filesystem::exists(m_path, error)) Save();
    std::string content;
    int32_t incoming = 0, outgoing = 0;
    // The first line is taken as incoming and the second as outgoing, whatever their keys. An
    // unreadable file or a missing line leaves that total 0. Parsing happens outside the lock, and
    // both totals are replaced together under it.
    if (platform::ReadWholeFile(m_path, content)) {
        carddash::contacts::CTextLineReader reader(content);
        std::string line;
        if (reader.ReadLine(line, kMaxRecordLine)) incoming = TotalOf(line);
        if (reader.ReadLine(line, kMaxRecordLine)) outgoing = TotalOf(line);
    }
    platform::CSLock lock(m_lock);
    m_incoming = incoming;
    m_outgoing = outgoing;
}

bool CCallTimeTotals::Save()
{
    std::string content;
    {
        platform::CSLock lock(m_lock);
        content =
            "allintime:" + std::to_string(m_incoming) + "\r\r\nallouttime:" + std::to_string(m_outgoing) + "\r\r\n";
    }
    return platform::WriteFileAtomically(m_path, content);
}

// Subscribes to all three lists. OnRecordInserted adds only incoming and outgoing records, but
// records of any other type still fire the changed callback.
void CCallTimeTotals::Observe(CCallRecordBook &book)
{
    book.Dialled().AddObserver(this);
    book.Received().AddObserver(this);
    book.Missed().AddObserver(this);
}

// Zeroes the totals in memory only; the file keeps its old values until Save runs.
void CCallTimeTotals::Clear()
{
    {
        platform::CSLock lock(m_lock);
        m_incoming = m_outgoing = 0;
    }
    if (m_changed) m_changed();
}

int32_t CCallTimeTotals::Incoming() const
{
    platform::CSLock lock(m_lock);
    return m_incoming;
}

int32_t CCallTimeTotals::Outgoing() const
{
    platform::CSLock lock(m_lock);
    return m_outgoing;
}

void CCallTimeTotals::OnRecordInserted(int, const TCallRecord &record)
{
    {
        platform::CSLock lock(m_lock);
        // 32-bit totals as the file keeps them; they wrap like the original counters.
        if (record.type == kCallIncoming)
            m_incoming = static_cast<int32_t>(static_cast<uint32_t>(m_incoming) + record.duration);
        else if (record.type == kCallOutgoing)
            m_outgoing = static_cast<int32_t>(static_cast<uint32_t>(m_outgoing) + record.duration);
    }
    if (m_changed) m_changed();
}

// Negative input becomes 0, and hours run past 24: 3725 gives "01:02:05", 90000 gives "25:00:00".
std::string FormatCallTime(int64_t seconds)
{
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

} // namespace carddash::voice
