// Draws every picture of the dashboard's skin: the skin folder's files (the
// main window's buttons, the connect panel's buttons, the operator logos,
// the splash) and the program's own pictures (the main window's background
// with its green colour key, the caption buttons, the status pictures, the
// clock face, the dial pad's keys, the notice background and the icons).
// Rerun it after changing a picture here and commit what it writes:
//
//   QT_QPA_PLATFORM=offscreen skinart <source root> [--sheet <file.png>]
//
// Program pictures go to carddash/ui/skin/bitmaps/<number>.bmp (built into
// the program; icons as .png), skin files to Localize/resource/<name>.bmp.
// --sheet also writes a contact sheet: the main window put together from the
// pictures at the places of MainSkinLayout.h, then every picture with its
// number and file.
//
// One palette for all: deep blue, sky blue and white with an orange accent,
// green for connecting and calling, red for ending.
#include "carddash/ui/DialogFont.h"
#include "carddash/ui/DialogUnits.h"
#include "carddash/ui/MainSkinLayout.h"
#include "carddash/ui/SkinNames.h"
#include "carddash/ui/SkinStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace carddash::ui;
namespace layout = carddash::ui::main_layout;

const QColor kNavy(0x0C, 0x2A, 0x55);
const QColor kDeepBlue(0x12, 0x3E, 0x7A);
const QColor kBlue(0x1F, 0x5F, 0xB0);
const QColor kSky(0x5B, 0xA3, 0xE6);
const QColor kPale(0xE8, 0xF1, 0xFB);
const QColor kLine(0x7F, 0xA9, 0xD8);
const QColor kAccent(0xF3, 0x9C, 0x12);
const QColor kGreen(0x2E, 0x9E, 0x4F);
const QColor kRed(0xD6, 0x45, 0x3A);
const QColor kWell(0x0A, 0x24, 0x4A);     // the status well's flat fill
const QColor kWellText(0x9F, 0xD0, 0xFF); // lit parts in the well
const QColor kWellDim(0x2C, 0x4C, 0x78);  // unlit parts in the well
const QColor kColourKey(0x00, 0xFF, 0x00);

