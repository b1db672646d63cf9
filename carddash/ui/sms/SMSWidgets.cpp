// Small pieces the message panels and dialogs share.
#include "SMSWidgets.h"

#include "carddash/ui/MyButton.h"
#include "carddash/ui/QtText.h"

#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>

namespace carddash::ui::sms_widgets {

// The button is created as a child of the dialog, which therefore owns it. Registering it under
// the id lets the dialog find it again by id, as GetDlgItem and EnableItem do. The label is the
// text the number names, with "..." added only when opensDialog is set.
QWidget *AddButton(CDialogBase &dialog, int id, int text, bool opensDialog)
{
    auto *button = new CMyButton(&dialog);
    dialog.SetControlId(button, id);
    button->setText(Text(text) + (opensDialog ? QStringLiteral("...") : QString()));
    return button;
}

namespace {

// A 16 x 16 envelope: closed and filled for unread, opened for read.
QIcon Envelope(bool unread)
{
    // The transparent fill comes first so that the corners outside the envelope stay see-through
    // in the icon.
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor edge(0x2F, 0x5D, 0x9E);
    // The half-pixel origin puts the 1-pixel pen on pixel centres, so the drawn edges stay sharp
    // under antialiasing.
    const QRectF body(1.5, 4.5, 13, 9);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(unread ? QColor(0xFF, 0xD8, 0x4D) : QColor(0xF4, 0xF6, 0xFA));
    painter.drawRect(body);
    QPainterPath flap;
    // Unread draws one V from the top corners down 5 px to the middle, a closed flap. Read adds a
    // peak 4 px above the top (the open flap) and then the same inner V.
    if (unread) {
        flap.moveTo(body.left(), body.top());
        flap.lineTo(body.center().x(), body.top() + 5);
        flap.lineTo(body.right(), body.top());
    } else {
        flap.moveTo(body.left(), body.top());
        flap.lineTo(body.center().x(), body.top() - 4);
        flap.lineTo(body.right(), body.top());
        flap.moveTo(body.left(), body.top());
        flap.lineTo(body.center().x(), body.top() + 5);
        flap.lineTo(body.right(), body.top());
    }
    // With the brush cleared, the flap path is only stroked and not filled with the body colour.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(flap);
    return QIcon(picture);
}

} // namespace

QIcon StateIcon(int state)
{
    // The function-local statics draw each icon once, on the first call. Only state 1 gives the
    // unread icon; 0, 2 or any other value gives the read one.
    static const QIcon read = Envelope(false);
    static const QIcon unread = Envelope(true);
    return state == 1 ? unread : read;
}

} // namespace carddash::ui::sms_widgets
