// Phonebook commands: storage selection, index range, reading one entry
// (names in 8-bit or marked UCS-2 form), writing one entry and switching
// the card's phonebook access.
#pragma once

#include "ATParser.h"
#include "DeviceCommands.h"
#include "InfoParser.h"

#include <string>

namespace modemkit {

constexpr uint32_t kPhonebookTimeoutMs = 10000;
constexpr uint32_t kEnablePhonebookTimeoutMs = 5000;
constexpr size_t kPBNameBytes = 17;   // name field of an entry record
constexpr size_t kPBNumberBytes = 33; // number field of an entry record
// First byte of a name held as big-endian UCS-2.
constexpr unsigned char kUcs2NameMarker = 0x80;
// The most entries a phonebook range may span (cards have hundreds): a
// larger range from the card is cut to its first this many indexes.
constexpr int64_t kMaxPhonebookEntries = 10000;

inline constexpr char kKeyCPBU[] = "+CPBU";
inline constexpr char kKeyCPBR[] = "+CPBR";

class CATCmdSelectPB : public CATCmdBase {
public:
    explicit CATCmdSelectPB(const std::string &storage) { SetCommand("AT+CPBS=\"" + storage + "\"\r"); }
};

class CATCmdQueryPBParam : public CATCmdWithKey<kKeyCPBU> {
public:
    CATCmdQueryPBParam() { SetCommand("AT+CPBU?\r"); }
    // A range with a negative index is reported as 0 to 0, one of more
    // than kMaxPhonebookEntries indexes is cut to that many: last - first
    // + 1 then never overflows.
    void TakeAnswer(const CATTokenizer &fields);
    int32_t first = 0, last = 0, field3 = 0, field2 = 0;
};

class CATCmdReadPB : public CATCmdWithKey<kKeyCPBR> {
public:
    explicit CATCmdReadPB(int index) { SetCommand("AT+CPBR=" + std::to_string(index) + "\r"); }
    std::string number, name;
    int32_t index = 0;
};

class CATCmdWritePB : public CATCmdBase {
public:
    // name and number are the texts of an entry record (17 and 33 bytes).
    CATCmdWritePB(int index, std::string_view name, std::string_view number);
};

class CATCmdEnablePhonebook : public CATCmdBase {
public:
    explicit CATCmdEnablePhonebook(bool enable) { SetCommand(enable ? "AT+ZAIP=0\r" : "AT+ZAIP=1\r"); }
};

class CParserQueryPBParam : public CInfoParser<CATCmdQueryPBParam> {
public:
    explicit CParserQueryPBParam(CATLineBuffer &b) : CInfoParser(kKeyCPBU, b) {}
};

// The entry line ends only at a carriage return followed by a line feed, so
// name bytes may take any other value.
class CParserReadPB : public CATParser {
public:
    explicit CParserReadPB(CATLineBuffer &b) : CATParser(kKeyCPBR, b) {}
    bool PutChar(char c) override;
};

struct TPBLine {
    int32_t index = 0;
    std::string number;
    std::string name; // as ANSI text
};
// Parses a complete "+CPBR" line (without its line end).
TPBLine ParsePBLine(std::string_view line);

} // namespace modemkit
