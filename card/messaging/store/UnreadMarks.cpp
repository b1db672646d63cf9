// The marks of the card messages the user has not opened, and their file.
#include "card/UnreadMarks.h"

#include "platform/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace carddash {

UnreadMark MarkOf(const std::string &storage, const TSMSRecord &record)
{
    return UnreadMark{storage, record.id, record.time, record.number};
}

bool Writable(const UnreadMark &mark)
{
    if (mark.storage.empty() || mark.storage.find_first_of(" \r\n") != std::string::npos) return false;
    return std::none_of(mark.number.begin(), mark.number.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

std::string FormatUnreadMarks(const std::vector<UnreadMark> &marks)
{
    std::string out;
    for (const UnreadMark &mark : marks) {
        if (!Writable(mark)) continue;
        out += mark.storage + " " + std::to_string(mark.index) + " " + std::to_string(mark.time) + " " +
               mark.number + "\n";
    }
    return out;
}

namespace {

// The next space-separated word of a line; false when there is none.
bool NextWord(std::string_view &line, std::string_view &word)
{
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space == 0) return false;
    word = line.substr(0, space);
    line.remove_prefix(space + 1);
    return true;
}

bool ParseInteger(std::string_view text, int64_t &value)
{
    if (text.empty() || text.size() > 20) return false;
    const std::string copy(text);
    char *end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(copy.c_str(), &end, 10);
    if (errno != 0 || end != copy.c_str() + copy.size()) return false;
    value = parsed;
    return true;
}

} // namespace

std::vector<UnreadMark> ParseUnreadMarks(std::string_view content, bool *complete)
{
    std::vector<UnreadMark> marks;
    bool whole = true;
    content = platform::WithoutByteOrderMark(content);
    while (!content.empty()) {
        size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        std::string_view storage, index, time;
        int64_t indexValue = 0, timeValue = 0;
        UnreadMark mark;
        if (NextWord(line, storage) && NextWord(line, index) && NextWord(line, time) &&
            ParseInteger(index, indexValue) && indexValue >= 0 && indexValue <= INT32_MAX &&
            ParseInteger(time, timeValue)) {
            mark = UnreadMark{std::string(storage), static_cast<int32_t>(indexValue), timeValue, std::string(line)};
            if (Writable(mark)) {
                marks.push_back(std::move(mark));
                continue;
            }
        }
        whole = false;
    }
    if (complete) *complete = whole;
    return marks;
}

CUnreadMarks::CUnreadMarks()
    : m_saveAtExit([this] {
          platform::CSLock guard(m_lock);
          if (m_unsaved) SaveLocked();
      })
{
}

void CUnreadMarks::Load(const std::string &path)
{
    std::string content;
    const platform::FileRead read = platform::LoadUserFile(path, content);
    bool complete = true;
    std::vector<UnreadMark> readMarks = ParseUnreadMarks(content, &complete);
    if (read == platform::FileRead::Read && !complete) platform::KeepDamagedFile(path, content);
    platform::CSLock guard(m_lock);
    // Marks made before the file was known (a message that arrived first)
    // stay, after those of the file.
    std::vector<UnreadMark> made = std::move(m_marks);
    m_marks = std::move(readMarks);
    for (UnreadMark &mark : made)
        if (std::find(m_marks.begin(), m_marks.end(), mark) == m_marks.end()) m_marks.push_back(std::move(mark));
    m_path = path;
    if (!made.empty() || (read == platform::FileRead::Read && !complete)) SaveLocked();
}

bool CUnreadMarks::Has(const UnreadMark &mark) const
{
    platform::CSLock guard(m_lock);
    return std::find(m_marks.begin(), m_marks.end(), mark) != m_marks.end();
}

void CUnreadMarks::Add(const UnreadMark &mark)
{
    if (!Writable(mark)) return;
    platform::CSLock guard(m_lock);
    if (std::find(m_marks.begin(), m_marks.end(), mark) != m_marks.end()) return;
    m_marks.push_back(mark);
    SaveLocked();
}

void CUnreadMarks::Remove(const UnreadMark &mark)
{
    platform::CSLock guard(m_lock);
    auto it = std::find(m_marks.begin(), m_marks.end(), mark);
    if (it == m_marks.end()) return;
    m_marks.erase(it);
    SaveLocked();
}

void CUnreadMarks::KeepOnly(const std::string &storage, const std::vector<UnreadMark> &held)
{
    platform::CSLock guard(m_lock);
    const size_t before = m_marks.size();
    std::erase_if(m_marks, [&](const UnreadMark &mark) {
        return mark.storage == storage && std::find(held.begin(), held.end(), mark) == held.end();
    });
    if (m_marks.size() != before) SaveLocked();
}

std::vector<UnreadMark> CUnreadMarks::Marks() const
{
    platform::CSLock guard(m_lock);
    return m_marks;
}

bool CUnreadMarks::Unsaved() const
{
    platform::CSLock guard(m_lock);
    return m_unsaved;
}

void CUnreadMarks::SaveLocked()
{
    // Until the file is known the marks are kept in memory only; a failed
    // save is tried again at the next change and at the end.
    if (m_path.empty()) return;
    m_unsaved = !platform::SaveUserFile(m_path, FormatUnreadMarks(m_marks));
}

} // namespace carddash
