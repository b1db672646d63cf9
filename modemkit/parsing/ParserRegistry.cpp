// The keyed parsers in their fixed creation order: final result codes, the
// information answers of every command family, then the active parsers of
// the card's unsolicited lines.
#include "ParserRegistry.h"

#include "ATParserTable.h"
#include "ActiveParsers.h"
#include "DeviceCommands.h"
#include "PhonebookCommands.h"
#include "PinCommands.h"
#include "SmsCommands.h"
#include "VoiceCommands.h"

#include <memory>

namespace modemkit {

// Each parser is added once, in the order below, and the table keeps that order for SetListener
// and SetNotifySink. Add stores each key with m_keys[key] = parser, so when two parsers report the
// same key, the one added later gets the lines with that key.
void RegisterParsers(CATParserTable &table)
{
    // Every parser shares the table's one line buffer. Only the table's current parser writes to
    // it, and the table clears it after each finished line, so this is correct only while lines
    // are routed one at a time.
    CATLineBuffer &b = table.LineBuffer();
    // The final results come first. The table routes a line here only when ExtractKey of that line
    // equals a key that this parser's GetKeys reports, and only when the command-answer parser has
    // not accepted that key first.
    table.Add(std::make_unique<CParserCMSError>(b));
    table.Add(std::make_unique<CParserCMEError>(b));
    table.Add(std::make_unique<CResponseError>(b));
    table.Add(std::make_unique<CParserOK>(b));

    table.Add(std::make_unique<CParserQuerySignal>(b));
    table.Add(std::make_unique<CParserQueryBaud>(b));
    table.Add(std::make_unique<CParserQueryClock>(b));
    table.Add(std::make_unique<CATParserSelectSMSStorage>(b));
    table.Add(std::make_unique<CParserQueryVersion>(b));
    table.Add(std::make_unique<CParserQuerySpeakerVolume>(b));
    table.Add(std::make_unique<CParserQueryMicVolume>(b));
    table.Add(std::make_unique<CParserReadSMS>(b));
    table.Add(std::make_unique<CParserReadSMS_CMT>(b));
    table.Add(std::make_unique<CParserCDS>(b));
    table.Add(std::make_unique<CParserQueryPBParam>(b));
    table.Add(std::make_unique<CParserReadPB>(b));
    table.Add(std::make_unique<CParserRUIMSupport>(b));
    table.Add(std::make_unique<CParserQueryPin>(b));
    table.Add(std::make_unique<CParserQueryLock>(b));
    table.Add(std::make_unique<CParserQueryPinPukCount>(b));

    // The table's SetListener and SetNotifySink reach those parsers here that are CActiveATParser,
    // through a dynamic_cast over m_parsers. A parser that is not one gets no listener or sink.
    table.Add(std::make_unique<CATParserSMSNew>(b));
    table.Add(std::make_unique<CATParserSMSFull>(b));
    table.Add(std::make_unique<CATParserCallOriginating>(b));
    table.Add(std::make_unique<CATParserCallConnect>(b));
    table.Add(std::make_unique<CATParserCallComming>(b));
    table.Add(std::make_unique<CATParserCallRing>(b));
    table.Add(std::make_unique<CATParserCallEnd>(b));
    table.Add(std::make_unique<CATParserFlash>(b));
    table.Add(std::make_unique<CATParserCallWaiting>(b));
}

} // namespace modemkit
