// What a message box of a given Windows type shows: its icon, its buttons
// in order with the result each answers, the default button and the answer
// of Escape. Pure rules, shared by the Qt message box and its tests.
#pragma once

#include <string>
#include <vector>

namespace carddash::ui {

enum class MessageIcon { None, Error, Question, Warning, Information };

struct MessageBoxLayout {
    MessageIcon icon = MessageIcon::None;
    std::vector<int> buttons; // results (IDOK, IDCANCEL, ...), left to right
    int defaultButton = 0;    // the result of the focused button
    int escapeButton = 0;     // the result of Escape and of closing; 0: Escape does nothing
};

MessageBoxLayout DescribeMessageBox(unsigned type);

// The caption of a standard button (IDOK ... IDNO) in the user's language:
// Simplified Chinese (2052) or English otherwise. UTF-8.
std::string StandardButtonText(int result, int language);

} // namespace carddash::ui
