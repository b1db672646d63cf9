// What the dial pad panels decide, without widgets: the keyboard table, the
// cancel key's long press and the star key's two halves, the phone screen's
// line breaking, the record view's detail text, the call texts' number
// line, the volume scaling and the three-way button's texts.
#pragma once

#include "card/voice/CallRecord.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace carddash::ui {

// ---- Keyboard: Windows virtual keys of the table.
constexpr int VK_BACK = 0x08;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60; // .. VK_NUMPAD9 0x69
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_OEM_PLUS = 0xBB; // the '=' / '+' key

// The key character of a virtual key with the Shift state, or 0 when the
// table has no entry (28 entries: digits and keypad digits, Backspace and
// Delete 'C', Escape 'H', Shift+8 and keypad '*', Shift+3 '#', keypad '+'
// and Shift+'=' '+').
char KeyboardKey(int virtualKey, bool shift);

// The cancel key: a press shorter than kLongPressMs deletes the last
// character ('C'), a longer one the whole number ('A'). Times in
// milliseconds of the tick count.
char CancelKeyFor(uint64_t downMs, uint64_t upMs);
// The star key: '*' when the release was in its left kStarEdgePixels, '+'
// elsewhere; in a call always '*' (a tone has no '+').
bool StarFlagFor(int releaseX);
char StarKeyFor(bool starFlag, bool inCall);

// ---- The phone screen: CR LF and LF end lines; a line also ends at the
// last character that still fits the width, and a double-byte character
// (ANSI code page) is never split. fits(text) tells whether a line's text
// fits. A character that alone does not fit still gets its own line.
std::vector<std::string> WrapScreenText(const std::string &text, const std::function<bool(const std::string &)> &fits);

// ---- Call texts. The number line of a call: the name (given when dialling,
// else the phonebook's) above the number; the number alone without a name;
// text 119 for a withheld number.
std::string NumberLine(const voice::TCallRecord &call, const std::string &phonebookName);

// ---- The record view's text: the heading, then the name, the number
// (broken after its 34th character when the indented line is longer than
// 33), the start date and time and the duration, each indented by seven
// blanks; every line ends with CR LF.
std::string RecordDetailText(const voice::TCallRecord &record, const std::string &heading);
struct RecordButtons {
    bool call = false, message = false, save = false;
    bool operator==(const RecordButtons &) const = default;
};
RecordButtons RecordButtonStates(const std::string &number, const std::string &name);

// ---- Volume: level 0..4 of the slider as a volume of the sound library's
// range (first, second): (second - first) * level / 4, the level clamped.
int ScaleVolume(int level, int first, int second);

// ---- The three-way button's text of a mode (0: none).
int ThreeWayText(int mode);

} // namespace carddash::ui