QFont Font(qreal pixels, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(qRound(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont ChineseFont(qreal pixels, int weight = QFont::Normal)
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

// ---------------------------------------------------------------- glyphs
// Line icons drawn into a box with a pen of the box's scale.

QPen Stroke(const QColor &color, qreal width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Rising signal bars in a box, the suite's emblem.
void DrawBars(QPainter &p, const QRectF &box, const QColor &color, int filled = 4, const QColor &unlit = QColor())
{
    const int bars = 4;
    qreal gap = box.width() / (bars * 3 - 1);
    qreal width = gap * 2;
    for (int i = 0; i < bars; ++i) {
        qreal height = box.height() * (i + 1) / bars;
        QRectF bar(box.left() + i * (width + gap), box.bottom() - height, width, height);
        QColor fill = color;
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
    c.adjust(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(color, s * 0.07));
    p.drawEllipse(c);
    p.drawEllipse(QRectF(c.center().x() - c.width() * 0.22, c.top(), c.width() * 0.44, c.height()));
    p.drawLine(QPointF(c.center().x(), c.top()), QPointF(c.center().x(), c.bottom()));
    p.drawLine(QPointF(c.left(), c.center().y()), QPointF(c.right(), c.center().y()));
    qreal dy = c.height() * 0.27;
    qreal half = std::sqrt(0.25 - 0.27 * 0.27) * c.width();
    p.drawLine(QPointF(c.center().x() - half, c.center().y() - dy),
               QPointF(c.center().x() + half, c.center().y() - dy));
    p.drawLine(QPointF(c.center().x() - half, c.center().y() + dy),
               QPointF(c.center().x() + half, c.center().y() + dy));
}

// An antenna mast sending waves: the connection view.
void Antenna(QPainter &p, const QRectF &box, const QColor &color)
{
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
    gear.setFillRule(Qt::OddEvenFill);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPath(gear);
}

void QuestionMark(QPainter &p, const QRectF &box, const QColor &color)
{
    qreal s = std::min(box.width(), box.height());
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
    qreal w = box.width(), h = w * 0.68;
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
    for (int i = 0; i < 3; ++i)
        p.drawRoundedRect(QRectF(cover.left() - s * 0.08, cover.top() + s * (0.16 + 0.26 * i), s * 0.16, s * 0.08),
                          s * 0.03, s * 0.03);
    p.setBrush(Qt::white);
    QPointF head(cover.center().x() + s * 0.04, cover.top() + s * 0.34);
    p.drawEllipse(head, s * 0.12, s * 0.12);
    QPainterPath shoulders;
    shoulders.moveTo(head.x() - s * 0.24, cover.top() + s * 0.76);
    shoulders.cubicTo(head.x() - s * 0.22, head.y() + s * 0.12, head.x() + s * 0.22, head.y() + s * 0.12,
                      head.x() + s * 0.24, cover.top() + s * 0.76);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
}

// A list with a clock: records.
void ListWithClock(QPainter &p, const QRectF &box, const QColor &color)
{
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

void Padlock(QPainter &p, const QRectF &box, const QColor &color, bool open = false)
{
    qreal s = std::min(box.width(), box.height());
    QRectF body(box.center().x() - s * 0.36, box.center().y() - s * 0.04, s * 0.72, s * 0.5);
    p.setPen(Stroke(color, s * 0.12));
    p.setBrush(Qt::NoBrush);
    QRectF shackle(box.center().x() - s * 0.22, box.center().y() - s * 0.44, s * 0.44, s * 0.56);
    if (open) shackle.translate(s * 0.2, -s * 0.06);
    p.drawArc(shackle, 0, 180 * 16);
    p.drawLine(QPointF(shackle.left(), shackle.center().y()), QPointF(shackle.left(), body.top()));
    if (!open) p.drawLine(QPointF(shackle.right(), shackle.center().y()), QPointF(shackle.right(), body.top()));
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(body, s * 0.08, s * 0.08);
}

// ---------------------------------------------------------------- faces

// A labelled toolbar button: a light face, the icon, the Chinese label and
// the English one under it. Pressed: deeper face, everything one pixel down.
QImage ToolFace(QSize size, bool pressed, const std::function<void(QPainter &, const QRectF &, const QColor &)> &icon,
                const QString &chinese, const QString &english)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient face(0, 0, 0, size.height());
    if (pressed) {
        face.setColorAt(0, QColor(0xB9, 0xD6, 0xF5));
        face.setColorAt(1, QColor(0xDC, 0xEA, 0xFA));
    } else {
        face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        face.setColorAt(0.5, QColor(0xEE, 0xF5, 0xFD));
        face.setColorAt(1, QColor(0xCF, 0xE2, 0xF7));
    }
    p.fillRect(image.rect(), face);
    qreal shift = pressed ? 1 : 0;
    bool labelled = !chinese.isEmpty();
    qreal iconSize = labelled ? size.height() * 0.46 : size.height() * 0.62;
    QRectF iconBox((size.width() - iconSize) / 2 + shift, (labelled ? 4 : (size.height() - iconSize) / 2) + shift,
                   iconSize, iconSize);
    icon(p, iconBox, pressed ? kDeepBlue : kBlue);
    if (labelled) {
        p.setPen(kDeepBlue);
        p.setFont(ChineseFont(11, QFont::Bold));
        p.drawText(QRectF(shift, iconBox.bottom() + 1, size.width(), 13), Qt::AlignHCenter | Qt::AlignVCenter, chinese);
        p.setPen(QColor(0x3A, 0x5E, 0x8C));
        p.setFont(Font(8.5));
        p.drawText(QRectF(shift, iconBox.bottom() + 13, size.width(), 11), Qt::AlignHCenter | Qt::AlignVCenter,
                   english);
    }
    return image;
}

using IconFn = std::function<void(QPainter &, const QRectF &, const QColor &)>;

// A wide pill on white for a button whose text the button draws itself (in
// the system's black button text): light faces so that the text reads.
QImage PillFace(QSize size, const QColor &hue, bool pressed, const QColor &around = Qt::white)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(around);
    QPainter p(&image);
    Smooth(p);
    QRectF body = QRectF(image.rect()).adjusted(1, 1, -1, -2);
    qreal radius = body.height() / 2;
    // A soft shadow under the pill.
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(body.translated(0, 1.5), radius, radius);
    } else {
        body.translate(0, 1);
    }
    QColor light = hue.lighter(pressed ? 150 : 185);
    QColor mid = hue.lighter(pressed ? 125 : 150);
    QLinearGradient face(0, body.top(), 0, body.bottom());
    face.setColorAt(0, pressed ? mid : light);
    face.setColorAt(1, pressed ? light : mid);
    p.setBrush(face);
    p.setPen(QPen(hue, 1.2));
    p.drawRoundedRect(body, radius, radius);
    // The gloss on the upper half.
    if (!pressed) {
        QRectF gloss(body.left() + radius * 0.5, body.top() + 2, body.width() - radius, body.height() * 0.42);
        QLinearGradient shine(0, gloss.top(), 0, gloss.bottom());
        shine.setColorAt(0, QColor(255, 255, 255, 170));
        shine.setColorAt(1, QColor(255, 255, 255, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawRoundedRect(gloss, gloss.height() / 2, gloss.height() / 2);
    }
    return image;
}

// ---------------------------------------------------------------- main window

DialogBaseUnits Units()
{
    return BaseUnitsOf(DialogFont());
}

QRect Px(const DluRect &rect)
{
    return MapDialogRect(rect, Units());
}

// Gives a picture rounded corners in the colour key: the outline is decided
// per pixel (no smoothing), so every pixel outside is the pure key colour and
// no pixel inside is a blend with it; the pixels along the outline become a
// one-pixel frame.
QImage CutOutline(const QImage &picture, qreal radius)
{
    QImage inside(picture.size(), QImage::Format_Grayscale8);
    inside.fill(0);
    {
        QPainter p(&inside);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, picture.width(), picture.height()), radius, radius);
        p.fillPath(shape, Qt::white);
    }
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < inside.width() && y < inside.height() && inside.constScanLine(y)[x] > 127;
    };
    QImage cut = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            if (!in(x, y))
                cut.setPixel(x, y, kColourKey.rgb());
            else if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
                cut.setPixel(x, y, kNavy.rgb());
        }
    return cut;
}

QImage MainBackground()
{
    QSize size = Px(layout::kWindow).size();
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, QColor(0xEE, 0xF4, 0xFC));
    body.setColorAt(1, QColor(0xD9, 0xE7, 0xF7));
    p.fillRect(image.rect(), body);
    Smooth(p);

    // Title band and toolbar: one dark block with a soft curved lower edge.
    int toolbarBottom = Px(layout::kToolbar).bottom() + 1;
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(size.width(), 0);
    head.lineTo(size.width(), toolbarBottom - 4);
    head.cubicTo(size.width() * 0.7, toolbarBottom + 5, size.width() * 0.35, toolbarBottom - 6, 0, toolbarBottom + 2);
    head.closeSubpath();
    QLinearGradient dark(0, 0, size.width(), toolbarBottom);
    dark.setColorAt(0, kNavy);
    dark.setColorAt(0.55, kDeepBlue);
    dark.setColorAt(1, kBlue);
    p.fillPath(head, dark);
    // Radio rings fading out behind the toolbar.
    p.save();
    p.setClipPath(head);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor(255, 255, 255, 22 - i * 3), 6));
        p.setBrush(Qt::NoBrush);
        qreal r = 40 + i * 34;
        p.drawEllipse(QPointF(size.width() * 0.43, -10), r, r);
    }
    p.restore();
    // A thin orange line under the curve.
    QPainterPath edge;
    edge.moveTo(size.width(), toolbarBottom - 4);
    edge.cubicTo(size.width() * 0.7, toolbarBottom + 5, size.width() * 0.35, toolbarBottom - 6, 0, toolbarBottom + 2);
    p.setPen(QPen(kAccent, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);

    // Title: the emblem and the product's name.
    QRect title = Px(layout::kTitleBand);
    DrawBars(p, QRectF(12, title.center().y() - 6, 14, 12), Qt::white);
    p.setPen(Qt::white);
    p.setFont(Font(13, QFont::Bold));
    QRectF nameBox(32, title.top(), 300, title.height());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmar"));
    int nameWidth = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("Velmar"));
    p.setPen(QColor(0xBF, 0xD9, 0xF5));
    p.setFont(ChineseFont(12));
    p.drawText(nameBox.adjusted(nameWidth + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               QStringLiteral("高速无线数据卡  ·  CDMA 1X / EV-DO"));

    // The status well: a recessed dark panel.
    QRectF well = QRectF(Px(layout::kStatusWell)).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.setBrush(kWell);
    p.drawRoundedRect(well, 8, 8);
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.drawLine(QPointF(well.left() + 8, well.top() + 1), QPointF(well.right() - 8, well.top() + 1));

    // White cards for the two panel areas and the dock, with soft shadows.
    auto card = [&](QRect area, int margin) {
        QRectF box = QRectF(area).adjusted(-margin, -margin, margin, margin);
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x12, 0x3E, 0x7A, 10));
            p.drawRoundedRect(box.adjusted(-i, -i + 2, i, i + 2), 8 + i, 8 + i);
        }
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(0xC4, 0xD7, 0xEE), 1));
        p.drawRoundedRect(box, 8, 8);
    };
    card(Px(layout::kLeftArea), 4);
    card(Px(layout::kRightArea), 4);
    QRect dock = Px(layout::kDockButton[0]).united(Px(layout::kDockButton[4]));
    card(dock, 4);

    // Under the left card: the portal's place and the brand.
    QRect portal = Px(layout::kPortal);
    p.setPen(QColor(0x4A, 0x6C, 0x98));
    p.setFont(Font(11, QFont::Bold));
    QRectF brand(portal.right() + 12, portal.top() + 4, Px(layout::kLeftArea).right() - portal.right() - 12, 18);
    p.drawText(brand, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Orvane"));
    p.setFont(ChineseFont(11));
    p.setPen(QColor(0x5E, 0x7E, 0xA8));
    p.drawText(brand.translated(0, 18), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("无线宽带 随身上网"));
    p.setFont(Font(9.5));
    p.drawText(brand.translated(0, 35), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Mobile broadband"));

    // The foot: a light wave across the bottom.
    QPainterPath wave;
    wave.moveTo(0, size.height() - 20);
    wave.cubicTo(size.width() * 0.3, size.height() - 34, size.width() * 0.6, size.height() - 6, size.width(),
                 size.height() - 26);
    wave.lineTo(size.width(), size.height());
    wave.lineTo(0, size.height());
    wave.closeSubpath();
    QColor waveColour = kSky;
    waveColour.setAlpha(50);
    p.fillPath(wave, waveColour);
    p.end();
    return CutOutline(image, 14);
}

// A round caption button, its corners taken from the background under it.
QImage CaptionButton(const QImage &background, const QRect &place, bool close, bool pressed)
{
    QImage image = background.copy(QRect(place.topLeft(), QSize(19, 19))).convertToFormat(QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    QRadialGradient face(QPointF(9.5, 6), 12);
    QColor light = close ? QColor(0xF2, 0x7A, 0x6A) : kSky;
    QColor dark = close ? QColor(0xC0, 0x39, 0x2B) : kBlue;
    if (pressed) std::swap(light, dark);
    face.setColorAt(0, light);
    face.setColorAt(1, dark);
    p.setBrush(face);
    p.setPen(QPen(QColor(255, 255, 255, 150), 1));
    p.drawEllipse(QRectF(1, 1, 17, 17));
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    QPointF shift = pressed ? QPointF(0.5, 0.5) : QPointF(0, 0);
    if (close) {
        p.drawLine(QPointF(6.5, 6.5) + shift, QPointF(12.5, 12.5) + shift);
        p.drawLine(QPointF(12.5, 6.5) + shift, QPointF(6.5, 12.5) + shift);
    } else {
        p.drawLine(QPointF(6, 12) + shift, QPointF(13, 12) + shift);
    }
    return image;
}

QImage WellPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(kWell);
    return image;
}

QImage SignalPicture(int level, bool noService)
{
    QImage image = WellPicture(QSize(40, 26));
    QPainter p(&image);
    Smooth(p);
    const int bars = 5;
    for (int i = 0; i < bars; ++i) {
        qreal height = 5 + i * 4.2;
        QRectF bar(3 + i * 7, 23 - height, 5, height);
        bool lit = !noService && i < level;
        QColor colour = lit ? (level <= 1 ? kAccent : QColor(0x6F, 0xE0, 0x8A)) : kWellDim;
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(bar, 1.2, 1.2);
    }
    if (noService) {
        QPointF c(31, 8);
        p.setBrush(kRed);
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
    static const char *labels[] = {"EV-DO", "1X", "1X+DO"};
    QColor fill = type == 1 ? QColor(0x3A, 0x7B, 0xD5) : kGreen;
    QRectF badge(1.5, 2.5, 49, 15);
    p.setPen(QPen(fill.lighter(140), 1));
    p.setBrush(fill);
    p.drawRoundedRect(badge, 4, 4);
    p.setPen(Qt::white);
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
    p.drawRoundedRect(face, 10.5, 10.5);
    QRectF shine(face.left() + 8, face.top() + 1.5, face.width() - 16, 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 140));
    p.drawRoundedRect(shine, 3.5, 3.5);
    return image;
}

// ---------------------------------------------------------------- skin files

QImage ConnectPanelButton(bool connect, bool pressed)
{
    return PillFace(QSize(150, 40), connect ? kGreen : kRed, pressed);
}

// A data card in the logo: a USB stick (KV models) or a PC card (KT).
void DataCard(QPainter &p, const QPointF &at, bool usb, const QString &model)
{
    p.save();
    p.translate(at);
    p.rotate(-14);
    QLinearGradient shell(0, -34, 0, 34);
    shell.setColorAt(0, QColor(0xFA, 0xFC, 0xFF));
    shell.setColorAt(1, QColor(0xC9, 0xD6, 0xE6));
    p.setPen(QPen(QColor(0x8A, 0x9F, 0xBB), 1.2));
    p.setBrush(shell);
    if (usb) {
        p.setBrush(QColor(0xB8, 0xC2, 0xCE));
        p.drawRect(QRectF(-86, -13, 22, 26));
        p.setBrush(shell);
        p.drawRoundedRect(QRectF(-66, -24, 132, 48), 14, 14);
        p.setBrush(kDeepBlue);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(32, -24, 34, 48), 12, 12);
        p.drawRect(QRectF(32, -24, 12, 48));
    } else {
        p.drawRoundedRect(QRectF(-70, -40, 140, 80), 6, 6);
        p.setBrush(kDeepBlue);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(40, -40, 30, 80), 6, 6);
        p.drawRect(QRectF(40, -40, 10, 80));
        p.setPen(QPen(QColor(0x8A, 0x9F, 0xBB), 1));
        for (int i = 0; i < 8; ++i)
            p.drawLine(QPointF(-66, -30 + i * 8), QPointF(-62, -30 + i * 8));
    }
    p.setPen(kDeepBlue);
    p.setFont(Font(15, QFont::Bold));
    p.drawText(QRectF(-58, -12, 90, 24), Qt::AlignCenter, model);
    p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-40, 14), QPointF(14, 14));
    p.restore();
}

