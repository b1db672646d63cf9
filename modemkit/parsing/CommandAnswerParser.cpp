#include "CommandAnswerParser.h"

#include <mutex>

namespace modemkit {

bool CParserCommandAnswer::Accepts(const std::string &key) const
{
    platform::CSLock guard(m_lock);
    CATCmdAnswerLine *command = AttachedAs<CATCmdAnswerLine>();
    // A command whose caller stopped waiting counts as complete too.
    return command && !command->Prefix().empty() && command->Prefix() == key && !command->IsComplete(0);
}

void CParserCommandAnswer::OnLine()
{
    platform::CSLock guard(m_lock);
    CATCmdAnswerLine *command = AttachedAs<CATCmdAnswerLine>();
    if (!command) return;
    // The line may carry bytes before its key (a key starts at the first
    // '+'); the answer starts at the prefix.
    std::string line(m_buffer.Text());
    size_t start = line.find(command->Prefix());
    std::lock_guard<std::mutex> fieldGuard(command->FieldLock());
    if (command->answered) return; // the first line with the prefix is kept
    command->answer = start == std::string::npos ? line : line.substr(start);
    command->answered = true;
}

} // namespace modemkit
