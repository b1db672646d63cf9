#include "carddash/ui/PanelBase.h"

#include "carddash/ui/DialogFont.h"
#include "carddash/ui/QtText.h"

#include <QPainter>

namespace carddash::ui {

CPanelBase::CPanelBase(QWidget *parent) : CDialogBase(parent)
{
    // A child of its panel area, not a window of its own.
    setWindowFlags(Qt::Widget);
    // A child: Escape and Enter must not end it.
    IgnoreEndKeys();
    SetDialogFont(DialogFont());
    QPalette white = palette();
    white.setColor(QPalette::Window, ToQColor(kPanelWhite));
    setPalette(white);
}

void CPanelBase::ApplyLockState(int lockType, bool noRuimMode)
{
    setVisible(lockType != 1 && !noRuimMode);
}

void CPanelBase::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(kPanelWhite));
}

} // namespace carddash::ui