QImage OperatorLogo(const QString &model, bool usb)
{
    QImage image(352, 236, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Smooth(p);
    // A sky panel with rounded corners on the white panel.
    QRectF panel(10, 8, 332, 220);
    QLinearGradient sky(0, panel.top(), 0, panel.bottom());
    sky.setColorAt(0, QColor(0xF4, 0xF9, 0xFF));
    sky.setColorAt(1, QColor(0xD6, 0xE8, 0xFA));
    p.setPen(QPen(QColor(0xD0, 0xE0, 0xF2), 1));
    p.setBrush(sky);
    p.drawRoundedRect(panel, 14, 14);
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(panel, 14, 14);
    p.setClipPath(clip);
    for (int i = 0; i < 5; ++i) {
        p.setPen(QPen(QColor(0x5B, 0xA3, 0xE6, 40 - i * 7), 8));
        p.setBrush(Qt::NoBrush);
        qreal r = 36 + i * 30;
        p.drawEllipse(QPointF(panel.right() - 40, panel.top() + 40), r, r);
    }
    QPainterPath wave;
    wave.moveTo(panel.left(), panel.bottom() - 40);
    wave.cubicTo(panel.left() + 110, panel.bottom() - 70, panel.left() + 220, panel.bottom() - 10, panel.right(),
                 panel.bottom() - 46);
    wave.lineTo(panel.right(), panel.bottom());
    wave.lineTo(panel.left(), panel.bottom());
    wave.closeSubpath();
    p.fillPath(wave, QColor(0x1F, 0x5F, 0xB0, 40));
    p.restore();
    // The operator's mark: an orange arc over the name.
    p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(30, 28, 56, 56), 30 * 16, 120 * 16);
    p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(40, 38, 36, 36), 30 * 16, 120 * 16);
    p.setPen(kDeepBlue);
    p.setFont(Font(34, QFont::Bold));
    p.drawText(QPointF(92, 66), QStringLiteral("Orvane"));
    p.setPen(QColor(0x3A, 0x5E, 0x8C));
    p.setFont(ChineseFont(16));
    p.drawText(QPointF(94, 92), QStringLiteral("无线宽带 · 随时随地"));
    p.setFont(Font(11));
    p.drawText(QPointF(94, 110), QStringLiteral("Mobile broadband anywhere"));
    if (model.isEmpty()) {
        // Any model: the network's emblem instead of a card.
        DrawBars(p, QRectF(120, 132, 64, 54), kBlue);
        p.setPen(kDeepBlue);
        p.setFont(Font(14, QFont::Bold));
        p.drawText(QRectF(196, 140, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("CDMA 1X"));
        p.drawText(QRectF(196, 162, 140, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("EV-DO"));
    } else {
        DataCard(p, QPointF(176, 168), usb, model);
    }
    return image;
}

QImage Splash()
{
    QImage image(400, 240, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient sky(0, 0, 400, 240);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(0.5, kDeepBlue);
    sky.setColorAt(1, kSky);
    p.fillRect(image.rect(), sky);
    for (int i = 0; i < 5; ++i) {
        QColor ring(255, 255, 255, 40 - i * 6);
        p.setPen(QPen(ring, 10));
        p.setBrush(Qt::NoBrush);
        int r = 60 + i * 38;
        p.drawEllipse(QPoint(350, 90), r, r);
    }
    DrawBars(p, QRectF(296, 52, 66, 56), Qt::white);
    p.setPen(Qt::white);
    p.setFont(Font(46, QFont::Bold));
    p.drawText(QPoint(28, 92), QStringLiteral("Velmar"));
    p.setFont(Font(17));
    p.drawText(QPoint(31, 124), QStringLiteral("CDMA 1X / EV-DO"));
    p.setFont(ChineseFont(19, QFont::Bold));
    p.drawText(QPoint(31, 154), QStringLiteral("高速无线数据卡"));
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(31, 168, 120, 168);
    p.fillRect(QRect(0, 204, 400, 36), QColor(0, 0, 0, 70));
    p.setPen(QColor(0xE6, 0xEF, 0xFA));
    p.setFont(Font(12));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orlinq USB Modem Dialer"));
    p.setFont(ChineseFont(12));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("正在启动…"));
    return image;
}

// ---------------------------------------------------------------- program pictures

QImage NoticeBackground()
{
    QImage image(181, 116, QImage::Format_RGB32);
    QPainter p(&image);
    Smooth(p);
    QLinearGradient body(0, 0, 0, 116);
    body.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
    body.setColorAt(1, kPale);
    p.fillRect(image.rect(), body);
    // The title band: light, so that the deep blue title reads on it.
    QLinearGradient band(0, 0, 0, 28);
    band.setColorAt(0, QColor(0xD3, 0xE5, 0xF8));
    band.setColorAt(1, QColor(0xB7, 0xD3, 0xF2));
    p.fillRect(QRect(0, 0, 181, 28), band);
    p.setPen(kLine);
    p.drawLine(0, 28, 181, 28);
    DrawBars(p, QRectF(9, 9, 14, 12), kBlue);
    QPainterPath wave;
    wave.moveTo(0, 100);
    wave.cubicTo(60, 84, 120, 118, 181, 96);
    wave.lineTo(181, 116);
    wave.lineTo(0, 116);
    QColor waveColor = kSky;
    waveColor.setAlpha(60);
    p.fillPath(wave, waveColor);
    p.setPen(QPen(kLine, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 0.5, 180, 115));
    return image;
}

// A key of the dial pad (64 x 26 on the white panel). Digit keys carry the
// digit and its letters; keys with a text get a plain face of their colour,
// the button writes the text.
QImage DialKey(const QString &digit, const QString &letters, const QColor &hue, bool pressed, QSize size = {64, 26})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    Smooth(p);
    QRectF body = QRectF(image.rect()).adjusted(1, 1, -1, -2);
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
    p.setPen(QPen(hue.lighter(pressed ? 100 : 120), 1));
    p.drawRoundedRect(body, 6, 6);
    if (!digit.isEmpty()) {
        p.setPen(kDeepBlue);
        p.setFont(Font(15, QFont::Bold));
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
    QImage image(32, 32, QImage::Format_ARGB32);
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
        p.drawEllipse(QRectF(15, 15, 17, 17));
        Padlock(p, QRectF(18, 17.5, 11, 12), Qt::white);
    }
    return image;
}

