// Parsing and running control lines on top of SimCard's typed calls, so that
// the socket, standard input and the library's Control() share one path.
#include "ControlProtocol.h"

#include "ControlArgs.h"
#include "cardsim/SimCard.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

namespace cardsim {
namespace {

std::string Signal(SimCard &card, const ControlArgs &a)
{
    // ber stays 99 when the third word is missing, so "signal 20" calls SetSignal(20, 99); ranges
    // are checked only by SetSignal.
    int signal = 0, ber = 99;
    if (a.words.size() < 2 || a.words.size() > 3) return ControlFail("usage: signal <0-31|99> [ber]");
    if (!ParseControlInt(a.words[1], signal) || (a.words.size() == 3 && !ParseControlInt(a.words[2], ber)))
        return ControlFail("not a number");
    return card.SetSignal(signal, ber) ? kControlOk : ControlFail("out of range");
}

std::string Time(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 2) return ControlFail("usage: time <yy/MM/dd,hh:mm:ss>|now");
    return card.SetNetworkTime(a.words[1]) ? kControlOk : ControlFail("bad time text");
}

std::string Version(SimCard &card, const ControlArgs &a)
{
    // Uses rest rather than words[1], so a version text may contain spaces.
    if (a.rest.empty()) return ControlFail("usage: version <text>");
    return card.SetFirmwareVersion(a.rest) ? kControlOk : ControlFail("bad version text");
}

std::string Model(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 2) return ControlFail("usage: model <PID>");
    return card.SetModelPid(a.words[1]) ? kControlOk : ControlFail("PID must be four hex digits");
}

std::string FaultCommand(SimCard &card, const ControlArgs &a)
{
    static const std::map<std::string, Fault> kFaults = {
        {"none", Fault::None},   {"silent", Fault::Silent},          {"slow", Fault::Slow}, {"garbage", Fault::Garbage},
        {"noise", Fault::Noise}, {"remove", Fault::RemoveOnCommand}, {"busy", Fault::Busy},
    };
    if (a.words.size() < 2) return ControlFail("usage: fault silent|slow <ms>|busy|garbage|noise|remove|none");
    auto it = kFaults.find(a.words[1]);
    if (it == kFaults.end()) return ControlFail("unknown fault");
    int ms = 0;
    // Only "slow" takes a millisecond count. Every other fault must come alone and is passed to
    // SetFault with ms 0.
    if (it->second == Fault::Slow) {
        if (a.words.size() != 3 || !ParseControlInt(a.words[2], ms)) return ControlFail("usage: fault slow <ms>");
    } else if (a.words.size() != 2) {
        return ControlFail("unexpected argument");
    }
    card.SetFault(it->second, ms);
    return kControlOk;
}

std::string Power(SimCard &card, const ControlArgs &a)
{
    // Only the exact lowercase words "on" and "off" are accepted.
    if (a.words.size() != 2 || (a.words[1] != "on" && a.words[1] != "off")) return ControlFail("usage: power on|off");
    card.SetPower(a.words[1] == "on");
    return kControlOk;
}

std::string Baud(SimCard &card, const ControlArgs &a)
{
    int baud = 0;
    if (a.words.size() != 2 || !ParseControlInt(a.words[1], baud)) return ControlFail("usage: baud <rate>");
    return card.SetBaud(baud) ? kControlOk : ControlFail("unsupported rate");
}

std::string NetworkMode(SimCard &card, const ControlArgs &a)
{
    int mode = 0;
    if (a.words.size() != 2 || !ParseControlInt(a.words[1], mode)) return ControlFail("usage: netmode <0|1|2>");
    return card.SetNetworkMode(mode) ? kControlOk : ControlFail("out of range");
}

std::string AudioPath(SimCard &card, const ControlArgs &a)
{
    int path = 0;
    if (a.words.size() != 2 || !ParseControlInt(a.words[1], path)) return ControlFail("usage: audio <1|2>");
    return card.SetAudioPath(path) ? kControlOk : ControlFail("out of range");
}

std::string Remove(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 1) return ControlFail("unexpected argument");
    card.Remove();
    return kControlOk;
}

std::string Insert(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 1) return ControlFail("unexpected argument");
    return card.Insert() ? kControlOk : ControlFail("insert failed: " + card.LastError());
}

