// Parsing and running control lines on top of SimCard's typed calls, so that
// the socket, standard input and the library's Control() share one path.
#include "ControlProtocol.h"

#include "cardsim/SimCard.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace cardsim {
namespace {

struct Args {
    std::vector<std::string> words; // words[0] is the command
    std::string rest;               // the line after the command word, leading spaces removed
};

Args Split(const std::string &line)
{
    Args args;
    std::istringstream in(line);
    std::string word;
    while (in >> word) args.words.push_back(word);
    size_t start = line.find_first_not_of(' ');
    size_t afterCommand = start == std::string::npos ? std::string::npos : line.find(' ', start);
    if (afterCommand != std::string::npos) {
        size_t restStart = line.find_first_not_of(' ', afterCommand);
        if (restStart != std::string::npos) args.rest = line.substr(restStart);
    }
    return args;
}

bool ParseInt(const std::string &text, int &value)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    value = std::atoi(text.c_str());
    return true;
}

const std::string kOk = "OK";
std::string Fail(const std::string &reason)
{
    return "ERROR " + reason;
}

using Handler = std::function<std::string(SimCard &, const Args &)>;

std::string Signal(SimCard &card, const Args &a)
{
    int signal = 0, ber = 99;
    if (a.words.size() < 2 || a.words.size() > 3) return Fail("usage: signal <0-31|99> [ber]");
    if (!ParseInt(a.words[1], signal) || (a.words.size() == 3 && !ParseInt(a.words[2], ber)))
        return Fail("not a number");
    return card.SetSignal(signal, ber) ? kOk : Fail("out of range");
}

std::string Time(SimCard &card, const Args &a)
{
    if (a.words.size() != 2) return Fail("usage: time <yy/MM/dd,hh:mm:ss>|now");
    return card.SetNetworkTime(a.words[1]) ? kOk : Fail("bad time text");
}

std::string Version(SimCard &card, const Args &a)
{
    if (a.rest.empty()) return Fail("usage: version <text>");
    return card.SetFirmwareVersion(a.rest) ? kOk : Fail("bad version text");
}

std::string Model(SimCard &card, const Args &a)
{
    if (a.words.size() != 2) return Fail("usage: model <PID>");
    return card.SetModelPid(a.words[1]) ? kOk : Fail("PID must be four hex digits");
}

std::string Ruim(SimCard &card, const Args &a)
{
    if (a.words.size() != 2) return Fail("usage: ruim supported|unsupported|absent|ready|locked|blocked");
    if (a.words[1] == "supported") {
        if (card.State().ruim == RuimState::Unsupported) card.SetRuim(RuimState::Absent);
        return kOk;
    }
    RuimState state;
    if (!ParseRuimState(a.words[1], state)) return Fail("unknown R-UIM state");
    card.SetRuim(state);
    return kOk;
}

std::string FaultCommand(SimCard &card, const Args &a)
{
    static const std::map<std::string, Fault> kFaults = {
        {"none", Fault::None},       {"silent", Fault::Silent}, {"slow", Fault::Slow},
        {"garbage", Fault::Garbage}, {"noise", Fault::Noise},   {"remove", Fault::RemoveOnCommand},
    };
    if (a.words.size() < 2) return Fail("usage: fault silent|slow <ms>|garbage|noise|remove|none");
    auto it = kFaults.find(a.words[1]);
    if (it == kFaults.end()) return Fail("unknown fault");
    int ms = 0;
    if (it->second == Fault::Slow) {
        if (a.words.size() != 3 || !ParseInt(a.words[2], ms)) return Fail("usage: fault slow <ms>");
    } else if (a.words.size() != 2) {
        return Fail("unexpected argument");
    }
    card.SetFault(it->second, ms);
    return kOk;
}

std::string Power(SimCard &card, const Args &a)
{
    if (a.words.size() != 2 || (a.words[1] != "on" && a.words[1] != "off"))
        return Fail("usage: power on|off");
    card.SetPower(a.words[1] == "on");
    return kOk;
}

