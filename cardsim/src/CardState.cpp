// Small helpers around the card's state: names for the control channel and
// the values the card accepts.
#include "cardsim/CardState.h"

#include <array>

namespace cardsim {
namespace {

struct RuimName {
    RuimState state;
    const char *name;
};

constexpr std::array<RuimName, 5> kRuimNames = {{
    {RuimState::Unsupported, "unsupported"},
    {RuimState::Absent, "absent"},
    {RuimState::Ready, "ready"},
    {RuimState::Locked, "locked"},
    {RuimState::Blocked, "blocked"},
}};

constexpr std::array<int, 6> kBauds = {9600, 19200, 38400, 57600, 115200, 230400};

} // namespace

std::string ModelName(const CardState &state)
{
    return state.firmwareVersion.substr(0, state.firmwareVersion.find('_'));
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

bool IsSupportedBaud(int baud)
{
    for (int rate : kBauds)
        if (rate == baud) return true;
    return false;
}

} // namespace cardsim
