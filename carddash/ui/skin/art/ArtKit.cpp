// The skin generator's kit: variant, canvas, fonts and glyphs.
#include "ArtKit.h"

#include "carddash/ui/DialogFont.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace skinart {
namespace {

// Shared by every function here: scale 1 and Chinese words until SetVariant is called.
Variant g_variant;

} // namespace

void SetVariant(Variant variant)
{
    g_variant = variant;
}

const Variant &CurrentVariant()
{
    return g_variant;
}

QString Words(const char *chinese, const char *english)
{
    // Both strings are read as UTF-8.
    return QString::fromUtf8(g_variant.english ? english : chinese);
}

QImage Canvas(QSize size, QImage::Format format)
{
    // A 40x20 canvas at scale 2 is an 80x40 pixel image with ratio 2, so painting stays in 40x20
    // units. The pixels start uninitialised, so the caller must fill them.
    QImage image(size * g_variant.scale, format);
    image.setDevicePixelRatio(g_variant.scale);
    return image;
}

QRectF Bounds(const QImage &image)
{
    return QRectF(QPointF(0, 0), image.deviceIndependentSize());
}

QImage CopyUnits(const QImage &image, const QRect &units)
{
    const qreal scale = image.devicePixelRatio();
    // Units (10,5,20,10) at scale 2 copy pixels (20,10,40,20), and the part keeps the ratio.
    QImage part = image.copy(QRect(units.topLeft() * scale, units.size() * scale));
    part.setDevicePixelRatio(scale);
    return part;
}

QFont WordsFont(qreal pixels, int weight)
{
    return g_variant.english ? Font(pixels, weight) : ChineseFont(pixels, weight);
}

carddash::ui::DialogBaseUnits Units()
{
    // The dialog font's base units, which Px uses to turn a rectangle in dialog units into pixels.
    return carddash::ui::BaseUnitsOf(carddash::ui::DialogFont());
}

QRect Px(const carddash::ui::DluRect &rect)
{
    return carddash::ui::MapDialogRect(rect, Units());
}

