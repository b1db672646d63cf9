// The address control of the options page.
#include "carddash/ui/IpAddressCtrl.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace carddash::ui {

// Four one-line edits separated by dot labels make one framed control; the frame passes focus to
// the first edit.
CIpAddressCtrl::CIpAddressCtrl(QWidget *parent) : QFrame(parent)
{
    // The frame looks like an edit: sunken panel on the base colour.
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 0);
    layout->setSpacing(0);
    // A single validator, owned by the frame, is shared by all four edits and lets through only up
    // to three digits; values over 255 are handled in OnFieldEdited and Fields.
    auto *validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int i = 0; i < 4; ++i) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(validator);
        field->setAutoFillBackground(false);
        field->installEventFilter(this);
        // textEdited fires only on typing, so SetFields never moves focus; textChanged also fires
        // on setText, so AddressChanged reports changes from code as well.
        connect(field, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        connect(field, &QLineEdit::textChanged, this, &CIpAddressCtrl::AddressChanged);
        m_fields[static_cast<size_t>(i)] = field;
        layout->addWidget(field, 1);
        if (i < 3) {
            auto *dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            layout->addWidget(dot);
        }
    }
    // Focus given to the control lands in the first field.
    setFocusProxy(m_fields[0]);
}

// An empty field stays unset; any other is clamped, so a field holding "300" reads as 255.
IpFields CIpAddressCtrl::Fields() const
{
    IpFields fields;
    for (size_t i = 0; i < 4; ++i) {
        const QString text = m_fields[i]->text();
        if (!text.isEmpty()) fields[i] = std::min(text.toInt(), 255);
    }
    return fields;
}

void CIpAddressCtrl::SetFields(const IpFields &fields)
{
    // An unset field is shown as empty text.
    for (size_t i = 0; i < 4; ++i)
        m_fields[i]->setText(fields[i] ? QString::number(*fields[i]) : QString());
}

void CIpAddressCtrl::ClearAddress()
{
    for (QLineEdit *field : m_fields)
        field->clear();
}

// True only when all four fields are empty.
bool CIpAddressCtrl::IsBlank() const
{
    for (QLineEdit *field : m_fields)
        if (!field->text().isEmpty()) return false;
    return true;
}

// Typing "300" turns into "255". A third digit in fields 0 to 2 moves on with the next field's
// text selected, so typing "192" goes straight to field 1 and replaces what is there.
void CIpAddressCtrl::OnFieldEdited(int index)
{
    QLineEdit *field = m_fields[static_cast<size_t>(index)];
    if (field->text().toInt() > 255) field->setText(QStringLiteral("255"));
    if (field->text().size() == 3 && index < 3) {
        m_fields[static_cast<size_t>(index + 1)]->setFocus();
        m_fields[static_cast<size_t>(index + 1)]->selectAll();
    }
}

// Only key presses in one of the four fields are handled; keys that are handled here are consumed
// and never reach the edit.
bool CIpAddressCtrl::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress) return QFrame::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    for (int i = 0; i < 4; ++i) {
        QLineEdit *field = m_fields[static_cast<size_t>(i)];
        if (field != watched) continue;
        // A selection does not count as being at the start, so Backspace over selected text still
        // deletes it.
        const bool atStart = field->cursorPosition() == 0 && !field->hasSelectedText();
        const bool atEnd = field->cursorPosition() == field->text().size();
        // A dot always moves to the next field when the current one has text and is never typed;
        // in the last field it goes on to the edit, whose validator rejects it.
        if ((key->key() == Qt::Key_Period || key->text() == QStringLiteral(".")) && i < 3) {
            if (!field->text().isEmpty()) {
                m_fields[static_cast<size_t>(i + 1)]->setFocus();
                m_fields[static_cast<size_t>(i + 1)]->selectAll();
            }
            return true;
        }
        // Backspace at the start of a field deletes nothing; it puts the cursor at the end of the
        // previous field.
        if (key->key() == Qt::Key_Backspace && atStart && i > 0) {
            QLineEdit *previous = m_fields[static_cast<size_t>(i - 1)];
            previous->setFocus();
            previous->setCursorPosition(previous->text().size());
            return true;
        }
        if (key->key() == Qt::Key_Left && atStart && i > 0) {
            m_fields[static_cast<size_t>(i - 1)]->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Right && atEnd && i < 3) {
            m_fields[static_cast<size_t>(i + 1)]->setFocus();
            m_fields[static_cast<size_t>(i + 1)]->setCursorPosition(0);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// The background role follows the enabled state, before the base class handles the event.
void CIpAddressCtrl::changeEvent(QEvent *event)
{
    // A disabled control shows the window colour, as a disabled edit does.
    if (event->type() == QEvent::EnabledChange) setBackgroundRole(isEnabled() ? QPalette::Base : QPalette::Window);
    QFrame::changeEvent(event);
}

} // namespace carddash::ui
