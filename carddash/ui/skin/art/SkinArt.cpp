// Draws the pictures of the skin kit: the notice's background, the splash,
// the close and minimise buttons and the application icon. Rerun it after
// changing a picture here and commit what it writes:
//
//   QT_QPA_PLATFORM=offscreen skinart <source root>
//
// Program pictures go to carddash/ui/skin/bitmaps/<number>.bmp (built into
// the program), skin files to Localize/resource/<name>.bmp. One palette for
// all: deep blue, sky blue and white with an orange accent.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

const QColor kDeepBlue(0x12, 0x3E, 0x7A);
const QColor kBlue(0x1F, 0x5F, 0xB0);
const QColor kSky(0x5B, 0xA3, 0xE6);
const QColor kPale(0xE8, 0xF1, 0xFB);
const QColor kLine(0x7F, 0xA9, 0xD8);
const QColor kAccent(0xF3, 0x9C, 0x12);

QFont Font(int pixels, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixels);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// Rising signal bars in a box, the suite's emblem.
void DrawBars(QPainter &p, const QRectF &box, const QColor &color, int filled = 4)
{
    const int bars = 4;
    qreal gap = box.width() / (bars * 3 - 1);
    qreal width = gap * 2;
    for (int i = 0; i < bars; ++i) {
        qreal height = box.height() * (i + 1) / bars;
        QRectF bar(box.left() + i * (width + gap), box.bottom() - height, width, height);
        QColor fill = color;
        if (i >= filled) fill.setAlpha(90);
        p.setBrush(fill);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(bar, width / 4, width / 4);
    }
}

QImage NoticeBackground()
{
    QImage image(181, 116, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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
    // A soft wave in the corner.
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

QImage Splash()
{
    QImage image(400, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient sky(0, 0, 400, 240);
    sky.setColorAt(0, kDeepBlue);
    sky.setColorAt(1, kSky);
    p.fillRect(image.rect(), sky);
    // Radio waves from the right.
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
    p.setFont(Font(19, QFont::Bold));
    p.drawText(QPoint(31, 154), QStringLiteral("高速无线数据卡"));
    p.setPen(QPen(kAccent, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(31, 168, 120, 168);
    // The foot strip.
    p.fillRect(QRect(0, 204, 400, 36), QColor(0, 0, 0, 70));
    p.setPen(QColor(0xE6, 0xEF, 0xFA));
    p.setFont(Font(12));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Orlinq USB Modem Dialer"));
    p.drawText(QRect(28, 204, 344, 36), Qt::AlignVCenter | Qt::AlignRight, QStringLiteral("正在启动…"));
    return image;
}

// A round caption button on the dark band of the main window's top edge.
QImage CaptionButton(bool close, bool pressed)
{
    QImage image(19, 19, QImage::Format_RGB32);
    image.fill(kDeepBlue);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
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

QImage ApplicationIcon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(0, 0, 32, 32);
    face.setColorAt(0, kSky);
    face.setColorAt(1, kDeepBlue);
    p.setBrush(face);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 7, 7);
    DrawBars(p, QRectF(7, 8, 18, 16), Qt::white);
    return image;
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
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: skinart <source root>\n");
        return 2;
    }
    QString root = QString::fromLocal8Bit(argv[1]);
    QString program = root + QStringLiteral("/carddash/ui/skin/bitmaps/");
    QString skin = root + QStringLiteral("/Localize/resource/");
    bool ok = Save(NoticeBackground(), program + QStringLiteral("266.bmp")) &&
              Save(CaptionButton(true, false), program + QStringLiteral("139.bmp")) &&
              Save(CaptionButton(true, true), program + QStringLiteral("140.bmp")) &&
              Save(CaptionButton(false, false), program + QStringLiteral("142.bmp")) &&
              Save(CaptionButton(false, true), program + QStringLiteral("144.bmp")) &&
              Save(ApplicationIcon(), program + QStringLiteral("128.png")) &&
              Save(Splash(), skin + QStringLiteral("Splash.bmp"));
    return ok ? 0 : 1;
}
