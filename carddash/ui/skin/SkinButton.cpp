// The picture button of the skin.
#include "carddash/ui/SkinButton.h"

#include "carddash/ui/QtText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <qdrawutil.h>

namespace carddash::ui {

// Chooses the picture, edge and text style in a fixed order of priority: held down, then disabled,
// then pushed, then normal. A held-down button that is also disabled therefore shows the pressed
// picture, sunken and with plain text. Only the disabled case embosses its text. When border is
// false, every case gets SkinEdge::None.
SkinButtonLook ChooseSkinLook(bool heldDown, bool enabled, bool pushed, bool border)
{
    if (heldDown) return {SkinPicture::Pressed, border ? SkinEdge::Sunken : SkinEdge::None, false};
    if (!enabled) return {SkinPicture::Disabled, border ? SkinEdge::Raised : SkinEdge::None, true};
    if (pushed) return {SkinPicture::Pressed, border ? SkinEdge::Sunken : SkinEdge::None, false};
    return {SkinPicture::Normal, border ? SkinEdge::Raised : SkinEdge::None, false};
}

// Every pixel that is not pure white belongs to the region, and white pixels are left out; alpha
// is ignored by the 0xFFFFFF mask. A null mask or an all-white one gives an empty region.
QRegion RegionFromMask(const QImage &mask)
{
    if (mask.isNull()) return {};
    // RGB32 gives every row 32-bit pixels, so a scan line can be read as QRgb whatever format the
    // file was saved in.
    QImage pixels = mask.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> runs;
    for (int y = 0; y < pixels.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        int x = 0;
        while (x < pixels.width()) {
            // Skips the white pixels, then the next loop takes the run of non-white ones. A row W
            // W B B W B gives the rectangles (2,y,2,1) and (5,y,1,1).
            while (x < pixels.width() && (row[x] & 0xFFFFFF) == 0xFFFFFF)
                ++x;
            int start = x;
            while (x < pixels.width() && (row[x] & 0xFFFFFF) != 0xFFFFFF)
                ++x;
            // After trailing white pixels start equals x, so no empty rectangle is added.
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    // Rows of one pixel, sorted top to bottom and left to right: the order
    // setRects needs.
    if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

// The text colour stays the palette's button text until SetTextColor is called. StrongFocus lets
// the button take focus from tab and click, which brings keyPressEvent and focusOutEvent into
// play.
CxSkinButton::CxSkinButton(QWidget *parent) : QAbstractButton(parent)
{
    m_textColor = palette().color(QPalette::ButtonText);
    setFocusPolicy(Qt::StrongFocus);
}

// A zero number leaves that face empty. A missing disabled face falls back to the normal picture.
// drawMode values above 1 become kDrawTile, values below 0 become kDrawOwnSize, and 0 or 1 are
// kept as given.
void CxSkinButton::SetSkinBitmaps(int normal, int pressed, int disabled, int mask, int drawMode, int border)
{
    // Clearing first keeps a face whose number is now zero from showing the previous skin's
    // picture.
    m_normal.Clear();
    m_pressed.Clear();
    m_disabled.Clear();
    m_mask.Clear();
    if (normal) m_normal.LoadSkinBitmap(normal);
    if (pressed) m_pressed.LoadSkinBitmap(pressed);
    if (disabled)
        m_disabled.LoadSkinBitmap(disabled);
    else if (normal)
        m_disabled.LoadSkinBitmap(normal);
    m_drawMode = drawMode > 1 ? kDrawTile : drawMode < 0 ? kDrawOwnSize : drawMode;
    m_border = border;
    if (mask) {
        // AtOwnSize brings a doubled partner back to one pixel per unit, so the region's
        // coordinates are widget coordinates.
        m_mask.LoadImage(AtOwnSize(ProgramBitmap(mask)));
        m_region = RegionFromMask(m_mask.Image());
        // Only in own-size mode does the button take the mask's size; stretched and tiled buttons
        // keep their widget size. setMask then clips painting and mouse input to the non-white
        // pixels.
        if (m_drawMode == kDrawOwnSize && !m_mask.IsNull()) resize(m_mask.Size());
        setMask(m_region);
    } else {
        // Without a mask, both the stored region and the widget mask are cleared, so an earlier
        // skin's shape does not linger.
        m_region = QRegion();
        clearMask();
    }
    update();
}

const CMyBitmap &CxSkinButton::Picture(SkinPicture which) const
{
    // Any value other than Pressed or Disabled gives the normal face, which may be empty.
    switch (which) {
    case SkinPicture::Pressed:
        return m_pressed;
    case SkinPicture::Disabled:
        return m_disabled;
    default:
        return m_normal;
    }
}

void CxSkinButton::SetTipText(const std::string &text)
{
    setToolTip(FromAnsi(text));
}

void CxSkinButton::SetTextColor(ColorRef color)
{
    m_textColor = ToQColor(color);
    update();
}

// Returns early when already held, so no repaint happens. Clearing m_tracking stops focusOutEvent
// from calling setDown(false) for a press the hold has replaced.
void CxSkinButton::HoldDown()
{
    if (m_heldDown) return;
    m_tracking = false;
    m_heldDown = true;
    update();
}

void CxSkinButton::Release()
{
    // setDown(false) also clears a down state QAbstractButton set from a press made before the
    // hold.
    if (!m_heldDown) return;
    m_heldDown = false;
    setDown(false);
    update();
}

void CxSkinButton::DrawPicture(QPainter &painter, const QImage &picture) const
{
    QRect area = rect();
    if (m_drawMode == kDrawTile) {
        // Tiling skips the mask cut, although the widget mask set in SetSkinBitmaps still clips
        // it.
        painter.drawTiledPixmap(area, QPixmap::fromImage(picture));
        return;
    }
    if (!m_mask.IsNull()) {
        // The picture where the mask is black, what lies behind the button
        // where it is white.
        QImage shown = AtOwnSize(picture).convertToFormat(QImage::Format_ARGB32);
        QImage mask = m_mask.Image().convertToFormat(QImage::Format_RGB32);
        if (m_drawMode == kDrawStretch) {
            shown = shown.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Fast scaling keeps mask pixels either pure white or not. Smooth scaling would blend
            // the edges into greys that no longer compare equal to white.
            mask = mask.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        }
        // The loops stop at the smaller of the two sizes. Where picture and mask differ in size,
        // only the overlap is cut and the rest of the picture is drawn as it is.
        for (int y = 0; y < shown.height() && y < mask.height(); ++y) {
            QRgb *row = reinterpret_cast<QRgb *>(shown.scanLine(y));
            const QRgb *cut = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            for (int x = 0; x < shown.width() && x < mask.width(); ++x)
                if ((cut[x] & 0xFFFFFF) == 0xFFFFFF) row[x] = 0;
        }
        painter.drawImage(0, 0, shown);
        return;
    }
    if (m_drawMode == kDrawStretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(area, picture);
    } else {
        // An image with a device pixel ratio of 2 is drawn at its unit size.
        painter.drawImage(0, 0, picture);
    }
}

void CxSkinButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    SkinButtonLook look = CurrentLook();
    const CMyBitmap &picture = Picture(look.picture);
    // An empty face falls back to a plain fill in the button colour, so the button still shows.
    if (picture.IsNull())
        painter.fillRect(rect(), palette().color(QPalette::Button));
    else
        DrawPicture(painter, picture.Image());
    // The Windows-style panel is drawn after the picture so that the edge lies on top of it.
    if (look.edge != SkinEdge::None) qDrawWinPanel(&painter, rect(), palette(), look.edge == SkinEdge::Sunken);
    if (text().isEmpty()) return;
    if (look.embossedText) {
        // Centred by the average character width of the text's bytes, as
        // the grey string of a disabled button always was.
        QFontMetrics metrics(font());
        int characters = static_cast<int>(ToAnsi(text()).size());
        // Example: a width of 80, 4 bytes and an average width of 6 give x = (80 − 24) / 2 = 28. A
        // light copy is drawn one pixel down and right, then the disabled text colour on top,
        // which gives the embossed look.
        int x = (width() - characters * metrics.averageCharWidth()) / 2;
        int y = (height() - metrics.height()) / 2;
        QRect line(x, y, width() - x, metrics.height());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(line.translated(1, 1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text());
        return;
    }
    // Text that is not embossed is centred in the whole rectangle, in the colour from
    // SetTextColor.
    painter.setPen(m_textColor);
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

void CxSkinButton::mousePressEvent(QMouseEvent *event)
{
    // A held-down button takes the press so that it reaches nothing else.
    if (m_heldDown) return event->accept();
    // Tracking starts with a left press, so that losing focus before the release can undo the down
    // state.
    if (event->button() == Qt::LeftButton) m_tracking = true;
    QAbstractButton::mousePressEvent(event);
}

void CxSkinButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_heldDown) return event->accept();
    if (event->button() == Qt::LeftButton) m_tracking = false;
    QAbstractButton::mouseReleaseEvent(event);
}

void CxSkinButton::mouseMoveEvent(QMouseEvent *event)
{
    if (m_heldDown) return event->accept();
    // Shows the pressed picture only while the cursor is over the button.
    QAbstractButton::mouseMoveEvent(event);
}

void CxSkinButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click goes through this class's press handling, so a held-down button swallows it
    // and a left double click starts tracking like a press.
    mousePressEvent(event);
}

void CxSkinButton::keyPressEvent(QKeyEvent *event)
{
    // Keys such as space would otherwise press and click a held-down button.
    if (m_heldDown) return event->accept();
    QAbstractButton::keyPressEvent(event);
}

void CxSkinButton::focusOutEvent(QFocusEvent *event)
{
    // If focus leaves mid-press, the down state is cleared so the button is not left drawn
    // pressed.
    if (m_tracking) {
        m_tracking = false;
        setDown(false);
    }
    QAbstractButton::focusOutEvent(event);
}

} // namespace carddash::ui
