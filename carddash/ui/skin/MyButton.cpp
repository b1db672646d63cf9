// The owner-drawn push button of the small dialogs.
#include "carddash/ui/MyButton.h"

#include <QPainter>
#include <qdrawutil.h>

namespace carddash::ui {

// Strong focus lets the button take focus by both Tab and click.
CMyButton::CMyButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

QSize CMyButton::sizeHint() const
{
    QFontMetrics metrics(font());
    // The preferred size is the text's width plus 24 and the line height plus 10.
    return QSize(metrics.horizontalAdvance(text()) + 24, metrics.height() + 10);
}

void CMyButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QRect area = rect();
    const QPalette &colours = palette();
    QBrush face = colours.brush(QPalette::Button);
    bool pressed = isDown();
    // A pressed button shows only the sunken frame; otherwise a raised frame sits one pixel inside
    // the sunken one.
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
    // Pressed text moves one pixel down and right, following the frame.
    if (pressed) line.translate(1, 1);
    const int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
    painter.setFont(font());
    // Enabled text is drawn in the disabled colour first, then in the active colour one pixel up
    // and left, leaving a shadow below and right. Disabled text is drawn in the light colour
    // first, then in the disabled colour one pixel down and right.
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
        // The inset is 5 on the right and bottom against 4 on the left and top because drawRect
        // with a one-pixel pen reaches one pixel past the rectangle's right and bottom.
        painter.drawRect(area.adjusted(4, 4, -5, -5));
    }
}

} // namespace carddash::ui

namespace carddash::ui {

// Buttons in a row are placed left to right at the row's full height. Each wants its text width
// plus 12. Spare room is shared evenly, and the first ones take the remainder: with 31 to spare
// over three buttons, the first gets 11 and the others 10.
void PlaceButtonRow(const std::vector<QAbstractButton *> &buttons, const QRect &row, int gap)
{
    if (buttons.empty()) return;
    const int count = static_cast<int>(buttons.size());
    const int room = row.width() - gap * (count - 1);
    std::vector<int> widths;
    int wanted = 0;
    for (QAbstractButton *button : buttons) {
        // The text and a margin of the frame each side.
        widths.push_back(button->fontMetrics().horizontalAdvance(button->text()) + 12);
        wanted += widths.back();
    }
    // When the texts need less than the room, the spare is split evenly; otherwise each button
    // shrinks in proportion to what it wants.
    if (wanted <= room) {
        const int extra = room - wanted;
        for (int i = 0; i < count; ++i)
            widths[i] += extra / count + (i < extra % count ? 1 : 0);
    } else {
        // Too narrow for every text: each gives way in proportion.
        int given = 0;
        for (int i = 0; i < count; ++i) {
            // The last button takes what is left, so the widths always add up to the room. For
            // example, wanting 80 and 120 in 150 gives 80*150/200 = 60 and 150 - 60 = 90.
            widths[i] = i + 1 < count ? widths[i] * room / wanted : room - given;
            given += widths[i];
        }
    }
    int x = row.left();
    for (int i = 0; i < count; ++i) {
        buttons[i]->setGeometry(x, row.top(), widths[i], row.height());
        x += widths[i] + gap;
    }
}

} // namespace carddash::ui
