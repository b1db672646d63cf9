// CATParserTable: routes every received character to the parser of the line
// it belongs to. The default parser collects a line until its key shows; the
// keyed parser registered for that key then takes the rest of the line.
// A plain table: it runs no thread. The notifications of the card's
// unsolicited lines go to the sink its user attaches (the channel's
// notification thread).
#pragma once

#include "ATParser.h"
#include "Notify.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace modemkit {

class CParserCommandAnswer;

class CATParserTable {
public:
    CATParserTable();
    ~CATParserTable();
    CATParserTable(const CATParserTable &) = delete;
    CATParserTable &operator=(const CATParserTable &) = delete;

    CATParser *Lookup(const std::string &key) const;
    // Character input, called on the receive thread only.
    void PutChar(char c);

    // Registers a keyed parser under each of its keys; the table owns it.
    void Add(std::unique_ptr<CATParser> parser);
    // Hands the module listener to every active parser.
    void SetListener(IModuleListener *listener);
    // Where every active parser posts its notifications (null: dropped).
    void SetNotifySink(INotifySink *sink);
    // The parser of the answer line of a caller's own command line
    // (CATCmdGeneric): it takes a line before the keyed parsers when the
    // command attached to it waits for a line with that key.
    CATParser &CommandAnswerParser();
    CATLineBuffer &LineBuffer() { return m_buffer; }
    const std::vector<std::unique_ptr<CATParser>> &Parsers() const { return m_parsers; }

private:
    std::unordered_map<std::string, CATParser *> m_keys;
    std::vector<std::unique_ptr<CATParser>> m_parsers; // creation order
    CATParser *m_current;                              // receive thread only
    CATLineBuffer m_buffer;                            // receive thread only
    std::unique_ptr<CNormalParser> m_default;
    std::unique_ptr<CParserCommandAnswer> m_commandAnswer;
};

} // namespace modemkit
