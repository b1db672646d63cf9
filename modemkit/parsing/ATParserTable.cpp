#include "ATParserTable.h"

#include "ActiveParsers.h"
#include "CommandAnswerParser.h"
#include "ParserRegistry.h"

namespace modemkit {

CATParserTable::CATParserTable()
{
    m_default = std::make_unique<CNormalParser>(m_buffer);
    m_commandAnswer = std::make_unique<CParserCommandAnswer>(m_buffer);
    m_current = m_default.get();
    RegisterParsers(*this);
}

// Whoever delivers the notifications (the channel) has ended its delivery
// by now: a notification being delivered reads the listener through its
// parser.
CATParserTable::~CATParserTable() = default;

void CATParserTable::SetListener(IModuleListener *listener)
{
    for (auto &parser : m_parsers)
        if (auto *active = dynamic_cast<CActiveATParser *>(parser.get())) active->SetListener(listener);
}

void CATParserTable::SetNotifySink(INotifySink *sink)
{
    for (auto &parser : m_parsers)
        if (auto *active = dynamic_cast<CActiveATParser *>(parser.get())) active->SetSink(sink);
}

CATParser &CATParserTable::CommandAnswerParser() { return *m_commandAnswer; }

CATParser *CATParserTable::Lookup(const std::string &key) const
{
    auto it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : it->second;
}

void CATParserTable::Add(std::unique_ptr<CATParser> parser)
{
    std::vector<std::string> keys;
    parser->GetKeys(keys);
    for (const auto &key : keys) m_keys[key] = parser.get();
    m_parsers.push_back(std::move(parser));
}

void CATParserTable::PutChar(char c)
{
    if (!m_current->PutChar(c)) return;
    if (m_current == m_default.get()) {
        std::string key = ExtractKey(m_buffer.Text(), m_buffer.Length());
        if (key.empty()) {
            // A line whose key is empty (it starts with a colon) cannot be
            // routed. Keep collecting until its end, then drop it, so that one
            // stray line does not swallow the answers behind it.
            if (c == '\r' || c == '\n') m_buffer.Clear();
            return;
        }
        if (m_commandAnswer->Accepts(key))
            m_current = m_commandAnswer.get();
        else if (CATParser *parser = Lookup(key))
            m_current = parser;
    } else {
        CATParser *finished = m_current;
        m_current = m_default.get();
        m_buffer.Clear();
        // A parser that read past its own lines (a message text ended by the
        // final result) hands those bytes back to be routed as usual.
        for (char r : finished->TakeReplay()) PutChar(r);
        return;
    }
    if (m_current == m_default.get()) m_buffer.Clear();
}

} // namespace modemkit
