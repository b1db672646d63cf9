// "totalcalltime.txt": "allintime:<seconds>" and "allouttime:<seconds>",
// each ended by CR CR LF; kept by the call-record panel.
#include "card/voice/CallRecordList.h"

#include "card/SettingsPaths.h"
#include "card/contacts/TextLines.h"
#include "platform/FileUtil.h"
#include "platform/UserFiles.h"

#include <cstdio>
#include <cstdlib>

namespace carddash::voice {
namespace {

// The decimal value after the first ":" of the line (of the whole line
// when there is none); false when there is no number there.
bool TotalOf(const std::string &line, int32_t &total)
{
    const size_t colon = line.find(':');
    const std::string value = colon == std::string::npos ? line : line.substr(colon + 1);
    char *end = nullptr;
    total = static_cast<int32_t>(std::strtol(value.c_str(), &end, 10));
    return end != value.c_str();
}

} // namespace

CCallTimeTotals::CCallTimeTotals(std::string path, std::function<void()> changed)
    : m_path(path.empty() ? UserDataFolder() + kCallTimeFileName : std::move(path)), m_changed(std::move(changed))
{
}

bool ParseCallTimeTotals(std::string_view content, int32_t &incoming, int32_t &outgoing)
{
    incoming = outgoing = 0;
    carddash::contacts::CTextLineReader reader(platform::WithoutByteOrderMark(content));
    std::string line;
    bool complete = reader.ReadLine(line, kMaxRecordLine) && TotalOf(line, incoming);
    complete = reader.ReadLine(line, kMaxRecordLine) && TotalOf(line, outgoing) && complete;
    while (reader.ReadLine(line, kMaxRecordLine))
        complete = complete && carddash::contacts::Trim(line).empty();
    return complete;
}

void CCallTimeTotals::Load()
{
    std::string content;
    const platform::FileRead read = platform::LoadUserFile(m_path, content);
    int32_t incoming = 0, outgoing = 0;
    const bool complete = ParseCallTimeTotals(content, incoming, outgoing);
    {
        platform::CSLock lock(m_lock);
        m_incoming = incoming;
        m_outgoing = outgoing;
    }
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(m_path, content);
    // A missing file (or one moved aside) is written with what is known.
    if (read != platform::FileRead::Read) Save();
}

bool CCallTimeTotals::Save()
{
    std::string content;
    {
        platform::CSLock lock(m_lock);
        content =
            "allintime:" + std::to_string(m_incoming) + "\r\r\nallouttime:" + std::to_string(m_outgoing) + "\r\r\n";
    }
    return platform::SaveUserFile(m_path, content);
}

void CCallTimeTotals::Observe(CCallRecordBook &book)
{
    book.Dialled().AddObserver(this);
    book.Received().AddObserver(this);
    book.Missed().AddObserver(this);
}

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
    // The time on the phone counts once: a second call's time lies within
    // the first call's.
    if (record.duringAnotherCall) return;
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

std::string FormatCallTime(int64_t seconds)
{
    if (seconds < 0) seconds = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

} // namespace carddash::voice
