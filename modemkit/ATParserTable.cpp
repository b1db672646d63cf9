#include "ATParserTable.h"

#include "ParserRegistry.h"

namespace modemkit {

CATParserTable::CATParserTable()
{
    m_default = std::make_unique<CNormalParser>(m_buffer);
    m_current = m_default.get();
    RegisterParsers(*this);
}

CATParserTable::~CATParserTable() = default;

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
        if (CATParser *parser = Lookup(key)) m_current = parser;
    } else {
        m_current = m_default.get();
    }
    if (m_current == m_default.get()) m_buffer.Clear();
}

} // namespace modemkit
