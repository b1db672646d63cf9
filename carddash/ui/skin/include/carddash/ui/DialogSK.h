// CDialogSK: the skinned dialog. A background picture drawn at the top
// left, tiled, centred or stretched; one colour of the window cut out
// (pure green for the main window) so that its shape is the picture's; and
// a press anywhere on the background moves the window.
//
// The colour is cut out as a window mask. Where the system has layered
// windows (the NT family from 5.0) the mask follows the drawn window; on
// the 9x family a region built once, at the first paint, from the raw
// picture does it instead, as those systems always did.
#pragma once

#include "carddash/ui/WindowBase.h"

#include <QImage>
#include <QRegion>

namespace carddash::ui {

constexpr int kBackgroundTopLeft = 0;
constexpr int kBackgroundTile = 1;
constexpr int kBackgroundCentre = 2;
constexpr int kBackgroundStretch = 3;
constexpr int kBackgroundResize = 4; // top left, and the window takes the picture's size

// Draws the background picture into a client area of the given size.
void PaintBackground(QPainter &painter, const QImage &picture, int style, QSize client);
// The pixels of the image that are not the colour, as a region.
QRegion RegionWithoutColor(const QImage &image, ColorRef color);
// Whether the layered-window colour key exists on the platform version in
// force (platform/OsVersion.h).
bool LayeredWindowsAvailable();

class CDialogSK : public CDialogBase {
public:
    explicit CDialogSK(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    // The program's picture of the number.
    void SetBackgroundBitmap(int resourceNumber);
    void SetBackgroundImage(const QImage &picture);
    void SetBackgroundStyle(int style);
    void EnableDragMove(bool enable) { m_dragMove = enable; }
    // Stores the colour (0 when disabled) and cuts it out of the window
    // (or stops cutting). False when the system has no layered windows;
    // on the 9x family the region still cuts it.
    bool SetTransparentColor(ColorRef color, bool enable);

    const QImage &Background() const { return m_background; }
    int BackgroundStyle() const { return m_style; }
    bool DragMove() const { return m_dragMove; }
    bool RegionMode() const { return m_regionMode; }
    bool RegionPending() const { return m_regionPending; }
    ColorRef TransparentColor() const { return m_transparent; }
    bool ColorKeyOn() const { return m_colorKey; }
    // The window's shape as it stands (empty: the whole window).
    QRegion WindowShape() const { return mask(); }
    // The client area as drawn (background only), for the colour key and tests.
    QImage RenderBackground() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void ApplyColorKey();
    void BuildPendingRegion();

    QImage m_background;
    int m_style = kBackgroundTopLeft;
    bool m_dragMove = true;
    bool m_regionMode;
    bool m_regionPending = true;
    ColorRef m_transparent = 0;
    bool m_keyWanted = false; // a colour is to be cut out
    bool m_colorKey = false;  // ... by the mask that follows the drawn window
    // Manual dragging where the window system cannot move the window.
    bool m_dragging = false;
    QPoint m_dragOffset;
};

} // namespace carddash::ui