// The connected tray icon: the emblem with an up (sending) and a down
// (receiving) arrow, lit by the traffic; the simple style has one light.
QImage TrafficIcon(bool receiving, bool sending, bool simple)
{
    QImage image(32, 32, QImage::Format_ARGB32);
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
        p.setBrush(receiving || sending ? kAccent : off);
        p.drawEllipse(QPointF(24.5, 16), 4.5, 4.5);
        return image;
    }
    auto arrow = [&](bool up, bool lit) {
        QPainterPath path;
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

// ---------------------------------------------------------------- output

struct Picture {
    QString path;  // relative to the source root
    QString label; // number and role, for the contact sheet
    QImage image;
};

struct Art {
    std::vector<Picture> pictures;
    QImage background;

    void Program(int number, const QImage &image, const QString &role)
    {
        QString extension = image.hasAlphaChannel() ? QStringLiteral(".png") : QStringLiteral(".bmp");
        pictures.push_back({QStringLiteral("carddash/ui/skin/bitmaps/%1%2").arg(number).arg(extension),
                            QStringLiteral("%1 %2").arg(number).arg(role), image});
    }
    void Skin(int number, const QImage &image)
    {
        QString file;
        for (const SkinFile &entry : SkinFileTable())
            if (entry.number == number) file = QString::fromLatin1(entry.file);
        pictures.push_back(
            {QStringLiteral("Localize/resource/") + file, QStringLiteral("%1 %2").arg(number).arg(file), image});
    }
    const QImage &Find(int number) const
    {
        for (const Picture &picture : pictures)
            if (picture.label.startsWith(QString::number(number) + QLatin1Char(' '))) return picture.image;
        static const QImage none;
        return none;
    }
};

Art DrawAll()
{
    Art art;
    // The main window.
    art.background = MainBackground();
    art.Program(kBmpMainBackground, art.background, QStringLiteral("main background"));
    QRect close = Px(layout::kClose), minimise = Px(layout::kMinimise);
    art.Program(kBmpCloseUp, CaptionButton(art.background, close, true, false), QStringLiteral("close"));
    art.Program(kBmpCloseDown, CaptionButton(art.background, close, true, true), QStringLiteral("close, pressed"));
    art.Program(kBmpMinimiseUp, CaptionButton(art.background, minimise, false, false), QStringLiteral("minimise"));
    art.Program(kBmpMinimiseDown, CaptionButton(art.background, minimise, false, true),
                QStringLiteral("minimise, pressed"));
    for (int level = 0; level <= 5; ++level)
        art.Program(kBmpSignalLevel0 + level, SignalPicture(level, false), QStringLiteral("signal %1").arg(level));
    art.Program(kBmpNoService, SignalPicture(0, true), QStringLiteral("no service"));
    static const char *types[] = {"EV-DO", "1X", "hybrid"};
    for (int type = 0; type < 3; ++type)
        art.Program(kBmpNetworkType0 + type, NetworkTypePicture(type), QString::fromLatin1(types[type]));
    art.Program(kBmpNewMessage, MessagePicture(false), QStringLiteral("new message"));
    art.Program(kBmpVoiceMail, MessagePicture(true), QStringLiteral("voice mail"));
    art.Program(kBmpLockState, LockPicture(), QStringLiteral("locked"));
    art.Program(kBmpConnected, ConnectedPicture(), QStringLiteral("connected"));
    art.Program(kBmpClockFace, ClockFace(), QStringLiteral("clock face"));
    art.Program(kBmpNoticeBackground, NoticeBackground(), QStringLiteral("notice"));
    art.Program(kIconApplication, ApplicationIcon(false), QStringLiteral("icon"));
    art.Program(kIconApplicationLocked, ApplicationIcon(true), QStringLiteral("icon, locked"));
    // Connected tray icons: (number, receiving, sending, simple).
    struct TrayIcon {
        int number;
        bool receiving, sending, simple;
    };
    for (TrayIcon icon :
         {TrayIcon{407, true, true, false}, TrayIcon{409, true, false, false}, TrayIcon{411, false, true, false},
          TrayIcon{410, false, false, false}, TrayIcon{412, true, true, true}, TrayIcon{413, false, false, true},
          TrayIcon{414, true, true, false}, TrayIcon{415, true, false, false}, TrayIcon{408, false, true, false},
          TrayIcon{416, false, false, false}})
        art.Program(icon.number, TrafficIcon(icon.receiving, icon.sending, icon.simple), QStringLiteral("tray"));

    // The toolbar and the dock.
    QSize tool(layout::kToolbarButtonWidth, layout::kToolbarButtonHeight);
    QSize dock(60, 56);
    struct Face {
        int up, down;
        QSize size;
        IconFn icon;
        const char *chinese, *english;
    };
    IconFn antenna = Antenna, handset = Handset, gear = Gear, question = QuestionMark, globe = Globe;
    IconFn globeLive = [](QPainter &p, const QRectF &box, const QColor &) { Globe(p, box, kGreen); };
    IconFn callRecords = [](QPainter &p, const QRectF &box, const QColor &color) {
        Handset(p, box.adjusted(0, 0, -box.width() * 0.25, -box.height() * 0.25), color);
        ListWithClock(p, box.adjusted(box.width() * 0.35, box.height() * 0.35, 0, 0), color);
    };
    IconFn write = [](QPainter &p, const QRectF &box, const QColor &color) {
        Envelope(p, box.adjusted(0, box.height() * 0.1, -box.width() * 0.2, 0), color, false);
        Pen(p, box.adjusted(box.width() * 0.45, -box.height() * 0.05, box.width() * 0.05, -box.height() * 0.4), color);
    };
    IconFn read = [](QPainter &p, const QRectF &box, const QColor &color) { Envelope(p, box, color, true); };
    IconFn book = Book;
    std::vector<Face> faces = {
        {kBmpNetUp, kBmpNetDown, tool, antenna, "上网", "Internet"},
        {kBmpDialUp, kBmpDialDown, tool, handset, "语音", "Voice"},
        {kBmpSettingUp, kBmpSettingDown, tool, gear, "设置", "Settings"},
        {kBmpHelpUp, kBmpHelpDown, tool, question, "帮助", "Help"},
        {kBmpPlexa1Up, kBmpPlexa1Down, dock, globe, "", ""},
        {kBmpPlexa2Up, kBmpPlexa2Down, dock, globeLive, "", ""},
        {kBmpDialRecordUp, kBmpDialRecordDown, dock, callRecords, "", ""},
        {kBmpSmsWriteUp, kBmpSmsWriteDown, dock, write, "", ""},
        {kBmpSmsReadUp, kBmpSmsReadDown, dock, read, "", ""},
        {kBmpPhonebookUp, kBmpPhonebookDown, dock, book, "", ""},
    };
    for (const Face &face : faces) {
        art.Skin(face.up, ToolFace(face.size, false, face.icon, QString::fromUtf8(face.chinese),
                                   QString::fromUtf8(face.english)));
        art.Skin(face.down, ToolFace(face.size, true, face.icon, QString::fromUtf8(face.chinese),
                                     QString::fromUtf8(face.english)));
    }
    art.Skin(kBmpConnectUp, ConnectPanelButton(true, false));
    art.Skin(kBmpConnectDown, ConnectPanelButton(true, true));
    art.Skin(kBmpDisconnectUp, ConnectPanelButton(false, false));
    art.Skin(kBmpDisconnectDown, ConnectPanelButton(false, true));
    art.Skin(kBmpLogo, OperatorLogo(QString(), false));
    art.Skin(kBmpLogoKT660, OperatorLogo(QStringLiteral("KT660"), false));
    art.Skin(kBmpLogoKV216Plus, OperatorLogo(QStringLiteral("KV216+"), true));
    art.Skin(kBmpLogoKV218Plus, OperatorLogo(QStringLiteral("KV218+"), true));
    art.Skin(kBmpLogoKT660Plus, OperatorLogo(QStringLiteral("KT660+"), false));
    art.Skin(kBmpSplash, Splash());

    // The dial pad.
    static const char *letters[] = {"", "", "ABC", "DEF", "GHI", "JKL", "MNO", "PQRS", "TUV", "WXYZ"};
    for (int digit = 0; digit <= 9; ++digit) {
        QString text = QString::number(digit);
        QString sub = QString::fromLatin1(letters[digit]);
        if (digit == 0) sub = QStringLiteral("+");
        art.Program(kBmpKeyDigit0Up + 2 * digit, DialKey(text, sub, kSky, false), QStringLiteral("key %1").arg(digit));
        art.Program(kBmpKeyDigit0Down + 2 * digit, DialKey(text, sub, kSky, true),
                    QStringLiteral("key %1, pressed").arg(digit));
    }
    art.Program(kBmpKeyStarUp, DialKey(QStringLiteral("*"), QString(), kSky, false), QStringLiteral("key *"));
    art.Program(kBmpKeyStarDown, DialKey(QStringLiteral("*"), QString(), kSky, true), QStringLiteral("key *, pressed"));
    art.Program(kBmpKeyHashUp, DialKey(QStringLiteral("#"), QString(), kSky, false), QStringLiteral("key #"));
    art.Program(kBmpKeyHashDown, DialKey(QStringLiteral("#"), QString(), kSky, true), QStringLiteral("key #, pressed"));
    struct Plain {
        int up, down;
        QColor hue;
        const char *role;
    };
    for (const Plain &key : {Plain{kBmpKeyCallUp, kBmpKeyCallDown, kGreen, "call/answer"},
                             Plain{kBmpKeyClearUp, kBmpKeyClearDown, kAccent, "clear"},
                             Plain{kBmpKeyHangUpUp, kBmpKeyHangUpDown, kRed, "hang up"},
                             Plain{kBmpKey1015Up, kBmpKey1015Down, kSky, "key 1015"},
                             Plain{kBmpKey1016Up, kBmpKey1016Down, kSky, "key 1016"},
                             Plain{kBmpKeyRedialUp, kBmpKeyRedialDown, QColor(0x3A, 0x7B, 0xD5), "redial"}}) {
        art.Program(key.up, DialKey(QString(), QString(), key.hue, false), QString::fromLatin1(key.role));
        art.Program(key.down, DialKey(QString(), QString(), key.hue, true),
                    QString::fromLatin1(key.role) + QStringLiteral(", pressed"));
    }
    art.Program(kBmpThreeWayUp, DialKey(QString(), QString(), kSky, false, QSize(216, 26)),
                QStringLiteral("three-way"));
    art.Program(kBmpThreeWayDown, DialKey(QString(), QString(), kSky, true, QSize(216, 26)),
                QStringLiteral("three-way, pressed"));
    return art;
}

// ---------------------------------------------------------------- contact sheet

// The main window put together from the pictures as the window places them,
// with sample texts where buttons and panels write their own.
QImage MainWindowMockup(const Art &art)
{
    QImage window = art.background.copy();
    QPainter p(&window);
    Smooth(p);
    auto draw = [&](int number, QPoint at) { p.drawImage(at, art.Find(number)); };
    auto stretch = [&](int number, QRect box) {
        p.drawImage(box, art.Find(number));
        // The kit's raised edge of a bordered button.
        p.setPen(QColor(0xFF, 0xFF, 0xFF));
        p.drawLine(box.topLeft(), box.topRight());
        p.drawLine(box.topLeft(), box.bottomLeft());
        p.setPen(QColor(0x80, 0x80, 0x80));
        p.drawLine(box.bottomLeft(), box.bottomRight());
        p.drawLine(box.topRight(), box.bottomRight());
    };
    draw(kBmpMinimiseUp, Px(layout::kMinimise).topLeft());
    draw(kBmpCloseUp, Px(layout::kClose).topLeft());
    QPoint voice = Px(layout::kVoiceButton).topLeft();
    QSize tool(layout::kToolbarButtonWidth, layout::kToolbarButtonHeight);
    int toolbar[] = {kBmpDialUp, kBmpNetUp, kBmpSettingUp, kBmpHelpUp};
    for (int i = 0; i < 4; ++i)
        stretch(toolbar[i], QRect(voice + QPoint(i * layout::kToolbarButtonPitch, 0), tool));
    int dock[] = {kBmpPlexa1Up, kBmpDialRecordUp, kBmpSmsWriteUp, kBmpSmsReadUp, kBmpPhonebookUp};
    for (int i = 0; i < 5; ++i)
        stretch(dock[i], Px(layout::kDockButton[i]));
    draw(kBmpPlexa1Up, Px(layout::kPortal).topLeft());
    draw(kBmpSignalLevel0 + 4, Px(layout::kSignal).topLeft());
    draw(kBmpNetworkType0 + 2, Px(layout::kNetworkType).topLeft());
    draw(kBmpNewMessage, Px(layout::kNewMessage).topLeft());
    draw(kBmpVoiceMail, Px(layout::kVoiceMail).topLeft());
    draw(kBmpLockState, Px(layout::kLock).topLeft());
    QRect clock = Px(layout::kClock).adjusted(-24, 0, 0, 0);
    draw(kBmpClockFace, clock.topLeft());
    p.setPen(Qt::black);
    p.setFont(DialogFont());
    p.drawText(QRect(clock.topLeft(), art.Find(kBmpClockFace).size()), Qt::AlignCenter,
               QStringLiteral("2026-12-13 15:20"));
    // The left connect panel: operator name and status text.
    QRect left = Px(layout::kLeftArea);
    p.fillRect(left, Qt::white);
    p.setPen(Qt::black);
    QFont font = DialogFont();
    p.setFont(font);
    p.drawText(left.adjusted(0, 12, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Orvane"));
    p.drawText(left.adjusted(10, 60, -10, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("开始时间: 15:02:11\n持续时间: 00:18:09\n发送: 1.24 MB\n接收: 18.6 MB"));
    // The right connect panel: logo and the Connect button.
    QRect right = Px(layout::kRightArea);
    p.fillRect(right, Qt::white);
    const QImage &connect = art.Find(kBmpConnectUp);
    QRect button(right.left() + (right.width() - connect.width()) / 2, right.bottom() - 10 - connect.height(),
                 connect.width(), connect.height());
    p.drawImage(QRect(right.left(), right.top(), right.width(), button.top() - right.top()),
                art.Find(kBmpLogoKV216Plus));
    p.drawImage(button.topLeft(), connect);
    QFont heavy = DialogFont();
    heavy.setPointSize(14);
    heavy.setWeight(QFont::Black);
    p.setFont(heavy);
    p.drawText(button, Qt::AlignCenter, QStringLiteral("连接"));
    return window;
}

QImage DialPadMockup(const Art &art)
{
    QImage panel(360, 300, QImage::Format_RGB32);
    panel.fill(Qt::white);
    QPainter p(&panel);
    Smooth(p);
    int k = 64, h = 26;
    int left = (panel.width() - (3 * k + 24)) / 2, top = 12;
    int grid[6][3] = {{kBmpKeyCallUp, kBmpKeyClearUp, kBmpKeyHangUpUp},
                      {197, 199, 201},
                      {203, 205, 207},
                      {209, 211, 213},
                      {kBmpKeyStarUp, kBmpKeyDigit0Up, kBmpKeyHashUp},
                      {kBmpKey1015Up, kBmpKey1016Up, kBmpKeyRedialUp}};
    const char *texts[6][3] = {{"呼出/接听", "取消", "挂断"}, {}, {}, {}, {}, {"", "", "重拨"}};
    p.setFont(DialogFont());
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 3; ++col) {
            QRect box(left + col * (k + 12), top + row * (h + 4), k, h);
            p.drawImage(box.topLeft(), art.Find(grid[row][col]));
            if (texts[row][col]) {
                p.setPen(Qt::black);
                p.drawText(box, Qt::AlignCenter, QString::fromUtf8(texts[row][col]));
            }
        }
    QRect threeWay(left, top + 6 * (h + 4), 3 * k + 24, h);
    p.drawImage(threeWay.topLeft(), art.Find(kBmpThreeWayUp));
    p.drawText(threeWay, Qt::AlignCenter, QStringLiteral("呼叫第三方"));
    return panel;
}

QImage ContactSheet(const Art &art)
{
    QImage window = MainWindowMockup(art);
    QImage dialPad = DialPadMockup(art);
    const int columnWidth = 190, margin = 16;
    int columns = 6;
    int width = std::max(window.width() + dialPad.width() + 3 * margin, columns * columnWidth + 2 * margin);
    // Lay the tiles out first to know the height.
    struct Tile {
        QPoint at;
        const Picture *picture;
        QSize shown;
    };
    std::vector<Tile> tiles;
    int x = margin, y = std::max(window.height(), dialPad.height()) + 3 * margin, rowHeight = 0;
    for (const Picture &picture : art.pictures) {
        if (&picture == &art.pictures.front()) continue; // the background is in the window
        QSize shown = picture.image.size();
        if (shown.width() > columnWidth - 10) shown.scale(columnWidth - 10, 1000, Qt::KeepAspectRatio);
        if (picture.image.width() <= 40 && picture.image.height() <= 40) shown *= 2;
        int tileWidth = std::max(columnWidth, ((shown.width() + 10 + columnWidth - 1) / columnWidth) * columnWidth);
        if (x + tileWidth > width - margin) {
            x = margin;
            y += rowHeight + 8;
            rowHeight = 0;
        }
        tiles.push_back({QPoint(x, y), &picture, shown});
        rowHeight = std::max(rowHeight, shown.height() + 22);
        x += tileWidth;
    }
    QImage sheet(width, y + rowHeight + margin, QImage::Format_RGB32);
    sheet.fill(QColor(0x8C, 0x96, 0xA3));
    QPainter p(&sheet);
    Smooth(p);
    p.drawImage(margin, margin, window);
    p.drawImage(window.width() + 2 * margin, margin, dialPad);
    p.setFont(Font(11));
    for (const Tile &tile : tiles) {
        p.setRenderHint(QPainter::SmoothPixmapTransform, tile.shown.width() < tile.picture->image.width());
        p.drawImage(QRect(tile.at, tile.shown), tile.picture->image);
        p.setPen(Qt::white);
        p.drawText(QRect(tile.at.x(), tile.at.y() + tile.shown.height() + 2, columnWidth * 2, 16),
                   Qt::AlignLeft | Qt::AlignTop, tile.picture->label);
    }
    return sheet;
}

bool Save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    // Pictures without transparency are kept as 24-bit files.
    bool saved = (image.hasAlphaChannel() ? image : image.convertToFormat(QImage::Format_RGB888)).save(path);
    std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString sheet;
    int at = args.indexOf(QStringLiteral("--sheet"));
    if (at >= 0 && at + 1 < args.size()) {
        sheet = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: skinart <source root> [--sheet <file.png>]\n");
        return 2;
    }
    QString root = args[0] + QLatin1Char('/');
    DialogBaseUnits units = Units();
    std::printf("dialog base units %d x %d: main window %d x %d pixels\n", units.cx, units.cy,
                Px(layout::kWindow).width(), Px(layout::kWindow).height());
    Art art = DrawAll();
    bool ok = true;
    for (const Picture &picture : art.pictures)
        ok = Save(picture.image, root + picture.path) && ok;
    if (!sheet.isEmpty()) ok = Save(ContactSheet(art), sheet) && ok;
    return ok ? 0 : 1;
}
