// The number box's filter. Every way text enters the box (typing, the paste
// shortcut, the context menu, the X11 selection, dropping) passes the box's
// validator, which accepts the result only when all of it is made of
// digits, '*' and '#': an unacceptable insertion leaves the box as it was.
#include "carddash/ui/PhoneNumEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace carddash::ui {

CPhoneNumEdit::CPhoneNumEdit(QWidget *parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9*#]*")), this));
}

} // namespace carddash::ui
