// The skin folder's pictures and the main window's background: the labelled
// toolbar faces, the pill buttons of the connect panel, the background with
// its colour key, the operator logos and the splash.
#include "Pictures.h"

#include "carddash/ui/MainSkinLayout.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace skinart {

namespace layout = carddash::ui::main_layout;

namespace {

// Gives a picture rounded corners in the colour key: the outline is decided
// per pixel (no smoothing), so every pixel outside is the pure key colour and
// no pixel inside is a blend with it; the pixels along the outline become a
// one-pixel frame. Works on the pixels (radius in units).
QImage CutOutline(const QImage &picture, qreal radius)
{
    const qreal scale = picture.devicePixelRatio();
    QImage inside(picture.size(), QImage::Format_Grayscale8);
    inside.fill(0);
    {
        QPainter p(&inside);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, picture.width(), picture.height()), radius * scale, radius * scale);
        p.fillPath(shape, Qt::white);
    }
    auto in = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < inside.width() && y < inside.height() && inside.constScanLine(y)[x] > 127;
    };
    QImage cut = picture.convertToFormat(QImage::Format_RGB32);
    cut.setDevicePixelRatio(scale);
    for (int y = 0; y < cut.height(); ++y)
        for (int x = 0; x < cut.width(); ++x) {
            if (!in(x, y))
                cut.setPixel(x, y, kColourKey.rgb());
            else if (!in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1))
                cut.setPixel(x, y, kNavy.rgb());
        }
    return cut;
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

// A face greyed out as a disabled button shows it: its colours gone and
// its contrast lowered towards white, the icon and the words still legible.
QImage GreyedOut(const QImage &face)
{
    QImage grey = face.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int level = qGray(row[x]);
            const int pale = 255 - (255 - level) * 45 / 100;
            row[x] = qRgb(pale, pale, std::min(255, pale + 4));
        }
    }
    grey.setDevicePixelRatio(face.devicePixelRatio());
    return grey;
}

} // namespace

// A labelled toolbar button: a light face, the icon and its label in the
// variant's language under it. Pressed: deeper face, everything one pixel
// down. Without a label the icon fills the face. Disabled: greyed out.
QImage ToolFace(QSize size, FaceState state, const IconFn &icon, const QString &label)
{
    QImage image = Canvas(size);
    QPainter p(&image);
    Smooth(p);
    const bool pressed = state == FaceState::Pressed;
    QLinearGradient face(0, 0, 0, size.height());
    if (pressed) {
        face.setColorAt(0, QColor(0xB9, 0xD6, 0xF5));
        face.setColorAt(1, QColor(0xDC, 0xEA, 0xFA));
    } else {
        face.setColorAt(0, QColor(0xFF, 0xFF, 0xFF));
        face.setColorAt(0.5, QColor(0xEE, 0xF5, 0xFD));
        face.setColorAt(1, QColor(0xCF, 0xE2, 0xF7));
    }
    p.fillRect(Bounds(image), face);
    qreal shift = pressed ? 1 : 0;
    bool labelled = !label.isEmpty();
    qreal iconSize = labelled ? size.height() * 0.46 : size.height() * 0.62;
    QRectF iconBox((size.width() - iconSize) / 2 + shift, (labelled ? 4 : (size.height() - iconSize) / 2) + shift,
                   iconSize, iconSize);
    icon(p, iconBox, pressed ? kDeepBlue : kBlue);
    if (labelled) {
        p.setPen(kDeepBlue);
        p.setFont(WordsFont(CurrentVariant().english ? 11 : 12, QFont::Bold));
        p.drawText(QRectF(shift, iconBox.bottom() + 2, size.width(), size.height() - iconBox.bottom() - 4),
                   Qt::AlignHCenter | Qt::AlignVCenter, label);
    }
    p.end();
    return state == FaceState::Disabled ? GreyedOut(image) : image;
}

