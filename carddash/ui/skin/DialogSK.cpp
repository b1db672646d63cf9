// The skinned dialog: background, colour key, drag to move.
#include "carddash/ui/DialogSK.h"

#include "carddash/ui/QtText.h"
#include "carddash/ui/SkinStore.h"
#include "platform/OsVersion.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace carddash::ui {

void PaintBackground(QPainter &painter, const QImage &picture, int style, QSize client)
{
    if (picture.isNull()) return;
    // Sizes in units of the layout: a picture of twice the size (for a
    // scaled screen) covers what its plain partner covers.
    const QSize size = picture.deviceIndependentSize().toSize();
    switch (style) {
    case kBackgroundTile:
        for (int y = 0; y < client.height(); y += size.height())
            for (int x = 0; x < client.width(); x += size.width())
                painter.drawImage(x, y, picture);
        break;
    case kBackgroundCentre:
        painter.drawImage((client.width() - size.width()) / 2, (client.height() - size.height()) / 2, picture);
        break;
    case kBackgroundStretch:
        // A plain stretch keeps the key colour pure at the edges of the
        // shape (smoothing would blend it into its neighbours).
        painter.drawImage(QRect(QPoint(0, 0), client), picture);
        break;
    default: {
        const QSize shown = client.boundedTo(size);
        painter.drawImage(QRect(QPoint(0, 0), shown), picture, QRect(QPoint(0, 0), shown * picture.devicePixelRatio()));
        break;
    }
    }
}

QRegion RegionWithoutColor(const QImage &image, ColorRef color)
{
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QRgb key = ToQColor(color).rgb() & 0xFFFFFF;
    std::vector<QRect> runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            while (x < pixels.width() && (row[x] & 0xFFFFFF) == key)
                ++x;
            int start = x;
            while (x < pixels.width() && (row[x] & 0xFFFFFF) != key)
                ++x;
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

bool LayeredWindowsAvailable()
{
    platform::OsVersion version = platform::GetOsVersion();
    return version.ntPlatform && version.major >= 5;
}

CDialogSK::CDialogSK(QWidget *parent, Qt::WindowFlags flags)
    : CDialogBase(parent, flags), m_regionMode(!platform::GetOsVersion().ntPlatform)
{
}

void CDialogSK::SetBackgroundBitmap(int resourceNumber)
{
    SetBackgroundImage(ProgramBitmap(resourceNumber));
}

void CDialogSK::SetBackgroundImage(const QImage &picture)
{
    m_background = picture;
    // In the Resize style the window first takes the picture's layout size, so the mask that
    // ApplyColorKey computes next matches the new size.
    if (m_style == kBackgroundResize && !m_background.isNull()) resize(m_background.deviceIndependentSize().toSize());
    ApplyColorKey();
    update();
}

void CDialogSK::SetBackgroundStyle(int style)
{
    m_style = style;
    if (m_style == kBackgroundResize && !m_background.isNull()) resize(m_background.deviceIndependentSize().toSize());
    ApplyColorKey();
    update();
}

bool CDialogSK::SetTransparentColor(ColorRef color, bool enable)
{
    // Turning the key off also resets the stored colour to 0. m_keyWanted is recorded even where
    // layered windows are missing, so BuildPendingRegion can still cut the colour in region mode.
    m_transparent = enable ? color : 0;
    m_keyWanted = enable;
    if (!LayeredWindowsAvailable()) return false;
    m_colorKey = enable;
    if (enable)
        ApplyColorKey();
    else
        clearMask();
    update();
    return true;
}

QImage CDialogSK::RenderBackground() const
{
    // The mask comes from what paintEvent shows at the current size: window colour with the
    // picture over it. Window-coloured areas are cut only if that colour equals the key.
    QImage client(size(), QImage::Format_RGB32);
    client.fill(palette().color(QPalette::Window));
    QPainter painter(&client);
    PaintBackground(painter, m_background, m_style, size());
    return client;
}

void CDialogSK::ApplyColorKey()
{
    // With the key off or no picture, the current mask is left as it is.
    if (!m_colorKey || m_background.isNull()) return;
    setMask(RegionWithoutColor(RenderBackground(), m_transparent));
}

void CDialogSK::BuildPendingRegion()
{
    // Only a colour that was asked for is cut: a dialog that never set one
    // keeps its black pixels.
    QRegion shape(rect());
    if (m_keyWanted && !m_background.isNull()) {
        // Of the picture at its own size, only the part inside the window counts. Subtracting the
        // non-key region from that rectangle leaves the key pixels, and these are removed from the
        // whole window shape.
        const QImage own = AtOwnSize(m_background);
        QImage visible = own.copy(QRect(QPoint(0, 0), size()).intersected(own.rect()));
        shape -= QRegion(visible.rect()) - RegionWithoutColor(visible, m_transparent);
    }
    setMask(shape);
    m_regionPending = false;
}

void CDialogSK::paintEvent(QPaintEvent *)
{
    // In region mode the shape is built lazily, on the first paint after it is marked pending.
    if (m_regionMode && m_regionPending) BuildPendingRegion();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    PaintBackground(painter, m_background, m_style, size());
}

void CDialogSK::resizeEvent(QResizeEvent *event)
{
    CDialogBase::resizeEvent(event);
    ApplyColorKey();
    if (!m_background.isNull()) update();
}

void CDialogSK::mousePressEvent(QMouseEvent *event)
{
    if (!m_dragMove || event->button() != Qt::LeftButton) return CDialogBase::mousePressEvent(event);
    // The window system moves the window where it can; without a window
    // manager the dialog follows the mouse itself.
    QWindow *window = windowHandle();
    // When the window system takes over the move, no drag of our own starts and the move and
    // release events pass to the base.
    if (window && window->startSystemMove()) return;
    m_dragging = true;
    // The offset is measured from the frame, not the client area, because move() places the frame.
    // A press at (500,300) with the frame at (400,250) keeps (100,50); the mouse at (520,310) then
    // moves the frame to (420,260).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDialogSK::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        return;
    }
    CDialogBase::mouseMoveEvent(event);
}

void CDialogSK::mouseReleaseEvent(QMouseEvent *event)
{
    // A release ends only a drag this dialog started itself.
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        return;
    }
    CDialogBase::mouseReleaseEvent(event);
}

} // namespace carddash::ui
