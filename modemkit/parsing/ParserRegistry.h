// The keyed parsers of a module instance, created and registered in one
// fixed order.
#pragma once

namespace modemkit {
class CATParserTable;
void RegisterParsers(CATParserTable &table);
} // namespace modemkit