QFont Font(qreal pixels, int weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // DejaVu Sans comes first, and WenQuanYi Micro Hei supplies the characters it lacks. Hinting
    // is off, so outlines are not snapped to the pixel grid differently at scale 1 and scale 2.
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(qRound(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont ChineseFont(qreal pixels, int weight)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(qRound(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void Smooth(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPen Stroke(const QColor &color, qreal width)
{
    // Round caps and joins keep thick glyph strokes from showing square ends.
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void DrawBars(QPainter &p, const QRectF &box, const QColor &color, int filled, const QColor &unlit)
{
    const int bars = 4;
    // Four bars two gaps wide plus three gaps fill 11 gaps. A width of 22 gives gaps of 2 and bars
    // of 4 at lefts 0, 6, 12 and 18. The heights are 1/4 to 4/4 of the box.
    qreal gap = box.width() / (bars * 3 - 1);
    qreal width = gap * 2;
    for (int i = 0; i < bars; ++i) {
        qreal height = box.height() * (i + 1) / bars;
        QRectF bar(box.left() + i * (width + gap), box.bottom() - height, width, height);
        QColor fill = color;
        // Bars from index filled onward are unlit: a filled of 0 lights none, and 4 or more lights
        // all. With no valid unlit colour they use the colour at alpha 90.
        if (i >= filled) {
            if (unlit.isValid())
                fill = unlit;
            else
                fill.setAlpha(90);
        }
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(bar, width / 4, width / 4);
    }
}

void Globe(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    QRectF c(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // Insets the square by 6% on each side so the stroke stays inside the box.
    c.adjust(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(color, s * 0.07));
    p.drawEllipse(c);
    p.drawEllipse(QRectF(c.center().x() - c.width() * 0.22, c.top(), c.width() * 0.44, c.height()));
    p.drawLine(QPointF(c.center().x(), c.top()), QPointF(c.center().x(), c.bottom()));
    p.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.right(), c.center().y()));
    qreal dy = c.height() * 0.27;
    // sqrt(0.25 − 0.0729) ≈ 0.421 is the half chord of a circle of radius 0.5 at distance 0.27
    // from its centre, so the latitude lines end on the outline.
    qreal half = std::sqrt(0.25 - 0.27 * 0.27) * c.width();
    p.drawLine(QPointF(c.center().x() - half, c.center().y() - dy),
               QPointF(c.center().x() + half, c.center().y() - dy));
    p.drawLine(QPointF(c.center().x() - half, c.center().y() + dy),
               QPointF(c.center().x() + half, c.center().y() + dy));
}

// An antenna mast sending waves: the connection view.
void Antenna(QPainter &p, const QRectF &box, const QColor &color)
{
    // Two legs from the tip to the bottom, a crossbar and a dot at the tip. Then two pairs of arcs
    // of radius 0.16s and 0.32s.
    qreal s = std::min(box.width(), box.height());
    QPointF top(box.center().x(), box.top() + s * 0.28);
    p.setPen(Stroke(color, s * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawLine(top, QPointF(top.x() - s * 0.2, box.bottom() - s * 0.04));
    p.drawLine(top, QPointF(top.x() + s * 0.2, box.bottom() - s * 0.04));
    p.drawLine(QPointF(top.x() - s * 0.1, top.y() + s * 0.35), QPointF(top.x() + s * 0.1, top.y() + s * 0.35));
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(top, s * 0.07, s * 0.07);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(color, s * 0.065));
    for (int i = 1; i <= 2; ++i) {
        qreal r = s * 0.16 * i;
        QRectF arc(top.x() - r, top.y() - r, 2 * r, 2 * r);
        // drawArc takes sixteenths of a degree: the right arcs run from −40° to 40° and the left
        // arcs from 140° to 220°.
        p.drawArc(arc, -40 * 16, 80 * 16);
        p.drawArc(arc, 140 * 16, 80 * 16);
    }
}

// A telephone handset.
void Handset(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    p.save();
    p.translate(box.center());
    // The path is drawn in a 100x100 box centred on the origin, so scaling by s/100 fits it to the
    // box. save and restore keep the transform from reaching later drawing.
    p.scale(s / 100.0, s / 100.0);
    QPainterPath path;
    path.moveTo(-30, -42);
    path.cubicTo(-22, -46, -14, -44, -10, -36);
    path.lineTo(-4, -22);
    path.cubicTo(-2, -16, -6, -12, -12, -9);
    path.cubicTo(-8, 2, -2, 10, 9, 13);
    path.cubicTo(12, 7, 16, 3, 22, 5);
    path.lineTo(36, 11);
    path.cubicTo(44, 15, 46, 23, 42, 31);
    path.cubicTo(36, 42, 24, 46, 10, 42);
    path.cubicTo(-18, 34, -40, 10, -44, -18);
    path.cubicTo(-45, -30, -40, -38, -30, -42);
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(path);
    p.restore();
}

void Gear(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    QPointF c = box.center();
    QPainterPath gear;
    const int teeth = 8;
    qreal outer = s * 0.46, inner = s * 0.36;
    // 32 points 11.25° apart. Points with i % 4 of 0 or 1 lie on the outer radius and the others
    // on the inner one, giving 8 teeth. The −0.5 offset centres the first tooth on angle 0.
    for (int i = 0; i < teeth * 4; ++i) {
        qreal angle = (i - 0.5) * M_PI * 2 / (teeth * 4);
        qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        QPointF point(c.x() + r * std::cos(angle), c.y() + r * std::sin(angle));
        if (i == 0)
            gear.moveTo(point);
        else
            gear.lineTo(point);
    }
    gear.closeSubpath();
    gear.addEllipse(c, s * 0.15, s * 0.15);
    // Odd-even filling turns the centre circle into a hole.
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(gear);
}

void QuestionMark(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    // The circle is 90% of s, and the bold mark is 62% of s, nudged down by 2% of s.
    QRectF c(box.center().x() - s * 0.45, box.center().y() - s * 0.45, s * 0.9, s * 0.9);
    p.setPen(Stroke(color, s * 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c);
    p.setFont(Font(s * 0.62, QFont::Bold));
    p.setPen(color);
    p.drawText(c.translated(0, s * 0.02), Qt::AlignCenter, QStringLiteral("?"));
}

void Envelope(QPainter &p, const QRectF &box, const QColor &color, bool open)
{
    // The height follows the width alone, at 0.68 of it; the box's height is not used.
    qreal w = box.width(), h = w * 0.68;
    // An open envelope sits 12% of h lower, which leaves room for the flap whose peak is 42% of h
    // above the body.
    QRectF body(box.left(), box.center().y() - h / 2 + (open ? h * 0.12 : 0), w, h);
    p.setPen(Stroke(color, w * 0.07));
    p.setBrush(Qt::NoBrush);
    if (open) {
        QPainterPath back;
        back.moveTo(body.topLeft());
        back.lineTo(body.center().x(), body.top() - h * 0.42);
        back.lineTo(body.topRight());
        p.drawPath(back);
        // A letter rising out of it.
        QRectF letter(body.left() + w * 0.18, body.top() - h * 0.22, w * 0.64, h * 0.6);
        p.setBrush(Qt::white);
        p.drawRect(letter);
        p.setBrush(Qt::NoBrush);
        p.setPen(Stroke(color, w * 0.04));
        for (int i = 0; i < 2; ++i)
            p.drawLine(QPointF(letter.left() + w * 0.08, letter.top() + h * (0.14 + 0.13 * i)),
                       QPointF(letter.right() - w * 0.08, letter.top() + h * (0.14 + 0.13 * i)));
        p.setPen(Stroke(color, w * 0.07));
    }
    // The open body is filled white after the letter, hiding the letter's lower part so the letter
    // seems to rise out of it.
    p.setBrush(open ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(body, w * 0.06, w * 0.06);
    p.drawLine(body.topLeft(), QPointF(body.center().x(), body.top() + h * 0.55));
    p.drawLine(body.topRight(), QPointF(body.center().x(), body.top() + h * 0.55));
}

void Pen(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    p.save();
    p.translate(box.center());
    p.rotate(-45);
    p.setPen(Qt::NoPen);
    // The barrel is always kAccent; only the tip takes color. After the −45° rotation the barrel
    // runs from −0.5s to 0.22s along the axis, and the tip from 0.24s to 0.5s.
    p.setBrush(kAccent);
    p.drawRoundedRect(QRectF(-s * 0.12, -s * 0.5, s * 0.24, s * 0.72), s * 0.05, s * 0.05);
    QPainterPath tip;
    tip.moveTo(-s * 0.12, s * 0.24);
    tip.lineTo(s * 0.12, s * 0.24);
    tip.lineTo(0, s * 0.5);
    tip.closeSubpath();
    p.setBrush(color);
    p.drawPath(tip);
    p.restore();
}

// An address book with a person on its cover.
void Book(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
    QRectF cover(box.center().x() - s * 0.36, box.center().y() - s * 0.46, s * 0.76, s * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(cover, s * 0.08, s * 0.08);
    // Rings of the binding.
    p.setBrush(kAccent);
    // Each ring lies on the cover's left edge, offset by −0.08s with a width of 0.16s. Their tops
    // are at 0.16s, 0.42s and 0.68s.
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(cover.left() - s * 0.08, cover.top() + s * (0.16 + 0.26 * i), s * 0.16, s * 0.08),
                          s * 0.03, s * 0.03);
    p.setBrush(Qt::white);
    QPointF head(cover.center().x() + s * 0.04, cover.top() + s * 0.34);
    p.drawEllipse(head, s * 0.12, s * 0.12);
    QPainterPath shoulders;
    shoulders.moveTo(head.x() - s * 0.24, cover.top() + s * 0.76);
    // The shoulders curve up toward the head's lower edge and end 0.76s below the cover's top.
    shoulders.cubicTo(head.x() - s * 0.22, head.y() + s * 0.12, head.x() + s * 0.22, head.y() + s * 0.12,
                      head.x() + s * 0.24, cover.top() + s * 0.76);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

// A list with a clock: records.
void ListWithClock(QPainter &p, const QRectF &box, const QColor &color)
{
    // A white sheet with three lines, and an accent clock at the lower right overlapping it, whose
    // white hands point to 12 and 3.
    qreal s = std::min(box.width(), box.height());
    QRectF sheet(box.center().x() - s * 0.42, box.center().y() - s * 0.46, s * 0.62, s * 0.82);
    p.setPen(Stroke(color, s * 0.07));
    p.setBrush(Qt::white);
    p.drawRoundedRect(sheet, s * 0.06, s * 0.06);
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(sheet.left() + s * 0.12, sheet.top() + s * (0.2 + 0.18 * i)),
                   QPointF(sheet.right() - s * 0.14, sheet.top() + s * (0.2 + 0.18 * i)));
    QPointF c(box.center().x() + s * 0.22, box.center().y() + s * 0.22);
    p.setBrush(kAccent);
    p.setPen(Stroke(Qt::white, s * 0.05));
    p.drawEllipse(c, s * 0.24, s * 0.24);
    p.setPen(Stroke(Qt::white, s * 0.06));
    p.drawLine(c, c + QPointF(0, -s * 0.14));
    p.drawLine(c, c + QPointF(s * 0.1, 0));
}

void Padlock(QPainter &p, const QRectF &box, const QColor &color, bool open)
{
    qreal s = std::min(box.width(), box.height());
    QRectF body(box.center().x() - s * 0.36, box.center().y() - s * 0.04, s * 0.72, s * 0.5);
    p.setPen(Stroke(color, s * 0.12));
    p.setBrush(Qt::NoBrush);
    QRectF shackle(box.center().x() - s * 0.22, box.center().y() - s * 0.44, s * 0.44, s * 0.56);
    // The open shackle moves 0.2s right and 0.06s up and loses its right leg, so it looks lifted
    // and swung aside.
    if (open) shackle.translate(s * 0.2, -s * 0.06);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    if (!open) p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    // The body is drawn last, over the ends of the shackle's legs.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, s * 0.08, s * 0.08);
}

} // namespace skinart
