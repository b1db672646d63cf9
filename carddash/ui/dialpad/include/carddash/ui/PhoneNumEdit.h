// CPhoneNumEdit: the edit box of phone numbers throughout the program. It
// takes digits, '*' and '#' only: a typed character of another kind is
// dropped, and a pasted or dropped text that holds one inserts nothing (a
// text made only of those characters replaces the selection, undoably).
// Shortcuts with Ctrl (copy, cut, paste, undo) work as in any edit box.
#pragma once

#include <QLineEdit>

namespace carddash::ui {

class CPhoneNumEdit : public QLineEdit {
public:
    explicit CPhoneNumEdit(QWidget *parent = nullptr);
};

} // namespace carddash::ui
