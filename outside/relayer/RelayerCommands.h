// The card commands of the Relayer card family that the engine does not know:
// the preferred network ("AT+ZNETMODE") and the call audio path
// ("AT+ZAUDIO"), as engine command objects with their answer parsers.
#pragma once

#include "DeviceCommands.h"
#include "InfoParser.h"

#include <string>

namespace relayer {

constexpr uint32_t kSettingTimeoutMs = 1000;

inline constexpr char kKeyNetworkMode[] = "+ZNETMODE";
inline constexpr char kKeyAudioPath[] = "+ZAUDIO";

// A query of one decimal setting, answered as "<key>: <value>".
template <const char *Key> class CATCmdQuerySetting : public modemkit::CATCmdWithKey<Key> {
public:
    CATCmdQuerySetting() { this->SetCommand(std::string("AT") + Key + "?\r"); }
    void TakeAnswer(const modemkit::CATTokenizer &fields)
    {
        if (fields.Count() >= 2) value = modemkit::DecimalValue(fields.Field(1));
    }
    int32_t value = -1;
};

template <const char *Key> class CATCmdSetSetting : public modemkit::CATCmdBase {
public:
    explicit CATCmdSetSetting(int value) { SetCommand(std::string("AT") + Key + "=" + std::to_string(value) + "\r"); }
};

template <const char *Key> class CParserSetting : public modemkit::CInfoParser<CATCmdQuerySetting<Key>> {
public:
    explicit CParserSetting(modemkit::CATLineBuffer &b) : modemkit::CInfoParser<CATCmdQuerySetting<Key>>(Key, b) {}
};

using CATCmdQueryNetworkMode = CATCmdQuerySetting<kKeyNetworkMode>;
using CATCmdSetNetworkMode = CATCmdSetSetting<kKeyNetworkMode>;
using CATCmdQueryAudioPath = CATCmdQuerySetting<kKeyAudioPath>;
using CParserNetworkMode = CParserSetting<kKeyNetworkMode>;
using CParserAudioPath = CParserSetting<kKeyAudioPath>;

} // namespace relayer
