// Small helpers around the card's state: names for the control channel, the
// values the card accepts, the model family, the card's clock and what
// power-up and R-UIM state changes do to the rest of the card.
#include "cardsim/CardState.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace cardsim {
namespace {

// Pairs each RuimState with its control-channel name; RuimStateName and ParseRuimState both search
// this one table, so a name added here works in both directions.
struct RuimName {
    RuimState state;
    const char *name;
};

constexpr std::array<RuimName, 6> kRuimNames = {{
    {RuimState::Unsupported, "unsupported"},
    {RuimState::Absent, "absent"},
    {RuimState::Ready, "ready"},
    {RuimState::Locked, "locked"},
    {RuimState::Blocked, "blocked"},
    {RuimState::Unusable, "unusable"},
}};

// Pairs each Registration with its control name and its "+CREG" status number; status 4 has no
// entry, so Roaming reports 5.
struct RegistrationInfo {
    Registration registration;
    const char *name;
    int status; // "+CREG" status
};

constexpr std::array<RegistrationInfo, 5> kRegistrations = {{
    {Registration::None, "none", 0},
    {Registration::Home, "home", 1},
    {Registration::Searching, "searching", 2},
    {Registration::Denied, "denied", 3},
    {Registration::Roaming, "roaming", 5},
}};

// The only rates IsSupportedBaud accepts.
constexpr std::array<int, 6> kBauds = {9600, 19200, 38400, 57600, 115200, 230400};

} // namespace

// Returns the text before the first '_'. For "KT640_X" that is "KT640"; with no '_', find returns
// npos and the whole version is kept.
std::string ModelName(const CardState &state)
{
    return state.firmwareVersion.substr(0, state.firmwareVersion.find('_'));
}

// Matches each model as a substring anywhere in the version. The family-1 names are checked first,
// so a version containing names from both lists counts as family 1. Returns 0 when no name
// matches.
int ModelFamily(const CardState &state)
{
    const std::string &version = state.firmwareVersion;
    for (const char *model : {"KV210", "KT601A", "KT650"})
        if (version.find(model) != std::string::npos) return 1;
    for (const char *model : {"KT640", "KT440", "KT140"})
        if (version.find(model) != std::string::npos) return 2;
    return 0;
}

// A network time set over the control channel is returned exactly as stored. Otherwise the host's
// local time is formatted as yy/MM/dd,hh:mm:ss: tm_year counts from 1900, so % 100 gives the
// two-digit year, and tm_mon is 0-based, hence the + 1.
std::string CardTimeText(const CardState &state, std::time_t now)
{
    if (!state.networkTime.empty()) return state.networkTime;
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d,%02d:%02d:%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// Each security counter is refilled only when it is already 0, so a partly used count of attempts
// survives a change of state; for example, Locked with 2 PIN attempts left keeps 2, while Locked
// with 0 gets kPinAttempts. Unusable empties both counters, and Unsupported and Absent leave
// security as it is. The new state is stored last, after its counters are settled.
void ChangeRuimState(CardState &state, RuimState ruim)
{
    RuimSecurity &security = state.security;
    switch (ruim) {
    case RuimState::Locked:
        security.pinRequest = true;
        if (security.pinAttempts == 0) security.pinAttempts = kPinAttempts;
        break;
    case RuimState::Blocked:
        security.pinRequest = true;
        security.pinAttempts = 0;
        if (security.pukAttempts == 0) security.pukAttempts = kPukAttempts;
        break;
    case RuimState::Unusable:
        security.pinAttempts = 0;
        security.pukAttempts = 0;
        break;
    case RuimState::Ready:
        if (security.pinAttempts == 0) security.pinAttempts = kPinAttempts;
        if (security.pukAttempts == 0) security.pukAttempts = kPukAttempts;
        break;
    case RuimState::Unsupported:
    case RuimState::Absent:
        break;
    }
    state.ruim = ruim;
}

// Clears every field of the call and the running scenario. Incrementing callId makes an id read
// before the drop differ from the one after it.
void DropCall(VoiceState &voice)
{
    voice.state = CallState::Idle;
    voice.number.clear();
    voice.waitingNumber.clear();
    voice.connectedAtMs = 0;
    voice.thirdParty.clear();
    voice.conference = false;
    voice.running = CallScenario();
    ++voice.callId;
}

// Ends any call. A Ready card whose PIN request is on falls back to Locked, so it needs the PIN
// again after power-up; every other R-UIM state is kept.
void PowerUpCard(CardState &state)
{
    DropCall(state.voice);
    if ((state.ruim == RuimState::Ready || state.ruim == RuimState::Locked) && state.security.pinRequest)
        state.ruim = RuimState::Locked;
}

// Accepts 4 to 8 ASCII digits. Each char is cast to unsigned char because isdigit is undefined for
// negative values.
bool IsValidPin(const std::string &pin)
{
    if (pin.size() < 4 || pin.size() > 8) return false;
    for (char c : pin)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Exactly eight digits: each four-digit half passes IsValidPin only when it is all digits.
bool IsValidPuk(const std::string &puk)
{
    return puk.size() == 8 && IsValidPin(puk.substr(0, 4)) && IsValidPin(puk.substr(4));
}

const char *CallStateName(CallState state)
{
    switch (state) {
    case CallState::Idle:
        return "idle";
    case CallState::Dialling:
        return "dialling";
    case CallState::Active:
        return "active";
    case CallState::Incoming:
        return "incoming";
    case CallState::Waiting:
        return "waiting";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

const char *RuimStateName(RuimState state)
{
    for (const auto &entry : kRuimNames)
        if (entry.state == state) return entry.name;
    return "?";
}

bool ParseRuimState(const std::string &name, RuimState &state)
{
    for (const auto &entry : kRuimNames)
        if (name == entry.name) {
            state = entry.state;
            return true;
        }
    return false;
}

// Signal 99 gives 2, searching, whatever registration is stored; for example, Home with signal 99
// reports 2. A state missing from the table gives 0.
int RegistrationStatus(const CardState &state)
{
    // A card with a slot takes its identity from the R-UIM; one without a
    // slot keeps it in its own memory.
    if (state.ruim != RuimState::Ready && state.ruim != RuimState::Unsupported) return 0;
    if (state.signal == 99) return 2;
    for (const auto &entry : kRegistrations)
        if (entry.registration == state.registration) return entry.status;
    return 0;
}

bool IsRegistered(const CardState &state)
{
    int status = RegistrationStatus(state);
    // Home (1) and roaming (5) are the only statuses that count as registered.
    return status == 1 || status == 5;
}

const char *RegistrationName(Registration registration)
{
    for (const auto &entry : kRegistrations)
        if (entry.registration == registration) return entry.name;
    return "?";
}

// Names are compared exactly, so "Home" does not match "home".
bool ParseRegistration(const std::string &name, Registration &registration)
{
    for (const auto &entry : kRegistrations)
        if (name == entry.name) {
            registration = entry.registration;
            return true;
        }
    return false;
}

bool IsSupportedBaud(int baud)
{
    for (int rate : kBauds)
        if (rate == baud) return true;
    return false;
}

} // namespace cardsim
