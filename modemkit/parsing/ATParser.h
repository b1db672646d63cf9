// The response parsers: the shared line buffer, the parser base with its
// attached command, the default (routing) parser, the one-line parser and
// the four completion parsers for OK, ERROR, +CME ERROR and +CMS ERROR.
#pragma once

#include "ATCommand.h"
#include "platform/Sync.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modemkit {

// 512 bytes of line text, always followed by zero bytes. Reaching position
// 512 clears the buffer: the start of an over-long line is lost.
class CATLineBuffer {
public:
    static constexpr uint32_t kSize = 512;
    CATLineBuffer() { Clear(); }
    void Append(char c);
    void Clear();
    const char *Text() const { return m_text; }
    uint32_t Length() const { return m_position; }
    bool Empty() const { return m_position == 0; }

private:
    char m_text[kSize + 1];
    uint32_t m_position;
};

class CATParser {
public:
    CATParser(std::string key, CATLineBuffer &buffer) : m_key(std::move(key)), m_buffer(buffer) {}
    virtual ~CATParser();
    CATParser(const CATParser &) = delete;
    CATParser &operator=(const CATParser &) = delete;

    virtual void GetKeys(std::vector<std::string> &keys) const;
    // Takes one character; true when the parser has finished its line.
    virtual bool PutChar(char c) = 0;

    void Attach(CATCmdBase *command);
    const std::string &Key() const { return m_key; }
    // Bytes the parser took in but that belong to the lines after its own
    // (the final result that ended a message text): the table routes them
    // again once the parser has finished. Receive thread.
    std::string TakeReplay() { return std::exchange(m_replay, std::string()); }

protected:
    // The attached command as the class the parser serves, or null. Call
    // with m_lock held.
    template <class T> T *AttachedAs() const { return dynamic_cast<T *>(m_command.Get()); }
    // Writes the buffer's line to the log when logging is on.
    void LogLine() const;
    // Finishes a collected line: terminates and logs it.
    void EndLine();

    std::string m_key;
    CRef<CATCmdBase> m_command; // guarded by m_lock
    mutable platform::CriticalSection m_lock;
    CATLineBuffer &m_buffer;
    std::string m_replay; // receive thread only
};

// Collects one line and hands it to OnLine() at its end (carriage return or
// line feed). The line starts with the key, e.g. "+CSQ: 20,99".
class CSimpleParser : public CATParser {
public:
    using CATParser::CATParser;
    bool PutChar(char c) override;

protected:
    virtual void OnLine() = 0;
};

// The table's default parser: collects characters until a colon or a line
// end reveals the key of the line.
class CNormalParser : public CATParser {
public:
    explicit CNormalParser(CATLineBuffer &buffer) : CATParser(std::string(), buffer) {}
    bool PutChar(char c) override;
};

class CParserOK : public CSimpleParser {
public:
    explicit CParserOK(CATLineBuffer &buffer) : CSimpleParser("OK", buffer) {}

protected:
    void OnLine() override;
};

class CResponseError : public CSimpleParser {
public:
    explicit CResponseError(CATLineBuffer &buffer) : CSimpleParser("ERROR", buffer) {}

protected:
    void OnLine() override;
};

// "+CME ERROR: n" and "+CMS ERROR: n" complete with 500 + n.
class CParserExtendedError : public CSimpleParser {
public:
    using CSimpleParser::CSimpleParser;

protected:
    void OnLine() override;
};

class CParserCMEError : public CParserExtendedError {
public:
    explicit CParserCMEError(CATLineBuffer &buffer) : CParserExtendedError("+CME ERROR", buffer) {}
};

class CParserCMSError : public CParserExtendedError {
public:
    explicit CParserCMSError(CATLineBuffer &buffer) : CParserExtendedError("+CMS ERROR", buffer) {}
};

// The key of a line: from the first '+' (or the first non-space) up to the
// colon, trailing spaces removed; the whole rest when there is no colon.
std::string ExtractKey(const char *text, size_t length);

// Decimal value of a field as the card sends it; a non-numeric text is 0.
int32_t DecimalValue(const std::string &field);

// Whether a key is that of a final result ("OK", "ERROR", "+CME ERROR",
// "+CMS ERROR"), which completes a command and is never its answer line.
bool IsFinalResultKey(const std::string &key);
// Whether a whole line (without its line end) is a final result as the card
// frames one: "OK", "ERROR", or "+CME ERROR" / "+CMS ERROR" alone or
// followed by a colon. Nothing may stand before it.
bool IsFinalResultLine(std::string_view line);

} // namespace modemkit
