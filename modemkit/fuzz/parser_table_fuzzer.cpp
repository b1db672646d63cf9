// Fuzzes the character input of the parser table: every parser registered,
// a command of each kind attached, every byte fed as the receive thread
// would. Afterwards, once any line and message text in progress has ended,
// a clean answer must still be routed.
#include "ATParserTable.h"
#include "PhonebookCommands.h"
#include "PinCommands.h"
#include "SmsCommands.h"
#include "VoiceCommands.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace modemkit;

namespace {

class NullListener : public IModuleListener {
public:
    void OnSMSNew(int, const char *) override {}
    void OnSMSFull() override {}
    void OnCallOriginating(const char *) override {}
    void OnCallConnect(int) override {}
    void OnCallComming(const char *) override {}
    void OnCallRing() override {}
    void OnCallEnd(int) override {}
    void OnCallText(const char *) override {}
    void OnFlash() override {}
    void OnCallWaiting(const char *) override {}
};

template <class T> CRef<CATCmdBase> Attach(CATParserTable &table, T *raw)
{
    raw->AttachParsers(table);
    return CRef<CATCmdBase>::Adopt(raw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static NullListener listener;
    CATParserTable table;
    table.SetListener(&listener);
    std::vector<CRef<CATCmdBase>> commands;
    // The first byte chooses which command each keyed parser serves.
    uint8_t pick = size ? data[0] : 0;
    commands.push_back(Attach(table, new CATCmdQuerySignal));
    commands.push_back(Attach(table, new CATCmdQueryBaud));
    commands.push_back(Attach(table, new CATCmdQueryClock));
    commands.push_back(Attach(table, new CATCmdQueryVersion));
    commands.push_back(Attach(table, new CATCmdQueryRUIMSupport));
    commands.push_back(Attach(table, new CATQueryPin));
    commands.push_back(Attach(table, new CATCmdSelectSMSStorage("MT")));
    commands.push_back(Attach(table, new CATCmdQueryPBParam));
    commands.push_back(Attach(table, new CATCmdQueryPinPukCount));
    commands.push_back(Attach(table, new CATQueryLock("AI")));
    commands.push_back(Attach(table, new CATCmdQuerySpeakerVolume));
    commands.push_back(Attach(table, new CATCmdQueryMicVolume));
    if (pick & 1)
        commands.push_back(Attach(table, new CATCmdReadSMS(1)));
    else
        commands.push_back(Attach(table, new CATCmdSendSMS("x", "1", 0, 0, 2, 0)));
    commands.push_back(Attach(table, new CATCmdReadPB(1)));

    for (size_t i = 0; i < size; ++i) {
        table.PutChar(static_cast<char>(data[i]));
        if (table.LineBuffer().Length() >= CATLineBuffer::kSize) std::abort();
    }

    // Enough line ends to finish any line in progress, and a message text
    // (its count of at most 1024 bytes, or its lines up to a final result),
    // then a clean answer.
    for (char c : std::string(1030, '\n')) table.PutChar(c);
    for (char c : std::string("\r\nOK\r\n")) table.PutChar(c);
    auto probe = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    probe->AttachParsers(table);
    for (char c : std::string("\r\n\r\n+CSQ: 17,99\r\n\r\nOK\r\n")) table.PutChar(c);
    if (!probe->IsComplete(0) || probe->signal != 17) std::abort();
    return 0;
}
