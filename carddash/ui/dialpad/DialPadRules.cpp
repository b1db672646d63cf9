// The dial pad's rules without widgets.
#include "carddash/ui/DialPadRules.h"

#include "card/DateTimeText.h"
#include "card/TextTable.h"
#include "carddash/ui/DialPadNames.h"
#include "card/voice/CallRecordList.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <cstdio>

namespace carddash::ui {

// Looks for an exact match on both the key code and the shift state, so a shifted digit such as
// Shift+5 finds no entry and returns 0. Only Shift+8 and Shift+3 give '*' and '#'. Backspace and
// Delete both map to 'C'.
char KeyboardKey(int virtualKey, bool shift)
{
    struct Entry {
        int key;
        bool shift;
        char character;
    };
    static const Entry table[] = {
        {'0', false, '0'},
        {'1', false, '1'},
        {'2', false, '2'},
        {'3', false, '3'},
        {'4', false, '4'},
        {'5', false, '5'},
        {'6', false, '6'},
        {'7', false, '7'},
        {'8', false, '8'},
        {'9', false, '9'},
        {VK_NUMPAD0 + 0, false, '0'},
        {VK_NUMPAD0 + 1, false, '1'},
        {VK_NUMPAD0 + 2, false, '2'},
        {VK_NUMPAD0 + 3, false, '3'},
        {VK_NUMPAD0 + 4, false, '4'},
        {VK_NUMPAD0 + 5, false, '5'},
        {VK_NUMPAD0 + 6, false, '6'},
        {VK_NUMPAD0 + 7, false, '7'},
        {VK_NUMPAD0 + 8, false, '8'},
        {VK_NUMPAD0 + 9, false, '9'},
        {VK_BACK, false, 'C'},
        {VK_DELETE, false, 'C'},
        {VK_ESCAPE, false, 'H'},
        {'8', true, '*'},
        {VK_MULTIPLY, false, '*'},
        {'3', true, '#'},
        {VK_ADD, false, '+'},
        {VK_OEM_PLUS, true, '+'},
    };
    // Keeps the entry count fixed: adding or removing a row also means changing this number.
    static_assert(sizeof table / sizeof table[0] == 28);
    for (const Entry &entry : table)
        if (entry.key == virtualKey && entry.shift == shift) return entry.character;
    return 0;
}

// A release before downMs + kLongPressMs counts as a short press ('C'); holding until that moment
// or longer gives 'A'.
char CancelKeyFor(uint64_t downMs, uint64_t upMs)
{
    return upMs < downMs + kLongPressMs ? 'C' : 'A';
}

bool StarFlagFor(int releaseX)
{
    return releaseX < kStarEdgePixels;
}

// In a call the key always sends '*'. When idle it sends '*' only if the release was near the
// edge, otherwise '+'.
char StarKeyFor(bool starFlag, bool inCall)
{
    return starFlag || inCall ? '*' : '+';
}

// Splits the text at newlines and wherever fits rejects the next character. Each '\n' ends a line,
// so "a\n\nb" gives "a", "", "b". A trailing newline adds no empty last line. A character that
// does not fit on an empty line is kept anyway, so the loop always moves forward.
std::vector<std::string> WrapScreenText(const std::string &text, const std::function<bool(const std::string &)> &fits)
{
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        // In a CRLF pair the '\r' is skipped, so only the '\n' breaks the line.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            ++i;
            continue;
        }
        // One character: two bytes when it starts with a lead byte.
        const size_t length = platform::AnsiCharLength(text, i);
        const std::string character = text.substr(i, length);
        if (!line.empty() && !fits(line + character)) {
            lines.push_back(line);
            line.clear();
        }
        line += character;
        i += length;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A name stored on the record wins over the phonebook name. With a name the result is two lines,
// name then number. A record with no number shows the unknown-name text, even if it has a name.
std::string NumberLine(const voice::TCallRecord &call, const std::string &phonebookName)
{
    if (call.number.empty()) return GetText(kTextUnknownName);
    const std::string &name = call.name.empty() ? phonebookName : call.name;
    return name.empty() ? call.number : name + "\r\n" + call.number;
}

std::string RecordDetailText(const voice::TCallRecord &record, const std::string &heading)
{
    static const std::string indent(7, ' ');
    std::string text = heading + "\r\n";
    if (!record.name.empty()) text += indent + record.name + "\r\n";
    if (!record.number.empty()) {
        std::string line = indent + record.number;
        // Numbers too long for one line break after byte 34: the 7-space indent plus 27
        // characters.
        if (line.size() > 33) line.insert(34, "\r\n");
        text += line + "\r\n";
    }
    text += indent + FormatDateTime(record.startTime, kDateTimeFull) + "\r\n";
    text += indent + voice::FormatCallTime(record.duration) + "\r\n";
    return text;
}

RecordButtons RecordButtonStates(const std::string &number, const std::string &name)
{
    const bool hasNumber = !number.empty();
    // Without a number all three flags are false. A number that already has a name gives true,
    // true, false.
    return {hasNumber, hasNumber, hasNumber && name.empty()};
}

int ScaleVolume(int level, int first, int second)
{
    // The level is clamped to 0..kVolumeLevels, so 0 gives 0 and any level above the top gives
    // second - first. The integer division rounds toward zero, and first is not added to the
    // result.
    level = std::clamp(level, 0, kVolumeLevels);
    return (second - first) * level / kVolumeLevels;
}

int ThreeWayText(int mode)
{
    switch (mode) {
    case kThreeWaySwitch:
        return kTextSwitchCalls;
    case kThreeWayCallThird:
        return kTextCallThird;
    case kThreeWayStart:
        return kTextStartThreeWay;
    case kThreeWayDropThird:
        return kTextDropThird;
    case kThreeWayAcceptWaiting:
        return kTextAcceptWaiting;
    // Unknown modes fall back to the initial three-way text.
    default:
        return kTextThreeWayInitial;
    }
}

} // namespace carddash::ui
