// CxSkinButton: a push button drawn from pictures (normal, pressed,
// disabled, and a mask that cuts its shape), stretched or tiled, with a 3-D
// edge when asked, that can be held down, and with a tool tip. When a
// picture is missing the button draws a plain face with its text, so a
// skin without the file still leaves a working button.
#pragma once

#include "carddash/ui/SkinStore.h"
#include "carddash/ui/WindowMessages.h"

#include <QAbstractButton>
#include <QRegion>

#include <string>

namespace carddash::ui {

enum class SkinPicture { Normal, Pressed, Disabled };
enum class SkinEdge { None, Raised, Sunken };

// What the button shows in a state.
struct SkinButtonLook {
    SkinPicture picture = SkinPicture::Normal;
    SkinEdge edge = SkinEdge::None;
    bool embossedText = false; // grey text with a highlight, as disabled
    bool operator==(const SkinButtonLook &) const = default;
};
SkinButtonLook ChooseSkinLook(bool heldDown, bool enabled, bool pushed, bool border);

// The window region of a mask picture: every pixel that is not white.
QRegion RegionFromMask(const QImage &mask);

// Draw modes of the pictures.
constexpr int kDrawOwnSize = 0;
constexpr int kDrawStretch = 1;
constexpr int kDrawTile = 2;

class CxSkinButton : public QAbstractButton {
public:
    explicit CxSkinButton(QWidget *parent = nullptr);

    // Pictures by number (0: none); without a disabled picture the normal
    // one serves. Draw mode above 1 tiles, below 0 is taken as 0. The mask
    // comes from the program's pictures; in draw mode 0 the button takes
    // the mask's size.
    void SetSkinBitmaps(int normal, int pressed, int disabled, int mask, int drawMode, int border);
    void SetTipText(const std::string &text); // ANSI code page
    void HoldDown();
    void Release();

    bool IsHeldDown() const { return m_heldDown; }
    bool IsTracking() const { return m_tracking; }
    int DrawMode() const { return m_drawMode; }
    const CMyBitmap &Picture(SkinPicture which) const;
    const QRegion &Region() const { return m_region; }
    // The look the next paint uses.
    SkinButtonLook CurrentLook() const { return ChooseSkinLook(m_heldDown, isEnabled(), isDown(), m_border != 0); }
    void SetTextColor(ColorRef color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void DrawPicture(QPainter &painter, const QImage &picture) const;

    CMyBitmap m_normal, m_pressed, m_disabled, m_mask;
    QRegion m_region;
    int m_drawMode = kDrawOwnSize;
    int m_border = 0;
    QColor m_textColor;
    bool m_heldDown = false;
    bool m_tracking = false;
};

} // namespace carddash::ui
