// The keyed parsers in their fixed creation order. Each command family adds
// its parsers at its place in this list.
#include "ParserRegistry.h"

#include "ATParserTable.h"
#include "DeviceCommands.h"

#include <memory>

namespace modemkit {

void RegisterParsers(CATParserTable &table)
{
    CATLineBuffer &b = table.LineBuffer();
    // Final result codes.
    table.Add(std::make_unique<CParserCMSError>(b));
    table.Add(std::make_unique<CParserCMEError>(b));
    table.Add(std::make_unique<CResponseError>(b));
    table.Add(std::make_unique<CParserOK>(b));
    // Information answers.
    table.Add(std::make_unique<CParserQuerySignal>(b));
    table.Add(std::make_unique<CParserQueryBaud>(b));
    table.Add(std::make_unique<CParserQueryClock>(b));
    table.Add(std::make_unique<CParserQueryVersion>(b));
    table.Add(std::make_unique<CParserRUIMSupport>(b));
    table.Add(std::make_unique<CParserQueryPin>(b));
}

} // namespace modemkit
