// CDlgDelConfirm: "delete?" with OK, Cancel and "do not show this dialog
// again"; ConfirmDelete asks it unless the user switched it off.
#pragma once

#include "card/UserPrompts.h"
#include "carddash/ui/WindowBase.h"

class QCheckBox;
class QLabel;

namespace carddash::ui {

class CMyButton;

class CDlgDelConfirm : public CDialogBase {
public:
    explicit CDlgDelConfirm(QWidget *parent = nullptr);
    // Checked when the dialog ended.
    bool DontAskAgain() const;

protected:
    void OnInitDialog() override;
};

// The dialog as the dashboard's deletion question (UserPrompts.h).
class CDelConfirmDialog : public carddash::IDeleteConfirmDialog {
public:
    bool Ask(bool &dontAskAgain) override;
};

// The deletion confirmation of the program: the "NoDeleteConfirm" setting,
// then the dialog.
class CSkinDeleteConfirmation : public carddash::IDeleteConfirmation {
public:
    bool ConfirmDelete() override;

private:
    CDelConfirmDialog m_dialog;
};

// True to go on with a deletion.
bool ConfirmDelete();

} // namespace carddash::ui