// A wide pill on white for a button whose text the button draws itself
// (the connect panel writes it in white): faces deep enough to read it.
QImage PillFace(QSize size, const QColor &hue, bool pressed, const QColor &around)
{
    QImage image = Canvas(size);
    image.fill(around);
    QPainter p(&image);
    Smooth(p);
    QRectF body = Bounds(image).adjusted(1, 1, -1, -2);
    qreal radius = body.height() / 2;
    // A soft shadow under the pill.
    if (!pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 28));
        p.drawRoundedRect(body.translated(0, 1.5), radius, radius);
    } else {
        body.translate(0, 1);
    }
    // Deep enough for the white text the button writes on it.
    QColor light = hue.lighter(pressed ? 105 : 125);
    QColor mid = hue.darker(pressed ? 120 : 108);
    QLinearGradient face(0, body.top(), 0, body.bottom());
    face.setColorAt(0, pressed ? mid : light);
    face.setColorAt(1, pressed ? light : mid);
    p.setBrush(face);
    p.setPen(QPen(hue.darker(125), 1.2));
    p.drawRoundedRect(body, radius, radius);
    // The gloss on the upper half.
    if (!pressed) {
        QRectF gloss(body.left() + radius * 0.5, body.top() + 2, body.width() - radius, body.height() * 0.42);
        QLinearGradient shine(0, gloss.top(), 0, gloss.bottom());
        shine.setColorAt(0, QColor(255, 255, 255, 110));
        shine.setColorAt(1, QColor(255, 255, 255, 10));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawRoundedRect(gloss, gloss.height() / 2, gloss.height() / 2);
    }
    return image;
}

QImage MainBackground()
{
    QSize size = Px(layout::kWindow).size();
    QImage image = Canvas(size);
    QPainter p(&image);
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, QColor(0xEE, 0xF4, 0xFC));
    body.setColorAt(1, QColor(0xD9, 0xE7, 0xF7));
    p.fillRect(Bounds(image), body);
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
    // Up to the minimise button.
    QRectF nameBox(32, title.top(), Px(layout::kMinimise).left() - 40, title.height());
    p.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmar"));
    int nameWidth = QFontMetrics(p.font()).horizontalAdvance(QStringLiteral("Velmar"));
    p.setPen(QColor(0xBF, 0xD9, 0xF5));
    p.setFont(WordsFont(12));
    p.drawText(nameBox.adjusted(nameWidth + 8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
               Words("高速无线数据卡  ·  CDMA 1X / EV-DO", "High-speed wireless data card  ·  CDMA 1X / EV-DO"));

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
    p.setFont(WordsFont(11));
    p.setPen(QColor(0x5E, 0x7E, 0xA8));
    p.drawText(brand.translated(0, 18), Qt::AlignLeft | Qt::AlignVCenter,
               Words("无线宽带 随身上网", "Mobile broadband"));
    p.setFont(WordsFont(9.5));
    p.drawText(brand.translated(0, 35), Qt::AlignLeft | Qt::AlignVCenter, Words("随时随地", "wherever you go"));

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

QImage ConnectPanelButton(bool connect, bool pressed)
{
    return PillFace(QSize(150, 40), connect ? kGreen : kRed, pressed);
}

QImage OperatorLogo(const QString &model, bool usb)
{
    QImage image = Canvas(QSize(352, 236));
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
    p.setFont(WordsFont(CurrentVariant().english ? 15 : 16));
    p.drawText(QPointF(94, 96), Words("无线宽带 · 随时随地", "Mobile broadband anywhere"));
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
    QImage image = Canvas(QSize(400, 240));
    QPainter p(&image);
    Smooth(p);
    QLinearGradient sky(0, 0, 400, 240);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(0.5, kDeepBlue);
    sky.setColorAt(1, kSky);
    p.fillRect(Bounds(image), sky);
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
    p.setFont(WordsFont(CurrentVariant().english ? 17 : 19, QFont::Bold));
    p.drawText(QPoint(31, 154), Words("高速无线数据卡", "High-speed wireless data card"));
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(31, 168, 120, 168);
    p.fillRect(QRect(0, 204, 400, 36), QColor(0, 0, 0, 70));
    p.setPen(QColor(0xE6, 0xEF, 0xFA));
    p.setFont(Font(12));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orlinq USB Modem Dialer"));
    p.setFont(WordsFont(12));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignRight, Words("正在启动…", "Starting…"));
    return image;
}

} // namespace skinart
