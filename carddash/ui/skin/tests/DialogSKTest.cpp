// The skinned dialog: background styles, the colour key on each family of
// systems, drag to move with the manual fallback, and a shaped picture of
// a skinned window.
#include "SkinFixture.h"

#include "carddash/ui/DialogSK.h"
#include "carddash/ui/SkinButton.h"
#include "carddash/ui/SkinNames.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

using namespace carddash::ui;

namespace {

// 20 x 10: red left half, blue right half.
QImage Halves()
{
    // Format_RGB32 keeps every pixel opaque, so the exact red and blue compare equal later; each
    // half is 10 pixels wide, and the style cases tell which half a point lands in by that split.
    QImage picture(20, 10, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 10, 10, Qt::red);
    painter.fillRect(10, 0, 10, 10, Qt::blue);
    return picture;
}

// A rounded panel on pure green, as the main window's background is drawn.
QImage KeyedPanel(QSize size)
{
    // The pure green fill is the key colour the shape tests pass to SetTransparentColor; the
    // rounded face covers all but the corners, so only the corners stay green and are cut.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(0, 255, 0));
    QPainter painter(&picture);
    QLinearGradient face(0, 0, 0, size.height());
    face.setColorAt(0, QColor(0x1F, 0x5F, 0xB0));
    face.setColorAt(1, QColor(0x5B, 0xA3, 0xE6));
    painter.setBrush(face);
    painter.setPen(Qt::NoPen);
    // Shrinking by one pixel keeps the outline inside the picture, and the 24-pixel radius leaves
    // pixel (0, 0) green.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1), 24, 24);
    return picture;
}

class DialogSKTest : public SkinFixture {};

} // namespace

TEST_F(DialogSKTest, TheBackgroundIsDrawnByItsStyle)
{
    // Each case is a style, a point of the 60 x 30 dialog and its colour. Tile: x 25 mod 20 = 5 is
    // red, 35 mod 20 = 15 is blue. Centre: the picture starts at ((60 - 20) / 2, (30 - 10) / 2) =
    // (20, 10), so x 22 is red and x 32 is blue. Stretch: 20 wide becomes 60, so red ends at x 30.
    struct Case {
        int style;
        QPoint at;
        QColor color;
    } cases[] = {
        {kBackgroundTopLeft, QPoint(5, 5), Qt::red},
        {kBackgroundTopLeft, QPoint(25, 5), QColor(Qt::white)}, // beyond the picture: the erased face
        {kBackgroundTile, QPoint(25, 15), Qt::red},             // the second tile across and down
        {kBackgroundTile, QPoint(35, 25), Qt::blue},
        {kBackgroundCentre, QPoint(22, 12), Qt::red}, // picture at (20, 10)
        {kBackgroundCentre, QPoint(32, 12), Qt::blue},
        {kBackgroundStretch, QPoint(28, 15), Qt::red}, // left half of 60 wide
        {kBackgroundStretch, QPoint(31, 15), Qt::blue},
    };
    // A fresh dialog for each case stops one style from carrying into the next; the white Window
    // colour makes the uncovered area a known colour.
    for (const Case &c : cases) {
        CDialogSK dialog;
        QPalette colours = dialog.palette();
        colours.setColor(QPalette::Window, Qt::white);
        dialog.setPalette(colours);
        dialog.resize(60, 30);
        dialog.SetBackgroundImage(Halves());
        dialog.SetBackgroundStyle(c.style);
        // Both the rendered background and a real paint through grab() must agree, so the painted
        // widget uses the same drawing.
        EXPECT_EQ(dialog.RenderBackground().pixelColor(c.at), c.color) << c.style << " " << c.at.x();
        EXPECT_EQ(dialog.grab().toImage().pixelColor(c.at), c.color) << c.style << " " << c.at.x();
    }
    // kBackgroundResize makes the dialog take the picture's 20 x 10 size and drops the earlier 60
    // x 30.
    CDialogSK resized;
    resized.resize(60, 30);
    resized.SetBackgroundImage(Halves());
    resized.SetBackgroundStyle(kBackgroundResize);
    EXPECT_EQ(resized.size(), QSize(20, 10));
}

TEST_F(DialogSKTest, TheKeyColourIsCutOutOfTheDrawnWindow)
{
    // Frameless, so the window's shape covers the whole drawn picture.
    CDialogSK dialog(nullptr, Qt::FramelessWindowHint);
    dialog.resize(240, 160);
    dialog.show();
    dialog.SetBackgroundImage(KeyedPanel(QSize(120, 80)));
    dialog.SetBackgroundStyle(kBackgroundStretch);
    EXPECT_FALSE(dialog.RegionMode()); // the NT family
    // The 120 x 80 panel is stretched to 240 x 160, which doubles its green corners; (1, 1) and
    // (238, 158) fall in them, and (120, 80) is on the blue face.
    EXPECT_TRUE(dialog.SetTransparentColor(RGB(0, 255, 0), true));
    EXPECT_EQ(dialog.TransparentColor(), RGB(0, 255, 0));
    // The stretched corners are green: cut; the middle stays.
    EXPECT_FALSE(dialog.WindowShape().contains(QPoint(1, 1)));
    EXPECT_FALSE(dialog.WindowShape().contains(QPoint(238, 158)));
    EXPECT_TRUE(dialog.WindowShape().contains(QPoint(120, 80)));
    // The shape follows a new size.
    dialog.resize(120, 80);
    EXPECT_TRUE(dialog.WindowShape().contains(QPoint(60, 40)));
    EXPECT_FALSE(dialog.WindowShape().contains(QPoint(119, 0)));

    // The close button only dresses the saved picture of the shaped window; nothing checks it.
    auto *button = new CxSkinButton(&dialog);
    button->setGeometry(84, 8, 19, 19);
    button->SetSkinBitmaps(kBmpCloseUp, kBmpCloseDown, 0, 0, kDrawOwnSize, 0);
    button->show();
    SaveShapedShot(dialog, QStringLiteral("dialogsk-colour-key"));

    // Passing false turns the key off: the colour reads back as 0 and no shape is left.
    EXPECT_TRUE(dialog.SetTransparentColor(RGB(0, 255, 0), false));
    EXPECT_EQ(dialog.TransparentColor(), 0u);
    EXPECT_TRUE(dialog.WindowShape().isEmpty());
}

