// Answer handling and limits of the PIN, lock and voice commands.
#include "PinCommands.h"
#include "VoiceCommands.h"

#include <cstdint>

namespace modemkit {

void CATCmdQueryPinPukCount::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() < 2) return;
    pinCount = DecimalValue(fields.Field(1));
    pukCount = DecimalValue(fields.Field(3));
}

void CATQueryLock::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() < 2) return;
    locked = fields.Field(1) == "1";
}

CATCmdPlayTone::CATCmdPlayTone(int frequency, int level, int duration)
{
    // The card takes 150 to 4000 Hz, levels up to 4 and at most five seconds.
    uint16_t f = static_cast<uint16_t>(frequency);
    if (f < 150) f = 150;
    if (f > 4000) f = 4000;
    uint8_t l = static_cast<uint8_t>(level);
    if (l >= 5) l = 4;
    uint8_t d = static_cast<uint8_t>(duration);
    if (d > 50) d = 50;
    SetCommand("AT+ZTONE=1,1," + std::to_string(f) + "," + std::to_string(l) + "," + std::to_string(d) + "\r");
}

void CATCmdQuerySpeakerVolume::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() >= 2) level = DecimalValue(fields.Field(1));
}

void CATCmdQueryMicVolume::TakeAnswer(const CATTokenizer &fields)
{
    if (fields.Count() >= 2) level = DecimalValue(fields.Field(1));
}

} // namespace modemkit
