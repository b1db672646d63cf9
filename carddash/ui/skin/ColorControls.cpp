// Coloured labels and edits.
#include "carddash/ui/ColorControls.h"

#include "carddash/ui/QtText.h"

namespace carddash::ui {
namespace {

// Background and text are set for the Active and Inactive groups. Disabled gets only the
// background, so a disabled control keeps the style's own disabled text colour. Auto-fill makes
// the background role actually get painted.
void Recolour(QWidget &control, QPalette::ColorRole backRole, QPalette::ColorRole textRole, ColorRef back,
              ColorRef text)
{
    QPalette colours = control.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        colours.setColor(group, backRole, ToQColor(back));
        colours.setColor(group, textRole, ToQColor(text));
    }
    colours.setColor(QPalette::Disabled, backRole, ToQColor(back));
    control.setPalette(colours);
    control.setAutoFillBackground(true);
    control.update();
}

} // namespace

// Both start with the system's button-face colour behind black text.
CColorStatic::CColorStatic(QWidget *parent) : QLabel(parent), m_back(ToColorRef(palette().color(QPalette::Button)))
{
    // It shows card and file data: plain text only.
    setTextFormat(Qt::PlainText);
    Recolour(*this, QPalette::Window, QPalette::WindowText, m_back, m_text);
}

// Each setter repaints with both stored colours, so changing one keeps the other.
void CColorStatic::SetBackColor(ColorRef color)
{
    m_back = color;
    Recolour(*this, QPalette::Window, QPalette::WindowText, m_back, m_text);
}

void CColorStatic::SetTextColor(ColorRef color)
{
    m_text = color;
    Recolour(*this, QPalette::Window, QPalette::WindowText, m_back, m_text);
}

CColorEdit::CColorEdit(QWidget *parent) : QLineEdit(parent), m_back(ToColorRef(palette().color(QPalette::Button)))
{
    // Edits recolour the Base and Text roles, their field's own colours, where the label uses
    // Window and WindowText.
    Recolour(*this, QPalette::Base, QPalette::Text, m_back, m_text);
}

void CColorEdit::SetBackColor(ColorRef color)
{
    m_back = color;
    Recolour(*this, QPalette::Base, QPalette::Text, m_back, m_text);
}

void CColorEdit::SetTextColor(ColorRef color)
{
    m_text = color;
    Recolour(*this, QPalette::Base, QPalette::Text, m_back, m_text);
}

} // namespace carddash::ui
