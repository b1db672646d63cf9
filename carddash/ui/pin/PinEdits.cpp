// The secret edits of the PIN and lock-code dialogs.
#include "carddash/ui/PinEdits.h"

#include "carddash/ui/QtText.h"

#include <QLineEdit>

namespace carddash::ui {

QLineEdit *AddSecretEdit(CDialogBase &dialog, int id, const DluRect &rect, int maxLength)
{
    auto *edit = dialog.AddControl<QLineEdit>(id, rect);
    edit->setEchoMode(QLineEdit::Password);
    if (maxLength > 0) edit->setMaxLength(maxLength);
    // Typed codes stay out of the input method's memory and the clipboard.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    return edit;
}

std::string PeekSecret(const CDialogBase &dialog, int id)
{
    auto *edit = dialog.Item<QLineEdit>(id);
    return edit ? ToAnsi(edit->text()) : std::string();
}

std::string TakeSecret(CDialogBase &dialog, int id)
{
    std::string text = PeekSecret(dialog, id);
    ClearSecret(dialog, id);
    return text;
}

void ClearSecret(CDialogBase &dialog, int id)
{
    if (auto *edit = dialog.Item<QLineEdit>(id)) edit->clear();
}

} // namespace carddash::ui
