// Fuzzes message texts inside whole answers: the input is a stranger's text,
// wrapped in a "+CMGR" read answer (or a "+CMT" delivery) as the card sends
// it, 8-bit or UCS-2, with or without the length in its header, and fed to
// the parser table as the receive thread would. Whatever the text holds, no
// unsolicited event may come out of it, the read must hand back exactly the
// text, and the next answer must still be routed.
//
// The first input byte chooses the form: bit 0 UCS-2, bit 1 no length in
// the header, bit 2 a "+CMT" delivery instead of a read. A text without a
// length cannot be told from the answer's end where it holds a line of its
// own that is a final result ("OK", "ERROR", ...; for a delivery, any line
// break): such inputs are fed but not judged.
#include "ATParserTable.h"
#include "DeviceCommands.h"
#include "SmsCommands.h"
#include "TextCodec.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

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

// Whether a line of the text (split at line feeds, one carriage return
// before each dropped) is a final result.
bool HoldsFinalResultLine(std::string_view text)
{
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (IsFinalResultLine(line)) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

// What a read hands on for the text's bytes.
std::string ReadText(const std::string &bytes, bool ucs2)
{
    std::string text = ucs2 ? Ucs2BEToAnsi(bytes) : bytes.substr(0, bytes.find('\0'));
    return std::string(platform::AnsiPrefix(text, 511));
}

// Counts what the table posts instead of delivering it.
class CountingSink : public INotifySink {
public:
    void Post(const CNotifyCmdBase &) override { ++posted; }
    size_t posted = 0;
};

void Feed(CATParserTable &table, const std::string &bytes)
{
    for (char c : bytes) table.PutChar(c);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) return 0;
    const bool ucs2 = data[0] & 1;
    const bool counted = !(data[0] & 2);
    const bool delivery = data[0] & 4;
    const std::string text(reinterpret_cast<const char *>(data) + 1, std::min<size_t>(size - 1, 1000));

    static NullListener listener;
    CATParserTable table;
    table.SetListener(&listener);
    CountingSink posted;
    table.SetNotifySink(&posted);

    const std::string fields = std::string(ucs2 ? "4" : "0") + ",1" + (counted ? "," + std::to_string(text.size()) : "");
    auto read = CRef<CATCmdReadSMS>::Adopt(new CATCmdReadSMS(1));
    read->AttachParsers(table);
    if (delivery)
        Feed(table, "\r\n+CMT: \"900777\",,\"07/05/14,10:20:30\",129," + fields + "\r\n" + text + "\r\n");
    else
        Feed(table, "\r\n+CMGR: \"REC READ\",\"900777\",,\"07/05/14,10:20:30\",129," + fields + "\r\n" + text +
                        "\r\n\r\nOK\r\n");

    const bool judged = counted || (delivery ? text.find("\r\n") == std::string::npos : !HoldsFinalResultLine(text));
    if (!judged) return 0;
    if (posted.posted != 0) std::abort();
    if (!read->IsComplete(0)) std::abort();
    if (delivery) {
        if (read->Result() != MODULE_CARD_ERROR) std::abort();
    } else if (read->Result() != MODULE_OK || read->text != ReadText(text, ucs2) || read->number != "900777") {
        std::abort();
    }

    // The answers after it are routed as usual.
    auto probe = CRef<CATCmdQuerySignal>::Adopt(new CATCmdQuerySignal);
    probe->AttachParsers(table);
    Feed(table, "\r\n+CSQ: 17,99\r\n\r\nOK\r\n");
    if (!probe->IsComplete(0) || probe->Result() != MODULE_OK || probe->signal != 17) std::abort();
    return 0;
}
