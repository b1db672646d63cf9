// The program's own pictures: the caption buttons, the status well's
// pictures, the clock face, the notice background, the dial pad's keys and
// the icons.
#include "Pictures.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace skinart {
namespace {

// The base of the status well's pictures: a canvas of the given size filled with kWell, so
// whatever is not drawn over shows the well's colour.
QImage WellPicture(QSize size)
{
    QImage image = Canvas(size);
    image.fill(kWell);
    return image;
}

} // namespace

// A round caption button, its corners taken from the background under it.
QImage CaptionButton(const QImage &background, const QRect &place, bool close, bool pressed)
{
    // Takes the 19 x 19 units under the button from the background and drops the alpha channel, so
    // the corners outside the circle are the background itself and the picture sits seamlessly on
    // the window.
    QImage image = CopyUnits(background, QRect(place.topLeft(), QSize(19, 19))).convertToFormat(QImage::Format_RGB32);
    // Matching the background's pixel ratio makes the painter's coordinates below count in the
    // same units as the layout, at scale 1 and 2 alike.
    image.setDevicePixelRatio(background.devicePixelRatio());
    QPainter p(&image);
    Smooth(p);
    QRadialGradient face(QPointF(9.5, 6), 12);
    QColor light = close ? QColor(0xF2, 0x7A, 0x6A) : kSky;
    QColor dark = close ? QColor(0xC0, 0x39, 0x2B) : kBlue;
    // Swapping the gradient's ends makes the lit spot dark when pressed, so the button looks
    // pushed in.
    if (pressed) std::swap(light, dark);
    face.setColorAt(0, light);
    face.setColorAt(1, dark);
    p.setBrush(face);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawEllipse(QRectF(1, 1, 17, 17));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // The glyph moves half a unit down and right when pressed, together with the swapped face.
    QPointF shift = pressed ? QPointF(0.5, 0.5) : QPointF(0, 0);
    if (close) {
        p.drawLine(QPointF(6.5, 6.5) + shift, QPointF(12.5, 12.5) + shift);
        p.drawLine(QPointF(12.5, 6.5) + shift, QPointF(6.5, 12.5) + shift);
    } else {
        p.drawLine(QPointF(6, 12) + shift, QPointF(13, 12) + shift);
    }
    return image;
}

QImage SignalPicture(int level, bool noService)
{
    QImage image = WellPicture(QSize(40, 26));
    QPainter p(&image);
    Smooth(p);
    const int bars = 5;
    for (int i = 0; i < bars; ++i) {
        // Bar heights grow by 4.2 units from 5: bar 0 is 5 high, bar 4 is 21.8 high and so starts
        // at 23 - 21.8 = 1.2, just inside the 26-unit canvas; bar 4 spans x 31 to 36.
        qreal height = 5 + i * 4.2;
        QRectF bar(3 + i * 7, 23 - height, 5, height);
        // Exactly `level` bars are lit, counted from the shortest. With no service none are lit,
        // whatever the level.
        bool lit = !noService && i < level;
        // A single lit bar (level 1) is drawn in the accent colour as a warning; two or more lit
        // bars are green.
        QColor colour = lit ? (level <= 1 ? kAccent : QColor(0x6F, 0xE0, 0x8A)) : kWellDim;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(bar, 1.2, 1.2);
    }
    if (noService) {
        QPointF c(31, 8);
        p.setBrush(kRed);
        // The well-coloured outline separates the red disc from the tall bars it overlaps at x 24
        // to 38.
        p.setPen(QPen(kWell, 1.5));
        p.drawEllipse(c, 7, 7);
        p.setPen(Stroke(Qt::white, 1.8));
        p.drawLine(c + QPointF(-3, -3), c + QPointF(3, 3));
        p.drawLine(c + QPointF(3, -3), c + QPointF(-3, 3));
    }
    return image;
}

