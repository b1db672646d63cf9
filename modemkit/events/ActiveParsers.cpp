/*
 * Turns each unsolicited line into fields, lets the parser fill its prototype, then posts a copy.
 */
#include "ActiveParsers.h"

#include <cstring>

namespace modemkit {

bool CSimpleActiveParser::PutChar(char c)
{
    // CR or LF ends the line.
    if (c != '\r' && c != '\n') {
        m_buffer.Append(c);
        return false;
    }
    EndLine();
    CATTokenizer fields;
    fields.Split(m_buffer.Text(), std::strlen(m_buffer.Text()));
    Parse(fields);
    Notify();
    return true;
}

void CActiveATParser::Notify()
{
    if (INotifySink *sink = m_sink.load(std::memory_order_acquire)) sink->Post(Prototype());
}

} // namespace modemkit
