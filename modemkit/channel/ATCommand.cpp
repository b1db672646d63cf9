#include "ATCommand.h"

#include "ATParserTable.h"
#include "COMChannel.h"
#include "platform/Clock.h"

#include <cstring>

namespace modemkit {

void CATCmdBase::SetCommand(const std::string &text)
{
    if (text.size() > kMaxCommandBytes) {
        m_byteCount = 0;
        return;
    }
    std::memcpy(m_bytes, text.data(), text.size());
    m_bytes[text.size()] = '\0';
    m_byteCount = static_cast<uint32_t>(text.size());
}

void CATCmdBase::Complete(int32_t result)
{
    m_result.store(result, std::memory_order_release);
    m_completed.Set();
}

// The caller's wait: the operations' time-outs (1 s to 60 s) run on the
// process's clock.
int32_t CATCmdBase::WaitResult(uint32_t milliseconds)
{
    if (platform::WaitLong(m_completed, milliseconds) == platform::kWaitObject0) return Result();
    m_completed.Set();
    return kResultNoAnswer;
}

// The send thread's short look at the command on the wire: real time.
bool CATCmdBase::IsComplete(uint32_t milliseconds)
{
    return platform::WaitForObject(m_completed, milliseconds) == platform::kWaitObject0;
}

void CATCmdBase::AttachKey(CATParserTable &table, const char *key)
{
    if (CATParser *parser = table.Lookup(key)) parser->Attach(this);
}

void CATCmdBase::AttachParsers(CATParserTable &table)
{
    AttachKey(table, "OK");
    AttachKey(table, "ERROR");
    AttachKey(table, "+CME ERROR");
}

int32_t RunCommand(CCOMChannel &channel, CATCmdBase &command, uint32_t timeoutMs)
{
    channel.Submit(&command);
    return command.WaitResult(timeoutMs);
}

} // namespace modemkit