QImage NetworkTypePicture(int type)
{
    QImage image = WellPicture(QSize(52, 20));
    QPainter p(&image);
    Smooth(p);
    // The label is indexed by `type` directly, so `type` must be 0, 1 or 2, as DrawAll passes.
    // Type 1 gets a blue badge; the others get kGreen.
    static const char *labels[] = {"EV-DO", "1X", "1X+DO"};
    QColor fill = type == 1 ? QColor(0x3A, 0x7B, 0xD5) : kGreen;
    QRectF badge(1.5, 2.5, 49, 15);
    p.setPen(QPen(fill.lighter(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(badge, 4, 4);
    p.setPen(Qt::white);
    // The longest label, "1X+DO", gets a smaller font so it fits the 49-unit badge.
    p.setFont(Font(type == 2 ? 9.5 : 10.5, QFont::Bold));
    p.drawText(badge, Qt::AlignCenter, QString::fromLatin1(labels[type]));
    return image;
}

QImage MessagePicture(bool voiceMail)
{
    QImage image = WellPicture(QSize(26, 20));
    QPainter p(&image);
    Smooth(p);
    if (voiceMail) {
        // A tape: two reels joined underneath.
        p.setPen(Stroke(kAccent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QPointF(7.5, 10), 4.5, 4.5);
        p.drawEllipse(QPointF(18.5, 10), 4.5, 4.5);
        p.drawLine(QPointF(7.5, 14.5), QPointF(18.5, 14.5));
    } else {
        p.setPen(Stroke(kAccent, 1.6));
        p.setBrush(kAccent.lighter(170));
        QRectF body(3, 4.5, 20, 12);
        p.drawRoundedRect(body, 1.5, 1.5);
        // Both flap lines meet at (13, 11.5): the body's horizontal middle, just below its
        // vertical centre of 10.5.
        p.drawLine(body.topLeft(), QPointF(13, 11.5));
        p.drawLine(body.topRight(), QPointF(13, 11.5));
    }
    return image;
}

// Connected: a green globe with the two traffic arrows.
QImage ConnectedPicture()
{
    QImage image = WellPicture(QSize(40, 26));
    QPainter p(&image);
    Smooth(p);
    Globe(p, QRectF(3, 2, 22, 22), QColor(0x6F, 0xE0, 0x8A));
    // The up arrow at x 30 in the accent colour and the down arrow at x 36 in white sit side by
    // side to the right of the globe.
    p.setPen(Stroke(kAccent, 2));
    p.drawLine(QPointF(30, 17), QPointF(30, 6));
    p.drawLine(QPointF(27, 9), QPointF(30, 6));
    p.drawLine(QPointF(33, 9), QPointF(30, 6));
    p.setPen(Stroke(Qt::white, 2));
    p.drawLine(QPointF(36, 8), QPointF(36, 19));
    p.drawLine(QPointF(33, 16), QPointF(36, 19));
    p.drawLine(QPointF(39, 16), QPointF(36, 19));
    return image;
}

QImage LockPicture()
{
    QImage image = WellPicture(QSize(20, 20));
    QPainter p(&image);
    Smooth(p);
    Padlock(p, QRectF(2, 1, 16, 18), kAccent);
    return image;
}

// The clock button writes the time in the system's button text colour
// (black), so its face is a light display set into the dark well.
QImage ClockFace()
{
    QImage image = WellPicture(QSize(136, 24));
    QPainter p(&image);
    Smooth(p);
    QRectF face(0.5, 1.5, 135, 21);
    QLinearGradient glass(0, face.top(), 0, face.bottom());
    glass.setColorAt(0, QColor(0xF4, 0xF9, 0xFF));
    glass.setColorAt(1, QColor(0xC9, 0xDF, 0xF6));
    p.setPen(QPen(kSky, 1));
    p.setBrush(glass);
    // A corner radius of half the face's 21-unit height makes both ends fully round.
    p.drawRoundedRect(face, 10.5, 10.5);
    QRectF shine(face.left() + 8, face.top() + 1.5, face.width() - 16, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawRoundedRect(shine, 3.5, 3.5);
    return image;
}

QImage NoticeBackground()
{
    // The canvas is not filled first, because the body gradient below covers all of it.
    QImage image = Canvas(QSize(181, 116));
    QPainter p(&image);
    Smooth(p);
    QLinearGradient body(0, 0, 0, 116);
    body.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    body.setColorAt(1, kPale);
    p.fillRect(Bounds(image), body);
    // The title band: light, so that the deep blue title reads on it.
    QLinearGradient band(0, 0, 0, 28);
    band.setColorAt(0, QColor(0xD3, 0xE5, 0xF8));
    band.setColorAt(1, QColor(0xB7, 0xD3, 0xF2));
    p.fillRect(QRect(0, 0, 181, 28), band);
    p.setPen(kLine);
    // A one-unit line at y 28 closes the title band off from the body.
    p.drawLine(0, 28, 181, 28);
    DrawBars(p, QRectF(9, 9, 14, 12), kBlue);
    QPainterPath wave;
    // The wave is closed along the bottom edge, and its fill at alpha 60 only tints the gradient.
    wave.moveTo(0, 100);
    wave.cubicTo(60, 84, 120, 118, 181, 96);
    wave.lineTo(181, 116);
    wave.lineTo(0, 116);
    QColor waveColor = kSky;
    waveColor.setAlpha(60);
    p.fillPath(wave, waveColor);
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    // The border lies on half units so that a one-unit pen falls inside the canvas, on its
    // outermost pixels.
    p.drawRect(QRectF(0.5, 0.5, 180, 115));
    return image;
}

// A key of the dial pad (64 x 26 on the white panel). Digit keys carry the
// digit and its letters; keys with a text get a plain face of their colour,
// the button writes the text.
QImage DialKey(const QString &digit, const QString &letters, const QColor &hue, bool pressed, QSize size)
{
    QImage image = Canvas(size);
    // The white fill matches the panel the key sits on, which shows around the rounded corners.
    image.fill(Qt::white);
    QPainter p(&image);
    Smooth(p);
    // The bottom is inset one unit more than the other sides, to leave room for the shadow. For 64
    // x 26 the body is 62 x 23 at (1, 1).
    QRectF body = Bounds(image).adjusted(1, 1, -1, -2);
    // A pressed key drops one unit and casts no shadow; a raised key gets a faint shadow 1.5 units
    // below its body.
    if (pressed)
        body.translate(0, 1);
    else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 30));
        p.drawRoundedRect(body.translated(0, 1.5), 6, 6);
    }
    QLinearGradient face(0, body.top(), 0, body.bottom());
    QColor top = hue.lighter(pressed ? 150 : 192), bottom = hue.lighter(pressed ? 128 : 160);
    face.setColorAt(0, top);
    face.setColorAt(1, bottom);
    p.setBrush(face);
    // lighter(100) returns the hue unchanged, so a pressed key's border is the hue itself.
    p.setPen(QPen(hue.lighter(pressed ? 100 : 120), 1));
    p.drawRoundedRect(body, 6, 6);
    if (!digit.isEmpty()) {
        p.setPen(kDeepBlue);
        p.setFont(Font(15, QFont::Bold));
        // With letters, the digit is right-aligned in the left 47 percent of the key. For 64 x 26
        // that box ends at x 30.14, and the letters start 3 units later at 33.14 with a width of
        // 63 - 30.14 - 4 = 28.86.
        QRectF digitBox(body.left(), body.top(), letters.isEmpty() ? body.width() : body.width() * 0.47, body.height());
        p.drawText(digitBox, letters.isEmpty() ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter), digit);
        if (!letters.isEmpty()) {
            p.setPen(QColor(0x5E, 0x7E, 0xA8));
            p.setFont(Font(8, QFont::Bold));
            p.drawText(QRectF(digitBox.right() + 3, body.top(), body.right() - digitBox.right() - 4, body.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, letters);
        }
    }
    return image;
}

// The application icon, and the same with a padlock while locked.
QImage ApplicationIcon(bool locked)
{
    QImage image = Canvas(QSize(32, 32), QImage::Format_ARGB32);
    // A transparent ARGB canvas keeps the rounded corners see-through. Because the image has an
    // alpha channel, Art::Program saves it as a .png.
    image.fill(Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient face(0, 0, 32, 32);
    face.setColorAt(0, kSky);
    face.setColorAt(1, kDeepBlue);
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    DrawBars(p, QRectF(7, 8, 18, 16), Qt::white);
    if (locked) {
        p.setBrush(kAccent);
        p.setPen(QPen(Qt::white, 1.5));
        // The accent disc reaches the canvas's bottom-right edge, with the white padlock drawn
        // inside it.
        p.drawEllipse(QRectF(15, 15, 17, 17));
        Padlock(p, QRectF(18, 17.5, 11, 12), Qt::white);
    }
    return image;
}

// The connected tray icon: the emblem with an up (sending) and a down
// (receiving) arrow, lit by the traffic; the simple style has one light.
QImage TrafficIcon(bool receiving, bool sending, bool simple)
{
    QImage image = Canvas(QSize(32, 32), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient face(0, 0, 32, 32);
    face.setColorAt(0, QColor(0x4C, 0xC0, 0x6E));
    face.setColorAt(1, QColor(0x1E, 0x7A, 0x3C));
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    DrawBars(p, QRectF(5, 9, 13, 15), Qt::white);
    QColor off(255, 255, 255, 80);
    if (simple) {
        // The pen is still NoPen from the face above, so the dot and the arrows have no outline.
        // In the simple style one dot is lit if there is any traffic at all.
        p.setBrush(receiving || sending ? kAccent : off);
        p.drawEllipse(QPointF(24.5, 16), 4.5, 4.5);
        return image;
    }
    auto arrow = [&](bool up, bool lit) {
        QPainterPath path;
        // The up arrow's tip is at y 6 and it grows downward (d = 1) to a stem end at 16. The down
        // arrow's tip is at y 26 and it grows upward to 16. The two meet at the middle without
        // overlapping.
        qreal x = 25, y = up ? 6 : 26, d = up ? 1 : -1;
        path.moveTo(x, y);
        path.lineTo(x + 5, y + 6 * d);
        path.lineTo(x + 2, y + 6 * d);
        path.lineTo(x + 2, y + 10 * d);
        path.lineTo(x - 2, y + 10 * d);
        path.lineTo(x - 2, y + 6 * d);
        path.lineTo(x - 5, y + 6 * d);
        path.closeSubpath();
        p.setBrush(lit ? (up ? kAccent : Qt::white) : off);
        p.drawPath(path);
    };
    arrow(true, sending);
    arrow(false, receiving);
    return image;
}

} // namespace skinart