std::string Send(SimCard &card, const ControlArgs &a)
{
    Port port;
    if (a.words.size() < 3) return ControlFail("usage: send <modem|if1|if2> <text>");
    if (!ParsePortName(a.words[1], port)) return ControlFail("unknown port");
    // rest begins with the port word. Everything after its first space is the text, and spaces
    // inside the text are kept, which splitting into words would lose. For "send if1  AT\r", rest
    // is "if1  AT\r", the erase step leaves "AT\r", and decoding gives the bytes 'A', 'T', CR.
    // Three words guarantee that rest holds a space.
    std::string text = a.rest.substr(a.rest.find(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    std::string bytes;
    if (!DecodeEscapes(text, bytes)) return ControlFail("bad escape");
    return card.SendRaw(port, bytes) ? kControlOk : ControlFail("card removed");
}

std::string Received(SimCard &card, const ControlArgs &a)
{
    Port port;
    if (a.words.size() != 2 || !ParsePortName(a.words[1], port)) return ControlFail("usage: received <modem|if1|if2>");
    return "OK " + std::to_string(card.ReceivedCount(port));
}

std::string Last(SimCard &card, const ControlArgs &a)
{
    Port port;
    if (a.words.size() != 2 || !ParsePortName(a.words[1], port)) return ControlFail("usage: last <modem|if1|if2>");
    auto lines = card.Received(port);
    if (lines.empty()) return ControlFail("nothing received");
    // The most recent line received on the port.
    return "OK " + lines.back();
}

std::string Ports(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 1) return ControlFail("unexpected argument");
    return "OK " + card.PortPath(Port::Modem) + " " + card.PortPath(Port::Interface1) + " " +
           card.PortPath(Port::Interface2);
}

std::string Status(SimCard &card, const ControlArgs &a)
{
    if (a.words.size() != 1) return ControlFail("unexpected argument");
    // Works on a copy of the state taken once, so every field in the reply comes from the same
    // moment.
    CardState s = card.State();
    int ms = 0;
    Fault fault = card.CurrentFault(&ms);
    std::string out = "OK signal=" + std::to_string(s.signal) + " ber=" + std::to_string(s.ber) +
                      " time=" + (s.networkTime.empty() ? std::string("now") : s.networkTime) + " model=" + s.modelPid +
                      " ruim=" + RuimStateName(s.ruim) + " baud=" + std::to_string(s.baud) +
                      " power=" + (s.poweredOn ? "on" : "off") + " fault=" + FaultName(fault);
    // A slow fault shows its delay as a suffix, for example "fault=<name>:200".
    if (fault == Fault::Slow) out += ":" + std::to_string(ms);
    out += std::string(" inserted=") + (card.IsInserted() ? "1" : "0") +
           " answered=" + std::to_string(card.AnsweredCount()) + " version=" + s.firmwareVersion;
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::string ControlArgs::After(size_t count) const
{
    // Skips the leading spaces, then for each word moves to the next space and past the run of
    // spaces after it. For "send  if1 hi", After(1) gives "if1 hi", After(2) gives "hi" and
    // After(3) gives "".
    size_t pos = line.find_first_not_of(' ');
    for (size_t i = 0; i < count && pos != std::string::npos; ++i) {
        pos = line.find(' ', pos);
        if (pos != std::string::npos) pos = line.find_first_not_of(' ', pos);
    }
    return pos == std::string::npos ? std::string() : line.substr(pos);
}

ControlArgs SplitControlLine(const std::string &line)
{
    ControlArgs args;
    args.line = line;
    std::istringstream in(line);
    std::string word;
    while (in >> word)
        args.words.push_back(word);
    args.rest = args.After(1);
    return args;
}

bool ParseControlInt(const std::string &text, int &value)
{
    // At most nine digits keep the value at or below 999999999, inside int range, so atoi cannot
    // overflow. Signs, spaces and the empty text are rejected.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::atoi(text.c_str());
    return true;
}

bool ParseControlSigned(const std::string &text, int &value)
{
    // The text after '-' must itself be digits, so "-" alone and "--5" fail.
    if (!text.empty() && text[0] == '-') {
        if (!ParseControlInt(text.substr(1), value)) return false;
        value = -value;
        return true;
    }
    return ParseControlInt(text, value);
}

std::string EscapeText(const std::string &bytes)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            text += "\\\\";
        } else if (byte < 0x20 || byte == 0x7F) {
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

bool DecodeEscapes(const std::string &text, std::string &bytes)
{
    static const std::map<char, char> kSimple = {{'r', '\r'},   {'n', '\n'}, {'t', '\t'},  {'a', '\a'}, {'b', '\b'},
                                                 {'e', '\x1B'}, {'0', '\0'}, {'\\', '\\'}, {'"', '"'}};
    // bytes is cleared first; on a false return it holds whatever was decoded before the bad
    // escape.
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        // A backslash at the very end of the text is an error.
        if (++i >= text.size()) return false;
        if (text[i] == 'x') {
            int value = -1;
            int digits = 0;
            // "\x" takes one or two hex digits, so "\x41" gives 'A', while "\x4g" gives byte 0x04
            // followed by 'g'. value starts at -1 only to mark that no digit has been read yet.
            while (digits < 2 && i + 1 < text.size() && HexValue(text[i + 1]) >= 0) {
                value = (value < 0 ? 0 : value * 16) + HexValue(text[++i]);
                ++digits;
            }
            if (digits == 0) return false;
            bytes += static_cast<char>(value);
            continue;
        }
        auto it = kSimple.find(text[i]);
        if (it == kSimple.end()) return false;
        bytes += it->second;
    }
    return true;
}

std::string RunControlCommand(SimCard &card, const std::string &line)
{
    // Built once, on the first call: the general commands above, then each family's words added by
    // its own file.
    static const ControlTable kCommands = [] {
        ControlTable table = {
            {"signal", Signal},     {"time", Time}, {"version", Version}, {"model", Model},   {"fault", FaultCommand},
            {"power", Power},       {"baud", Baud}, {"netmode", NetworkMode}, {"audio", AudioPath}, {"remove", Remove},   {"insert", Insert}, {"send", Send},
            {"received", Received}, {"last", Last}, {"ports", Ports},     {"status", Status},
        };
        AddRuimControl(table);
        AddSmsControl(table);
        AddPhonebookControl(table);
        AddVoiceControl(table);
        AddDialupControl(table);
        AddNetworkControl(table);
        return table;
    }();
    std::string trimmed = line;
    // Trailing CR and LF are removed, so a line read with its terminator still matches a command
    // word.
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n'))
        trimmed.pop_back();
    ControlArgs args = SplitControlLine(trimmed);
    if (args.words.empty()) return ControlFail("empty command");
    auto it = kCommands.find(args.words[0]);
    if (it == kCommands.end()) return ControlFail("unknown command " + args.words[0]);
    return it->second(card, args);
}

} // namespace cardsim
