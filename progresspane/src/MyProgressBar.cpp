// The bar: its image, its scrolling copies and its edge.
#include "MyProgressBar.h"

#include "PaneConstants.h"

#include <QPainter>
#include <QTimerEvent>

namespace progresspane {
namespace {

// The system's three-dimensional edge colours.
const QColor kShadow(0xA0, 0xA0, 0xA0);
const QColor kDarkShadow(0x69, 0x69, 0x69);
const QColor kLight(0xE3, 0xE3, 0xE3);
const QColor kHighlight(0xFF, 0xFF, 0xFF);

// Two nested one-pixel frames: the outer one on rect, the inner one inset by one pixel.
void DrawEdge(QPainter &painter, const QRect &rect, const QColor &outerTopLeft, const QColor &outerBottomRight,
              const QColor &innerTopLeft, const QColor &innerBottomRight)
{
    auto frame = [&painter](QRect r, const QColor &topLeft, const QColor &bottomRight) {
        painter.setPen(topLeft);
        // The top-left lines stop one pixel short of the far corners, which the bottom-right
        // lines, drawn after them, then cover.
        painter.drawLine(r.left(), r.bottom() - 1, r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right() - 1, r.top());
        painter.setPen(bottomRight);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.right(), r.top());
    };
    frame(rect, outerTopLeft, outerBottomRight);
    frame(rect.adjusted(1, 1, -1, -1), innerTopLeft, innerBottomRight);
}

} // namespace

void DrawSunkenEdge(QPainter &painter, const QRect &rect)
{
    // A sunken edge is dark at the top left and light at the bottom right; the raised edge below
    // reverses this.
    DrawEdge(painter, rect, kShadow, kHighlight, kDarkShadow, kLight);
}

void DrawRaisedEdge(QPainter &painter, const QRect &rect)
{
    DrawEdge(painter, rect, kLight, kDarkShadow, kHighlight, kShadow);
}

CMyProgressBar::CMyProgressBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QString::number(kBarControlId));
    // The widget paints every pixel itself, since paintEvent fills its whole rect first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CMyProgressBar::StartAnimation()
{
    m_timer.start(kBarTimerMs, this);
}

void CMyProgressBar::StopAnimation()
{
    m_timer.stop();
}

void CMyProgressBar::timerEvent(QTimerEvent *event)
{
    // Timers other than the bar's own go to the base class.
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_scroll.Step();
    update();
}

void CMyProgressBar::BuildImage()
{
    const int width = BarImageWidth(this->width());
    const int height = this->height();
    std::vector<Rgb> columns = BarImageColumns(width);
    // Sizes are clamped to 1 so that the image is never null and paintEvent does not rebuild it on
    // every paint.
    m_image = QImage(width > 0 ? width : 1, height > 0 ? height : 1, QImage::Format_RGB32);
    m_image.fill(palette().color(QPalette::Window));
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
        const QRgb colour = qRgb(columns[x].r, columns[x].g, columns[x].b);
        for (int y = 0; y < height; ++y)
            m_image.setPixel(x, y, colour);
    }
}

void CMyProgressBar::paintEvent(QPaintEvent *)
{
    // The image is built on the first paint, at the size the widget has then.
    if (m_image.isNull()) BuildImage();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    const int width = BarImageWidth(this->width());
    for (const BarCopy &copy : m_scroll.Layout(width)) {
        if (copy.width <= 0) continue;
        painter.drawImage(QPoint(copy.destX, 0), m_image, QRect(copy.sourceX, 0, copy.width, m_image.height()));
    }
    // The edge is drawn last, over the bar's copies.
    DrawSunkenEdge(painter, rect());
}

} // namespace progresspane