std::string Baud(SimCard &card, const Args &a)
{
    int baud = 0;
    if (a.words.size() != 2 || !ParseInt(a.words[1], baud)) return Fail("usage: baud <rate>");
    return card.SetBaud(baud) ? kOk : Fail("unsupported rate");
}

std::string Remove(SimCard &card, const Args &a)
{
    if (a.words.size() != 1) return Fail("unexpected argument");
    card.Remove();
    return kOk;
}

std::string Insert(SimCard &card, const Args &a)
{
    if (a.words.size() != 1) return Fail("unexpected argument");
    return card.Insert() ? kOk : Fail("insert failed: " + card.LastError());
}

std::string Send(SimCard &card, const Args &a)
{
    Port port;
    if (a.words.size() < 3) return Fail("usage: send <modem|if1|if2> <text>");
    if (!ParsePortName(a.words[1], port)) return Fail("unknown port");
    std::string text = a.rest.substr(a.rest.find(' ') + 1);
    text.erase(0, text.find_first_not_of(' '));
    std::string bytes;
    if (!DecodeEscapes(text, bytes)) return Fail("bad escape");
    return card.SendRaw(port, bytes) ? kOk : Fail("card removed");
}

std::string Received(SimCard &card, const Args &a)
{
    Port port;
    if (a.words.size() != 2 || !ParsePortName(a.words[1], port))
        return Fail("usage: received <modem|if1|if2>");
    return "OK " + std::to_string(card.ReceivedCount(port));
}

std::string Last(SimCard &card, const Args &a)
{
    Port port;
    if (a.words.size() != 2 || !ParsePortName(a.words[1], port)) return Fail("usage: last <modem|if1|if2>");
    auto lines = card.Received(port);
    if (lines.empty()) return Fail("nothing received");
    return "OK " + lines.back();
}

std::string Ports(SimCard &card, const Args &a)
{
    if (a.words.size() != 1) return Fail("unexpected argument");
    return "OK " + card.PortPath(Port::Modem) + " " + card.PortPath(Port::Interface1) + " " +
           card.PortPath(Port::Interface2);
}

std::string Status(SimCard &card, const Args &a)
{
    if (a.words.size() != 1) return Fail("unexpected argument");
    CardState s = card.State();
    int ms = 0;
    Fault fault = card.CurrentFault(&ms);
    std::string out = "OK signal=" + std::to_string(s.signal) + " ber=" + std::to_string(s.ber) +
                      " time=" + (s.networkTime.empty() ? std::string("now") : s.networkTime) +
                      " model=" + s.modelPid + " ruim=" + RuimStateName(s.ruim) +
                      " baud=" + std::to_string(s.baud) + " power=" + (s.poweredOn ? "on" : "off") +
                      " fault=" + FaultName(fault);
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

bool DecodeEscapes(const std::string &text, std::string &bytes)
{
    static const std::map<char, char> kSimple = {{'r', '\r'}, {'n', '\n'},  {'t', '\t'},
                                                 {'a', '\a'}, {'b', '\b'},  {'e', '\x1B'},
                                                 {'0', '\0'}, {'\\', '\\'}, {'"', '"'}};
    bytes.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            bytes += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        if (text[i] == 'x') {
            int value = -1;
            int digits = 0;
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
    static const std::map<std::string, Handler> kCommands = {
        {"signal", Signal}, {"time", Time},          {"version", Version}, {"model", Model},
        {"ruim", Ruim},     {"fault", FaultCommand}, {"power", Power},     {"baud", Baud},
        {"remove", Remove}, {"insert", Insert},      {"send", Send},       {"received", Received},
        {"last", Last},     {"ports", Ports},        {"status", Status},
    };
    std::string trimmed = line;
    while (!trimmed.empty() && (trimmed.back() == '\r' || trimmed.back() == '\n')) trimmed.pop_back();
    Args args = Split(trimmed);
    if (args.words.empty()) return Fail("empty command");
    auto it = kCommands.find(args.words[0]);
    if (it == kCommands.end()) return Fail("unknown command " + args.words[0]);
    return it->second(card, args);
}

} // namespace cardsim
