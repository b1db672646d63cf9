#include "carddash/ui/PanelBase.h"

#include "carddash/ui/DialogFont.h"
#include "carddash/ui/QtText.h"

#include <QKeyEvent>
#include <QPainter>

namespace carddash::ui {

CPanelBase::CPanelBase(QWidget *parent) : CDialogBase(parent)
{
    // A child of its panel area, not a window of its own.
    setWindowFlags(Qt::Widget);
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

void CPanelBase::keyPressEvent(QKeyEvent *event)
{
    // The panel is a child: Escape and Enter must not end it.
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        CDialogBase::keyPressEvent(event);
    }
}

void CPanelBase::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return event->accept();
    CDialogBase::keyReleaseEvent(event);
}

} // namespace carddash::ui
