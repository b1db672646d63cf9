// CATCmdBase: one request to the card. It carries the exact bytes to write,
// is completed by the response parsers on the receive thread, and is waited
// for by the caller with the operation's own time-out.
#pragma once

#include "ModemKit.h"
#include "RefCount.h"
#include "platform/Sync.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace modemkit {

class CATParserTable;

// Result codes shared by every command and the module interface (named for
// callers in ModemKit.h); 0 while a command is not finished.
enum ResultCode : int32_t {
    kResultNone = 0,
    kResultOk = MODULE_OK,
    kResultNoAnswer = MODULE_NO_ANSWER,
    kResultError = MODULE_CARD_ERROR,
    kResultBadHandle = MODULE_BAD_HANDLE,
    kResultStartFailed = MODULE_START_FAILED,
    kResultBaudFailed = MODULE_BAUD_FAILED,
    kResultNullArgument = MODULE_NULL_ARGUMENT,
    kResultExtendedError = MODULE_EXTENDED_ERROR_BASE,
};

constexpr size_t kMaxCommandBytes = 256;

class CATCmdBase : public CRefCountObj {
public:
    CATCmdBase() = default;
    ~CATCmdBase() override = default;

    // Copies the text as the command bytes; over 256 bytes leaves none.
    void SetCommand(const std::string &text);
    void Complete(int32_t result);
    // The stored result, or 2 after the time-out (then the command counts as
    // finished: its event is signalled so that the send thread moves on).
    int32_t WaitResult(uint32_t milliseconds);
    bool IsComplete(uint32_t milliseconds);
    int32_t Result() const { return m_result.load(std::memory_order_acquire); }

    const char *Bytes() const { return m_byteCount ? m_bytes : nullptr; }
    uint32_t ByteCount() const { return m_byteCount; }
    std::string Text() const { return std::string(m_bytes, m_byteCount); }

    // Attaches the command to the parsers whose answers it expects: "OK",
    // "ERROR" and "+CME ERROR" here; concrete commands add their own keys.
    virtual void AttachParsers(CATParserTable &table);

    // Periodic signal polls are dropped while other commands wait.
    bool IsSignalPoll() const { return m_signalPoll; }

    // Guards the result fields of concrete commands: parsers fill them on the
    // receive thread while a late answer may still arrive as the caller reads.
    std::mutex &FieldLock() { return m_fieldLock; }

protected:
    void AttachKey(CATParserTable &table, const char *key);
    bool m_signalPoll = false;

private:
    platform::Event m_completed{true, false};
    std::atomic<int32_t> m_result{kResultNone};
    char m_bytes[kMaxCommandBytes + 1] = {};
    uint32_t m_byteCount = 0;
    std::mutex m_fieldLock;
};

// Runs one command synchronously: submit, wait, and hand the command back for
// the caller to copy its fields when the result is 1.
class CCOMChannel;
int32_t RunCommand(CCOMChannel &channel, CATCmdBase &command, uint32_t timeoutMs);

} // namespace modemkit
