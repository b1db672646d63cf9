// The secret edits of the PIN and lock-code dialogs: password style, an
// optional length limit, and reading that empties the edit at once.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <string>

class QLineEdit;

namespace carddash::ui {

// A password-style edit of the dialog; maxLength 0 means no limit.
QLineEdit *AddSecretEdit(CDialogBase &dialog, int id, const DluRect &rect, int maxLength);
// The edit's text (ANSI code page), and the edit emptied.
std::string TakeSecret(CDialogBase &dialog, int id);
// The edit's text without emptying it (for the checks before OK ends).
std::string PeekSecret(const CDialogBase &dialog, int id);
void ClearSecret(CDialogBase &dialog, int id);

} // namespace carddash::ui