TEST_F(DialogSKTest, On9xTheRegionIsBuiltOnceAtTheFirstPaintAndNt4HasNoKey)
{
    // With this version the dialog works in region mode. Setting the key returns false, yet a
    // region is left pending until the first paint, which grab() forces.
    m_env->Set("CARDDASH_OSVERSION", "4.10");
    CDialogSK dialog(nullptr, Qt::FramelessWindowHint);
    EXPECT_TRUE(dialog.RegionMode());
    dialog.resize(120, 80);
    dialog.SetBackgroundImage(KeyedPanel(QSize(120, 80)));
    EXPECT_FALSE(dialog.SetTransparentColor(RGB(0, 255, 0), true));
    EXPECT_TRUE(dialog.RegionPending());
    EXPECT_TRUE(dialog.WindowShape().isEmpty());
    dialog.show();
    dialog.grab();
    EXPECT_FALSE(dialog.RegionPending());
    EXPECT_FALSE(dialog.WindowShape().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.WindowShape().contains(QPoint(60, 40)));
    // Not rebuilt for a later picture.
    QImage solid(120, 80, QImage::Format_RGB32);
    solid.fill(Qt::gray);
    dialog.SetBackgroundImage(solid);
    dialog.grab();
    EXPECT_FALSE(dialog.WindowShape().contains(QPoint(0, 0)));

    // This version has no key at all, so even after a paint the shape stays empty.
    m_env->Set("CARDDASH_OSVERSION", "4.0");
    CDialogSK nt4(nullptr, Qt::FramelessWindowHint);
    nt4.resize(120, 80);
    nt4.SetBackgroundImage(KeyedPanel(QSize(120, 80)));
    EXPECT_FALSE(nt4.SetTransparentColor(RGB(0, 255, 0), true));
    nt4.show();
    nt4.grab();
    EXPECT_TRUE(nt4.WindowShape().isEmpty());
}

TEST_F(DialogSKTest, APressOnTheBackgroundMovesTheWindowButNotOnAControl)
{
    CDialogSK dialog(nullptr, Qt::FramelessWindowHint);
    dialog.resize(200, 120);
    auto *button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->setGeometry(120, 80, 60, 24);
    dialog.move(100, 100);
    dialog.show();
    // Each event goes straight to the widget with the left button, so no real mouse or window
    // manager is involved.
    auto send = [](QWidget &target, QEvent::Type type, QPoint local, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&target, &event);
    };
    QPoint start = dialog.pos();
    QPoint grab = dialog.mapToGlobal(QPoint(20, 20));
    // Without a window manager the system move is refused: the dialog
    // follows the mouse itself.
    send(dialog, QEvent::MouseButtonPress, QPoint(20, 20), grab, Qt::LeftButton);
    send(dialog, QEvent::MouseMove, QPoint(50, 40), grab + QPoint(30, 20), Qt::LeftButton);
    send(dialog, QEvent::MouseButtonRelease, QPoint(50, 40), grab + QPoint(30, 20), Qt::NoButton);
    // The drag of (30, 20) moves the dialog by exactly that much.
    EXPECT_EQ(dialog.pos(), start + QPoint(30, 20));

    QPoint before = dialog.pos();
    QPoint onButton = button->mapToGlobal(QPoint(5, 5));
    // A press on the child button goes to the button, so dragging from it leaves the dialog where
    // it was.
    send(*button, QEvent::MouseButtonPress, QPoint(5, 5), onButton, Qt::LeftButton);
    send(*button, QEvent::MouseMove, QPoint(45, 25), onButton + QPoint(40, 20), Qt::LeftButton);
    send(*button, QEvent::MouseButtonRelease, QPoint(45, 25), onButton + QPoint(40, 20), Qt::NoButton);
    EXPECT_EQ(dialog.pos(), before);

    // With drag-move off, a press and move on the background no longer move the window.
    dialog.EnableDragMove(false);
    send(dialog, QEvent::MouseButtonPress, QPoint(20, 20), dialog.mapToGlobal(QPoint(20, 20)), Qt::LeftButton);
    send(dialog, QEvent::MouseMove, QPoint(60, 60), dialog.mapToGlobal(QPoint(60, 60)), Qt::LeftButton);
    EXPECT_EQ(dialog.pos(), before);
}
