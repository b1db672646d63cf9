// The owner-drawn push button of the small dialogs.
#include "carddash/ui/MyButton.h"

#include <QPainter>
#include <qdrawutil.h>

namespace carddash::ui {

CMyButton::CMyButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QSize CMyButton::sizeHint() const
{
    QFontMetrics metrics(font());
    return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
}

void CMyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    const QPalette &colours = palette();
    QBrush face = colours.brush(QPalette::Button);
    bool pressed = isDown();
    if (pressed) {
        qDrawWinButton(&painter, area, colours, true, &face);
    } else {
        // A pushed frame outside and a normal one inside: the framed look
        // of the dialogs' buttons.
        qDrawWinButton(&painter, area, colours, true, &face);
        qDrawWinButton(&painter, area.adjusted(1, 1, -1, -1), colours, false, &face);
    }
    if (text().isEmpty()) return;
    QRect line = area.adjusted(2, 0, -2, 0);
    if (pressed) line.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.setFont(font());
    if (isEnabled()) {
        painter.setPen(colours.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(line, flags, text());
        line.translate(-1, -1);
        painter.setPen(colours.color(QPalette::Active, QPalette::ButtonText));
        painter.drawText(line, flags, text());
    } else {
        painter.setPen(colours.color(QPalette::Light));
        painter.drawText(line, flags, text());
        line.translate(1, 1);
        painter.setPen(colours.color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(line, flags, text());
    }
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::ButtonText), 1, Qt::DotLine));
        painter.drawRect(area.adjusted(4, 4, -5, -5));
    }
}

} // namespace carddash::ui
